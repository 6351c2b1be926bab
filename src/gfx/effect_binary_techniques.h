// gfx/effect_binary_techniques.h: the techniques of a compiled effect, whose passes are lists of
// states (gfx/effect_binary_reader.h).
//
// A pass sets render and texture stage states, transforms, samplers (Sampler[n] = a sampler
// parameter, whose sampler_state block sets the texture and sampler states of stage n) and
// shaders. A state's value is its own constant, a parameter it names, or what its expression
// computes from the parameters when the pass begins (gfx/preshader.h); int and bool values go
// to the device as words, floats as their bits where the device takes floats and truncated
// where it takes words.
//
// create() checks every state of every pass once and refuses an effect that uses what this
// device cannot do, naming it: a state outside the state table, lights (the device cannot read
// them back to restore them), more than one world matrix, a stage or sampler beyond the
// device's eight, and shader code (programmable shaders are not on this device yet; a pass
// that sets a shader to NULL is fine, it keeps the fixed-function pipeline).
//
// Depends on gfx/effect_techniques.h, gfx/effect_binary_reader.h, gfx/effect_state_table.h.
// Threading: the device's thread.
#pragma once

#include "gfx/device.h"
#include "gfx/effect_binary_reader.h"
#include "gfx/effect_techniques.h"

#include <memory>
#include <string>
#include <vector>

namespace gfx {

class BinaryTechniques final : public EffectTechniques {
public:
    // Null and `error` (naming the technique, pass and state) when a state cannot be used.
    [[nodiscard]] static std::unique_ptr<BinaryTechniques> create(Device& device, std::vector<EffectTechniqueDesc> techniques,
                                                                  const EffectParameters& params, std::string& error);

    [[nodiscard]] std::size_t count() const override { return techniques_.size(); }
    [[nodiscard]] std::string_view name(std::size_t technique) const override { return techniques_[technique].name; }
    [[nodiscard]] std::uint32_t passes(std::size_t technique) const override;
    [[nodiscard]] std::size_t state_count() const override;
    [[nodiscard]] std::size_t transform_count() const override;
    void save(std::size_t technique, EffectStateSaver& saver) const override;
    platform::Result apply(std::size_t technique, std::uint32_t pass, EffectParameters& params) override;
    void changed(std::size_t, std::uint32_t, const EffectParameters&, EffectParameters::Handle) override {}
    void finish(std::uint32_t) override {}
    void on_lost_device() override {}
    bool on_reset_device(std::string&) override { return true; }

private:
    BinaryTechniques(Device& device, std::vector<EffectTechniqueDesc> techniques);

    void set(const EffectState& state, EffectParameters& params, std::uint32_t sampler);
    void save_state(const EffectState& state, EffectStateSaver& saver, std::uint32_t sampler) const;

    Device* device_;
    std::vector<EffectTechniqueDesc> techniques_;
};

}  // namespace gfx
