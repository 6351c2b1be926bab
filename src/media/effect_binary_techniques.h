// media/effect_binary_techniques.h: the techniques of a compiled effect, whose passes are lists of
// states (media/effect_binary_reader.h).
//
// A pass sets render and texture stage states, transforms, samplers (Sampler[n] = a sampler
// parameter, whose sampler_state block sets the texture and sampler states of stage n), shader
// constants and shaders. A state's value is its own constant, a parameter it names, or what its
// expression computes from the parameters when the pass begins (media/preshader.h); int and bool
// values go to the device as words, floats as their bits where the device takes floats and
// truncated where it takes words.
//
// Shaders are made on the device once, at creation, from the tokens the effect carries. When a
// pass binds one, the parameters its constant table names are loaded into its registers (and a
// sampler it names sets the states of its sampler_state block on the sampler's stage), at
// begin_pass and again at commit_changes, as D3DX does.
//
// create() checks every state once and refuses an effect that uses what this device cannot do,
// naming it: a state outside the state table, lights (the device cannot read them back to
// restore them), more than one world matrix, a stage or sampler beyond the device's eight,
// shader tokens the device refuses, shaders that compute constants on the CPU (preshaders
// inside shaders) and textures sampled by vertex shaders.
//
// Depends on media/effect_techniques.h, media/effect_binary_reader.h, media/effect_state_table.h,
// media/constant_table.h, gfx/shader.h. Threading: the device's thread.
#pragma once

#include "media/constant_table.h"
#include "gfx/device.h"
#include "media/effect_binary_reader.h"
#include "media/effect_techniques.h"

#include <memory>
#include <string>
#include <vector>

namespace media {

class BinaryTechniques final : public EffectTechniques {
public:
    // Null and `error` (naming the technique, pass and state) when a state cannot be used.
    [[nodiscard]] static std::unique_ptr<BinaryTechniques> create(gfx::Device& device, std::vector<EffectTechniqueDesc> techniques,
                                                                  const EffectParameters& params, std::string& error);

    [[nodiscard]] std::size_t count() const override { return techniques_.size(); }
    [[nodiscard]] std::string_view name(std::size_t technique) const override { return techniques_[technique].name; }
    [[nodiscard]] std::uint32_t passes(std::size_t technique) const override;
    [[nodiscard]] std::size_t state_count() const override;
    [[nodiscard]] std::size_t transform_count() const override;
    void save(std::size_t technique, EffectStateSaver& saver) const override;
    platform::Result apply(std::size_t technique, std::uint32_t pass, EffectParameters& params) override;
    void changed(std::size_t, std::uint32_t, const EffectParameters&, EffectParameters::Handle) override {}
    void finish(std::uint32_t begin_flags) override;
    void on_lost_device() override {}
    bool on_reset_device(std::string&) override { return true; }

    // A shader made from the effect's tokens, with the parameters its registers take.
    struct Binding {
        ShaderConstant constant;
        EffectParameters::Handle param;
    };
    struct LoadedShader {
        std::shared_ptr<gfx::VertexShader> vertex;
        std::shared_ptr<gfx::PixelShader> pixel;
        std::vector<Binding> bindings;
    };

private:
    BinaryTechniques(gfx::Device& device, std::vector<EffectTechniqueDesc> techniques, const EffectParameters& params);
    bool load_shaders(const EffectParameters& params, std::string& error);

    void set(const EffectState& state, EffectParameters& params, std::uint32_t sampler);
    void save_state(const EffectState& state, const EffectParameters& params, EffectStateSaver& saver, std::uint32_t sampler) const;
    void upload_constants(const LoadedShader& shader, EffectParameters& params);

    gfx::Device* device_;
    const EffectParameters* params_;
    std::vector<EffectTechniqueDesc> techniques_;
    std::vector<LoadedShader> shaders_;   // by object number
    std::vector<float> float_registers_;  // room for the widest constant a shader binds
    std::vector<std::int32_t> int_registers_;
    const LoadedShader* vertex_ = nullptr;  // bound by the running pass
    const LoadedShader* pixel_ = nullptr;
};

}  // namespace media
