// media/effect_techniques.h: the techniques of an effect, whichever form it came in.
//
// media::Effect keeps the parameters, the selected technique and the begin/pass/end protocol;
// what a pass does on the device depends on the form of the file: a text effect runs GLSL
// programs (media/effect_text_techniques.h), a compiled one sets the states its passes list
// (media/effect_binary_techniques.h). Both save states through the same EffectStateSaver.
//
// Depends on media/effect_parameters.h, media/effect_state_saver.h. Threading: the device's
// thread. save, apply, changed and finish allocate nothing and never throw.
#pragma once

#include "media/effect_parameters.h"
#include "media/effect_state_saver.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace media {

class EffectTechniques {
public:
    virtual ~EffectTechniques() = default;

    [[nodiscard]] virtual std::size_t count() const = 0;
    [[nodiscard]] virtual std::string_view name(std::size_t technique) const = 0;
    [[nodiscard]] virtual std::uint32_t passes(std::size_t technique) const = 0;

    // Most states (and transforms) one begin may save, for EffectStateSaver::reserve.
    [[nodiscard]] virtual std::size_t state_count() const = 0;
    [[nodiscard]] virtual std::size_t transform_count() const = 0;

    // At begin: saves every state the technique's passes set.
    virtual void save(std::size_t technique, EffectStateSaver& saver) const = 0;
    // At begin_pass: sets the pass's states and programs. invalid_call while the device is lost.
    virtual platform::Result apply(std::size_t technique, std::uint32_t pass, EffectParameters& params) = 0;
    // A parameter was set between begin_pass and end_pass: it reaches the next draw.
    virtual void changed(std::size_t technique, std::uint32_t pass, const EffectParameters& params, EffectParameters::Handle param) = 0;
    // At end: what the passes bound that is not a saved state (programs, shaders).
    virtual void finish(std::uint32_t begin_flags) = 0;

    virtual void on_lost_device() = 0;
    // Builds again what on_lost_device released; false and a reason when that fails.
    virtual bool on_reset_device(std::string& error) = 0;
};

}  // namespace media
