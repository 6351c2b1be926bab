// media/effect_state_saver.h: the device states an effect sets, saved when it begins and put
// back when it ends.
//
// As D3DX does, an effect saves at begin every state that any pass of the selected technique
// sets (whether or not that pass is then run), and end restores them in reverse order. The
// passes then set states through set_*, which only forward to the device. begin's flags can
// turn saving off (all of it, or the sampler states only). Room for the saved values is
// reserved when the effect is made, so begin, the passes and end allocate nothing.
//
// Depends on gfx/device.h. Threading: the device's thread.
#pragma once

#include "gfx/device.h"

#include <cstdint>
#include <vector>

namespace media {

class EffectStateSaver {
public:
    explicit EffectStateSaver(gfx::Device& device) : device_(&device) {}

    // The most states one begin may save: render, texture stage and sampler states, transforms.
    void reserve(std::size_t states, std::size_t transforms);

    // Starts a begin: forgets what the last one saved and takes D3DX's begin flags.
    void start(std::uint32_t begin_flags);
    void save_render_state(gfx::RenderState state);
    void save_texture_stage_state(std::uint32_t stage, gfx::TextureStageState state);
    void save_sampler_state(std::uint32_t sampler, gfx::SamplerState state);
    void save_transform(gfx::TransformType type);

    // Puts every saved state back, the last saved first.
    void restore();

    [[nodiscard]] gfx::Device& device() const { return *device_; }

private:
    enum class Kind : std::uint8_t { Render, TextureStage, Sampler };
    struct Saved {
        Kind kind;
        std::uint32_t unit;  // stage or sampler
        std::uint32_t state;
        std::uint32_t value;
    };
    struct SavedTransform {
        gfx::TransformType type;
        core::Matrix value;
    };

    bool already(Kind kind, std::uint32_t unit, std::uint32_t state) const;
    void push(Kind kind, std::uint32_t unit, std::uint32_t state, std::uint32_t value);

    gfx::Device* device_;
    bool save_ = true;
    bool save_samplers_ = true;
    std::vector<Saved> saved_;
    std::vector<SavedTransform> transforms_;
};

}  // namespace media
