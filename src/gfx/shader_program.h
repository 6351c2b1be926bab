// gfx/shader_program.h: a GLSL program that replaces the fixed-function pipeline while bound.
//
// This is the device's stand-in for vertex and pixel shaders; the effect layer builds on it.
// A program has a fragment stage and optionally a vertex stage (GLSL 3.30 core bodies; the
// device adds the #version line and the interface declarations). Without a vertex stage the
// device generates one from the current fixed-function vertex state (transforms, pre-transformed
// vertices, lighting, texture coordinate generation and transforms), so a fragment stage alone
// sees the same inputs the fixed-function stages see. The interface, documented in
// docs/graphics.md:
//   vertex inputs   vl_position (vec4), vl_normal (vec3), vl_diffuse, vl_specular (vec4,
//                   0..1, white and black when the format has none), vl_texcoord0..7 (vec4)
//   varyings        vl_color0, vl_color1 (vec4), vl_tex[8] (vec4, one per texture stage)
//   fragment output vl_frag_color (vec4)
//   uniforms set by the device: vl_world_view_proj (mat4, use as M * v for the row-vector
//                   product v x M), vl_world_view (mat4), vl_viewport (vec4: 2/W, 2/H,
//                   x, y of the viewport), vl_tfactor (vec4, the texture factor)
// Uniforms are set by index and kept in the program; the device uploads changed values at the
// next draw. Matrices are given in the engine's row-vector form.
//
// Depends on gfx/resource.h, core/math.h. Threading: the device's thread.
#pragma once

#include "core/math.h"
#include "gfx/resource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {

namespace detail {
class ProgramVariants;
}

class ShaderProgram final : public Resource {
public:
    ShaderProgram(detail::DeviceCore& core, std::string vertex, std::string fragment);
    ~ShaderProgram() override;

    // Index of an active uniform (arrays by their plain name), or -1 when the program has none
    // by that name: setting it is then a quiet no-op.
    [[nodiscard]] int uniform(std::string_view name) const;
    void set_floats(int uniform, const float* values, std::size_t count);
    void set_int(int uniform, std::int32_t value);  // also sampler uniforms: the stage number
    void set_matrix(int uniform, const core::Matrix& m);

    [[nodiscard]] bool has_vertex_stage() const { return !vertex_.empty(); }
    [[nodiscard]] const std::string& vertex_source() const { return vertex_; }
    [[nodiscard]] const std::string& fragment_source() const { return fragment_; }

    // For the device: the uniform table (filled from the first link) and the value store.
    struct Uniform {
        std::string name;
        unsigned gl_type = 0;
        std::int32_t array_size = 1;
        std::size_t offset = 0;  // into values(), in 32-bit words
        std::size_t words = 0;
    };
    [[nodiscard]] const std::vector<Uniform>& uniforms() const { return uniforms_; }
    [[nodiscard]] const std::vector<std::uint32_t>& values() const { return values_; }
    [[nodiscard]] std::uint64_t version() const { return version_; }
    void define_uniforms(std::vector<Uniform> uniforms);
    [[nodiscard]] detail::ProgramVariants& variants() { return *variants_; }

private:
    void release_gl() noexcept override;
    std::size_t release_programs_unused_since(std::uint64_t draw) noexcept override;

    std::string vertex_;
    std::string fragment_;
    std::vector<Uniform> uniforms_;
    std::vector<std::uint32_t> values_;
    std::uint64_t version_ = 1;
    std::unique_ptr<detail::ProgramVariants> variants_;
};

}  // namespace gfx
