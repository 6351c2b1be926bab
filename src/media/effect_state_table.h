// media/effect_state_table.h: what each state of a compiled effect sets.
//
// A compiled effect names the states of its passes and sampler_state blocks by their number in
// the effect state table (render states, texture stage states, transforms, lights, shaders,
// shader constants, sampler states, ...), with an index for the indexed ones (the stage, the
// light, the first constant register). This table turns such a number into what it sets on the
// device, with the device's own number for it and whether its value is a float.
//
// Only numbers whose meaning the conformance data pins down are listed; a state outside the
// table is one this engine does not know, and an effect that uses it is refused with a message
// that names its number. Lights are known but refused by name: the device cannot read a light
// back, so a pass could not put one back as it found it.
//
// Depends on nothing. Threading: pure functions.
#pragma once

#include <cstdint>
#include <string>

namespace media {

enum class EffectStateKind {
    Render,          // number: the render state
    TextureStage,    // number: the texture stage state; index: the stage
    Sampler,         // number: the sampler state (in a sampler_state block)
    SamplerTexture,  // the gfx::Texture of a sampler_state block
    SamplerBinding,  // Sampler[index] = a sampler parameter
    Transform,       // number: the transform; index: added to it (world matrices)
    Light,           // known, not supported
    VertexShader,
    PixelShader,
    VertexShaderConstant,  // index: the first register
    PixelShaderConstant,
};

struct EffectStateInfo {
    EffectStateKind kind = EffectStateKind::Render;
    std::uint32_t number = 0;
    bool is_float = false;  // the device takes the value's float bits
    const char* name = "";
};

// The entry of `operation`, or nullptr for a number this engine does not know.
[[nodiscard]] const EffectStateInfo* effect_state_info(std::uint32_t operation);

// "state ZEnable", "state 99": for messages.
[[nodiscard]] std::string effect_state_name(std::uint32_t operation);

}  // namespace media
