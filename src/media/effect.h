// media/effect.h: an effect on the device, our stand-in for ID3DXEffect.
//
// Made from the bytes of an effect file, chosen by content: a compiled Direct3D 9 effect (the
// fx_2_0 form, read by media/effect_binary_reader, its passes lists of device states) or our
// text format (docs/effects.md, parsed by media/effect_format, its passes GLSL programs compiled
// at creation). Bytes that cannot be read, a program that does not compile, or a compiled
// effect that uses what this device cannot do give no effect, and with VISTALOOM_VERBOSE set a
// line on stderr saying why (core/diagnostics.h).
//
// Use, as the scene code does with D3DX: select a technique by name, set parameters by name
// (floats, float arrays, matrices, textures), then begin, and for each pass begin_pass, draw,
// end_pass, and finally end. Unknown technique and parameter names are ignored quietly (the
// previous technique stays selected). begin with flags 0 saves every state the technique's
// passes set and end restores them; end also puts the device back on its fixed-function
// pipeline. Textures stay bound to their stages after end. Values set between begin_pass and
// end_pass reach the next draw of a text effect; a compiled effect takes them at
// commit_changes, as D3DX does.
//
// parameters() is the whole parameter model with D3DX's getters and setters by handle
// (media/effect_parameters.h).
//
// on_lost_device releases the GL programs (and lets go of default-pool textures set as
// parameters, which would keep the device from being reset), on_reset_device builds them again;
// between the two begin_pass of a text effect fails and nothing is drawn.
//
// Parameters keep their values across techniques and frames (one effect is shared by every
// user of its file, who sets what it needs before each draw). set_* and the pass calls
// allocate nothing and never throw.
//
// Depends on gfx/device, media/effect_parameters, media/effect_techniques, media/effect_state_saver.
// Threading: the device's thread; the device must outlive its effects.
#pragma once

#include "gfx/device.h"
#include "media/effect_parameters.h"
#include "media/effect_state_saver.h"
#include "media/effect_techniques.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace media {

// Flags of begin (D3DXFX_* values).
namespace effect_begin {
inline constexpr std::uint32_t do_not_save_state = 1;
inline constexpr std::uint32_t do_not_save_shader_state = 2;
inline constexpr std::uint32_t do_not_save_sampler_state = 4;
}  // namespace effect_begin

class Effect {
public:
    // D3DXCreateEffect. `diagnostic` (optional) receives the reason of a failure.
    static platform::Result create(gfx::Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<Effect>& out,
                                   std::string* diagnostic = nullptr);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    void set_technique(std::string_view name);
    [[nodiscard]] std::string_view technique() const;
    void set_float(std::string_view name, float value);
    void set_float_array(std::string_view name, const float* values, std::uint32_t count);
    void set_matrix(std::string_view name, const core::Matrix& matrix);
    void set_texture(std::string_view name, std::shared_ptr<gfx::Texture> texture);

    [[nodiscard]] EffectParameters& parameters() { return params_; }

    // Number of passes of the selected technique in `passes`.
    platform::Result begin(std::uint32_t* passes, std::uint32_t flags = 0);
    platform::Result begin_pass(std::uint32_t pass);
    // Sets the running pass's states again from the parameters' current values.
    platform::Result commit_changes();
    platform::Result end_pass();
    platform::Result end();

    void on_lost_device();
    void on_reset_device();

private:
    Effect(gfx::Device& device, EffectParameters params);
    void changed(EffectParameters::Handle param);

    gfx::Device* device_;
    EffectParameters params_;
    std::unique_ptr<EffectTechniques> techniques_;  // refers to params_
    EffectStateSaver saver_;
    std::size_t technique_ = 0;
    bool in_begin_ = false;
    std::uint32_t begin_flags_ = 0;
    static constexpr std::uint32_t no_pass = ~0u;
    std::uint32_t active_pass_ = no_pass;
};

}  // namespace media
