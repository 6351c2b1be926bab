// gfx/device_state.h: everything the setters of the device record, with Direct3D 9 defaults.
//
// Internal to the device. Setters write here and raise dirty bits; the draw reads the state,
// builds the fixed-function key when the program-affecting state changed and sends GL what the
// dirty bits name. Versions count changes of the values the programs take as uniforms, so each
// program uploads only what changed since it last drew.
//
// Depends on gfx/types.h, core/math.h. Threading: the device's thread.
#pragma once

#include "core/math.h"
#include "gfx/types.h"

#include <array>
#include <cstdint>

namespace gfx {
class Texture;
class Surface;
class VertexBuffer;
class IndexBuffer;
class ShaderProgram;
class VertexShader;
class PixelShader;
class VertexDeclaration;
}  // namespace gfx

namespace gfx::detail {

namespace dirty {
inline constexpr std::uint32_t program = 1u << 0;  // fixed-function key inputs
inline constexpr std::uint32_t blend = 1u << 1;
inline constexpr std::uint32_t depth = 1u << 2;
inline constexpr std::uint32_t raster = 1u << 3;  // cull, fill, colour mask
inline constexpr std::uint32_t scissor = 1u << 4;
inline constexpr std::uint32_t viewport = 1u << 5;
inline constexpr std::uint32_t framebuffer = 1u << 6;
inline constexpr std::uint32_t vertex_input = 1u << 7;
inline constexpr std::uint32_t stencil = 1u << 8;
inline constexpr std::uint32_t all = 0x1FFu;
}  // namespace dirty

// Counters of the uniform groups.
struct UniformVersions {
    std::uint64_t transforms = 1;  // world, view, projection
    std::uint64_t texture_matrices = 1;
    std::uint64_t lighting = 1;         // lights, material, global ambient
    std::uint64_t stage_constants = 1;  // texture factor, bump matrices, alpha reference
    std::uint64_t viewport = 1;
};

struct DeviceState {
    std::array<std::uint32_t, render_state_count> render{};
    std::array<std::array<std::uint32_t, texture_stage_state_count>, max_texture_stages> stage{};
    std::array<std::array<std::uint32_t, sampler_state_count>, max_samplers> sampler{};
    std::array<Texture*, max_samplers> textures{};

    core::Matrix world = core::Matrix::identity();
    core::Matrix view = core::Matrix::identity();
    core::Matrix projection = core::Matrix::identity();
    std::array<core::Matrix, max_texture_stages> texture_matrix{};

    std::array<Light, max_lights> lights{};
    std::array<bool, max_lights> light_enabled{};
    Material material;

    std::uint32_t fvf = 0;
    VertexBuffer* stream = nullptr;
    std::uint32_t stream_offset = 0;  // bytes
    std::uint32_t stream_stride = 0;  // bytes
    IndexBuffer* indices = nullptr;
    ShaderProgram* program = nullptr;
    VertexShader* vertex_shader = nullptr;
    PixelShader* pixel_shader = nullptr;
    VertexDeclaration* declaration = nullptr;  // wins over fvf while set
    std::uint32_t declaration_fvf = 0;         // the declaration's flexible-format equivalent

    Surface* render_target = nullptr;
    Surface* depth_stencil = nullptr;
    Viewport viewport;
    Rect scissor;

    // Every value back to the Direct3D 9 default; z-buffering on when there is an automatic
    // depth surface.
    void reset(bool auto_depth);

    // The vertex layout the fixed-function stage sees: the declaration's equivalent or the FVF.
    [[nodiscard]] std::uint32_t input_fvf() const { return declaration != nullptr ? declaration_fvf : fvf; }
    [[nodiscard]] std::uint32_t rs(RenderState s) const { return render[static_cast<std::uint32_t>(s)]; }
    [[nodiscard]] std::uint32_t tss(int stage_index, TextureStageState s) const
    {
        return stage[static_cast<std::size_t>(stage_index)][static_cast<std::uint32_t>(s)];
    }
    [[nodiscard]] std::uint32_t ss(int sampler_index, SamplerState s) const
    {
        return sampler[static_cast<std::size_t>(sampler_index)][static_cast<std::uint32_t>(s)];
    }
};

// Which dirty bits a render state raises, and whether it feeds a uniform group.
[[nodiscard]] std::uint32_t render_state_dirty(RenderState state);

}  // namespace gfx::detail
