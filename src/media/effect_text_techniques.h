// media/effect_text_techniques.h: the techniques of a text effect (docs/effects.md), whose passes
// are GLSL programs with render and sampler states.
//
// Each pass is compiled to a device shader program (gfx/shader_program.h) at creation, with
// every parameter declared as a uniform and `#line` directives so that compiler messages name
// lines of the effect file. A pass uploads every parameter's value to its program; texture
// parameters take the sampler stages 0, 1, 2, ... in declaration order.
//
// Depends on media/effect_techniques.h, media/effect_format.h, gfx/device.h. Threading: the
// device's thread.
#pragma once

#include "gfx/device.h"
#include "media/effect_format.h"
#include "media/effect_techniques.h"

#include <memory>
#include <string>
#include <vector>

namespace media {

class TextTechniques final : public EffectTechniques {
public:
    // The parameter model of a text effect's declarations, in their order.
    [[nodiscard]] static EffectParameters parameters_of(const EffectDesc& desc);

    // Compiles every pass; null and `error` when one does not compile.
    [[nodiscard]] static std::unique_ptr<TextTechniques> create(gfx::Device& device, EffectDesc desc, const EffectParameters& params,
                                                                std::string& error);

    [[nodiscard]] std::size_t count() const override { return desc_.techniques.size(); }
    [[nodiscard]] std::string_view name(std::size_t technique) const override { return desc_.techniques[technique].name; }
    [[nodiscard]] std::uint32_t passes(std::size_t technique) const override;
    [[nodiscard]] std::size_t state_count() const override;
    [[nodiscard]] std::size_t transform_count() const override { return 0; }
    void save(std::size_t technique, EffectStateSaver& saver) const override;
    platform::Result apply(std::size_t technique, std::uint32_t pass, EffectParameters& params) override;
    void changed(std::size_t technique, std::uint32_t pass, const EffectParameters& params, EffectParameters::Handle param) override;
    void finish(std::uint32_t begin_flags) override;
    void on_lost_device() override;
    bool on_reset_device(std::string& error) override;

private:
    struct CompiledPass {
        const PassDesc* desc;
        std::shared_ptr<gfx::ShaderProgram> program;  // null while the device is lost
        std::vector<int> uniform_of_param;            // per parameter, -1 when the program does not use it
    };

    TextTechniques(gfx::Device& device, EffectDesc desc, const EffectParameters& params);
    bool compile(std::string& error);
    [[nodiscard]] std::uint32_t stage_of(std::string_view texture) const;
    void upload(const EffectParameters& params, std::size_t index, const CompiledPass& pass);

    gfx::Device* device_;
    EffectDesc desc_;
    std::vector<EffectParameters::Handle> params_;   // per declaration
    std::vector<std::uint32_t> stages_;              // per declaration: the sampler stage of a texture
    std::vector<std::vector<CompiledPass>> passes_;  // per technique
    std::vector<float> scratch_;                     // one parameter's floats on their way to GL
};

}  // namespace media
