// gfx/effect.h: an effect on the device, our stand-in for ID3DXEffect.
//
// Made from the bytes of an effect file (format: docs/effects.md, parsed by gfx/effect_format)
// whose passes are compiled to device shader programs (gfx/shader_program.h) at creation.
// Bytes that do not parse, or a program that does not compile, give no effect, and with
// VISTALOOM_VERBOSE set a line on stderr saying where and why (gfx/media_diagnostics.h).
//
// Use, as the scene code does with D3DX: select a technique by name, set parameters by name
// (floats, float arrays, matrices, textures), then begin, and for each pass begin_pass, draw,
// end_pass, and finally end. Unknown technique and parameter names are ignored quietly (the
// previous technique stays selected); values set between begin_pass and end_pass reach the
// next draw. begin with flags 0 saves every render and sampler state the technique's passes
// set and end restores them; end also puts the device back on its fixed-function pipeline.
// Textures stay bound to their stages after end.
//
// on_lost_device releases the GL programs (and lets go of default-pool textures set as
// parameters, which would keep the device from being reset), on_reset_device builds the
// programs again; between the two begin_pass fails and nothing is drawn.
//
// Parameters keep their values across techniques and frames (one effect is shared by every
// user of its file, who sets what it needs before each draw). set_* and the pass calls
// allocate nothing and never throw.
//
// Depends on gfx/device, gfx/shader_program, gfx/effect_format. Threading: the device's thread;
// the device must outlive its effects.
#pragma once

#include "gfx/device.h"
#include "gfx/effect_format.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

// Flags of begin (D3DXFX_* values).
namespace effect_begin {
inline constexpr std::uint32_t do_not_save_state = 1;
inline constexpr std::uint32_t do_not_save_shader_state = 2;
inline constexpr std::uint32_t do_not_save_sampler_state = 4;
}  // namespace effect_begin

class Effect {
public:
    // D3DXCreateEffect. `diagnostic` (optional) receives the reason of a failure.
    static platform::Result create(Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<Effect>& out,
                                   std::string* diagnostic = nullptr);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    void set_technique(std::string_view name);
    [[nodiscard]] std::string_view technique() const;
    void set_float(std::string_view name, float value);
    void set_float_array(std::string_view name, const float* values, std::uint32_t count);
    void set_matrix(std::string_view name, const Matrix& matrix);
    void set_texture(std::string_view name, std::shared_ptr<Texture> texture);

    // Number of passes of the selected technique in `passes`.
    platform::Result begin(std::uint32_t* passes, std::uint32_t flags = 0);
    platform::Result begin_pass(std::uint32_t pass);
    platform::Result end_pass();
    platform::Result end();

    void on_lost_device();
    void on_reset_device();

private:
    struct Param;
    struct CompiledPass;
    struct SavedState {
        std::uint32_t stage;  // sampler stage; unused for render states
        std::uint32_t state;
        std::uint32_t value;
    };

    Effect(Device& device, EffectDesc desc);
    bool compile(std::string& diagnostic);
    [[nodiscard]] Param* find(std::string_view name);
    void upload(const Param& param, const CompiledPass& pass);
    void save_render_state(std::uint32_t state);
    void save_sampler_state(std::uint32_t stage, std::uint32_t state);

    Device* device_;
    EffectDesc desc_;
    std::vector<Param> params_;
    std::vector<std::vector<CompiledPass>> passes_;  // per technique
    std::size_t technique_ = 0;
    bool in_begin_ = false;
    std::uint32_t begin_flags_ = 0;
    const CompiledPass* active_pass_ = nullptr;
    std::vector<SavedState> saved_render_;   // capacity reserved at creation
    std::vector<SavedState> saved_sampler_;
};

}  // namespace gfx
