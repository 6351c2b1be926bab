// Ported from Wine's Direct3D 9 conformance tests (dlls/d3d9/tests/visual.c;
// LGPL-2.1-or-later, test data only): the ps_1_x texture operations and texture reads of
// later versions (bump mapping, depth from the shader, samplers with nothing bound), with the
// originals' textures, bytecode and the colours Direct3D 9 draws, on each kind of target.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "draw_helpers.h"
#include "gfx/device.h"
#include "shader_conformance_fixture.h"

namespace {

using gfx::Color;
using gfx::DeclType;
using gfx::DeclUsage;
using gfx::VertexElement;
using gfx_test::element;
using gfx_test::Probe;
using gfx_test::ShaderConformance;
namespace results = platform::results;

void set_bump_matrix(gfx::Device& device, std::uint32_t stage, const float (&m)[4])
{
    device.set_texture_stage_state(stage, gfx::TextureStageState::BumpEnvMat00, gfx::float_bits(m[0]));
    device.set_texture_stage_state(stage, gfx::TextureStageState::BumpEnvMat01, gfx::float_bits(m[1]));
    device.set_texture_stage_state(stage, gfx::TextureStageState::BumpEnvMat10, gfx::float_bits(m[2]));
    device.set_texture_stage_state(stage, gfx::TextureStageState::BumpEnvMat11, gfx::float_bits(m[3]));
}

using TextureTest = ShaderConformance;

// ---- texbem ---------------------------------------------------------------------------------------

TEST_P(TextureTest, TexbemDisplacesByTheDestinationStagesMatrix)
{
    // Stage 0: a 128 x 128 displacement map pointing away from the centre along the nearest
    // axis; stage 1: red rising with x, green with y.
    std::vector<std::uint8_t> displacement(128 * 128 * 2);
    std::vector<Color> ramp(128 * 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            std::uint16_t d = 0;
            if (std::abs(x - 64) > std::abs(y - 64))
                d = x < 64 ? 0xc000 : 0x4000;
            else
                d = y < 64 ? 0x0040 : 0x00c0;
            displacement[static_cast<std::size_t>(y * 128 + x) * 2] = static_cast<std::uint8_t>(d & 0xff);
            displacement[static_cast<std::size_t>(y * 128 + x) * 2 + 1] = static_cast<std::uint8_t>(d >> 8);
            ramp[static_cast<std::size_t>(y * 128 + x)] = 0xff000000u | static_cast<Color>(x * 2) << 16 | static_cast<Color>(y * 2) << 8;
        }
    }
    const auto bump = gfx_test::raw_texture(device(), 128, 128, gfx::Format::V8U8, displacement);
    const auto colours = gfx_test::argb_texture(device(), 128, 128, ramp);
    (void)device().set_texture(0, bump.get());
    (void)device().set_texture(1, colours.get());
    gfx_test::point_sampling(device(), 0);
    gfx_test::point_sampling(device(), 1);
    static constexpr float matrix[4] = {0.0f, 0.5f, -0.5f, 0.0f};  // asymmetric, to catch a transposed load
    set_bump_matrix(device(), 1, matrix);

    static constexpr std::uint32_t ps_1_1[] = {
        0xffff0101, 0x00000042, 0xb00f0000,  // tex t0
        0x00000043, 0xb00f0001, 0xb0e40000,  // texbem t1, t0
        0x00000001, 0x800f0000, 0xb0e40001,  // mov r0, t1
        0x0000ffff,
    };
    static constexpr float quad[] = {
        -1, -1, 0.1f, 0, 0, 0, 0, -1, 1, 0.1f, 0, 1, 0, 1, 1, -1, 0.1f, 1, 0, 1, 0, 1, 1, 0.1f, 1, 1, 1, 1,
    };
    static constexpr VertexElement elements[] = {element(0, DeclType::Float3, DeclUsage::Position),
                                                 element(12, DeclType::Float2, DeclUsage::TexCoord, 0),
                                                 element(20, DeclType::Float2, DeclUsage::TexCoord, 1), gfx::decl_end};
    const auto decl = declaration(elements);
    const auto ps = pixel_shader(ps_1_1);
    device().set_vertex_declaration(decl.get());
    device().set_pixel_shader(ps.get());
    clear(0xff0000ff);
    draw_strip(quad, 7);
    // Every displacement lands on the centre of the ramp.
    static constexpr Probe probes[] = {{160, 240, 0x7e8000, 4}, {480, 240, 0x7e8000, 4}, {320, 120, 0x7e8000, 4}, {320, 360, 0x7e8000, 4}};
    expect(probes);
}

TEST_P(TextureTest, TwoTexbemsEachUseTheirOwnStagesMatrix)
{
    static constexpr std::uint32_t ps_1_3[] = {
        0xffff0103, 0x00000042, 0xb00f0000,              // tex t0
        0x00000043, 0xb00f0001, 0xb0e40000,              // texbem t1, t0
        0x00000042, 0xb00f0002,                          // tex t2
        0x00000043, 0xb00f0003, 0xb0e40002,              // texbem t3, t2
        0x00000002, 0x800f0000, 0xb0e40001, 0xb0e40003,  // add r0, t1, t3
        0x0000ffff,
    };
    // x, y, z and four coordinate pairs: t0 and t2 at the origin, t1 and t3 at the centre.
    static constexpr float quad[] = {
        -1, -1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, -1, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f,
        1,  -1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 1,  1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f,
    };
    // As the original stores them: (-1/8, 1/8) and (-2/8, -4/8) times 127, truncated.
    const auto first = gfx_test::raw_texture(device(), 1, 1, gfx::Format::V8U8, {static_cast<std::uint8_t>(-15), 15});
    const auto second =
        gfx_test::raw_texture(device(), 1, 1, gfx::Format::V8U8, {static_cast<std::uint8_t>(-31), static_cast<std::uint8_t>(-63)});
    // An 8 x 8 blue texture with one red texel at (6, 4), one green at (1, 2), and the
    // origin's at (4, 4).
    std::vector<Color> texels(64, 0x000000ffu);
    texels[4 * 8 + 6] = 0x00ff0000u;
    texels[2 * 8 + 1] = 0x0000ff00u;
    const auto lookup = gfx_test::argb_texture(device(), 8, 8, texels);
    (void)device().set_texture(0, first.get());
    (void)device().set_texture(1, lookup.get());
    (void)device().set_texture(2, second.get());
    (void)device().set_texture(3, lookup.get());
    for (std::uint32_t stage = 0; stage < 4; ++stage) gfx_test::point_sampling(device(), stage);
    static constexpr float matrix1[4] = {-1.0f, 0.0f, 2.0f, 0.0f};
    static constexpr float matrix3[4] = {1.5f, 0.0f, 0.0f, 0.5f};
    set_bump_matrix(device(), 1, matrix1);
    set_bump_matrix(device(), 3, matrix3);
    const auto ps = pixel_shader(ps_1_3);
    device().set_pixel_shader(ps.get());
    clear(0xff000000);
    draw_strip(gfx::fvf::xyz | gfx::fvf::tex4, quad, 11);
    expect(320, 240, 0xffff00);
}

// ---- texdepth ---------------------------------------------------------------------------------------

TEST_P(TextureTest, TexdepthReplacesDepthWithRedOverGreenClampedToZeroToOne)
{
    static constexpr std::uint32_t ps_1_4[] = {
        0xffff0104, 0x00000051, 0xa00f0001, 0x00000000, 0x00000000, 0x3f800000, 0x3f800000,  // def c1, 0, 0, 1, 1
        0x00000001, 0x800f0005, 0xa0e40000,                                                  // mov r5, c0
        0x0000fffd,                                                                          // phase
        0x00000057, 0x800f0005,                                                              // texdepth r5
        0x00000001, 0x800f0000, 0xa0e40001,                                                  // mov r0, c1
        0x0000ffff,
    };
    // Depth 0 at the left edge to 1 at the right.
    static constexpr float gradient[] = {-1, -1, 0, -1, 1, 0, 1, -1, 1, 1, 1, 1};
    struct Case {
        float c0[4];       // r5: clamped to -1..1 as every ps_1_x constant; depth r / g
        Color background;  // cleared to before the draw (0: the white quad that drew the depth)
        Probe probes[2];
        std::uint32_t count;
    };
    static constexpr Case cases[] = {
        {{0.25f, 2.0f, 0, 0}, 0, {{158, 240, 0x0000ff, 0}, {162, 240, 0xffffff, 0}}, 2},  // g clamps to 1: 0.25
        {{0.25f, 0.5f, 0, 0}, 0xffffff00, {{318, 240, 0x0000ff, 0}, {322, 240, 0xffff00, 0}}, 2},
        {{-1.0f, 0.1f, 0, 0}, 0xffff0000, {{1, 240, 0xff0000, 0}}, 1},  // below zero: nothing is nearer
        {{-0.25f, -0.5f, 0, 0}, 0xff00ff00, {{318, 240, 0x0000ff, 0}, {322, 240, 0x00ff00, 0}}, 2},
        {{1.0f, -0.1f, 0, 0}, 0xffffff00, {{1, 240, 0xffff00, 0}}, 1},
        {{1.0f, 0.5f, 0, 0}, 0xff00ff00, {{638, 240, 0x0000ff, 0}}, 1},  // above one: clamped to the far plane
        {{0.5f, 0.0f, 0, 0}, 0xffff0000, {{638, 240, 0x0000ff, 0}}, 1},  // a zero divisor: the far plane too
    };
    const auto ps = pixel_shader(ps_1_4);
    device().set_render_state(gfx::RenderState::ZEnable, 1);
    device().set_render_state(gfx::RenderState::ZWriteEnable, 1);
    device().set_render_state(gfx::RenderState::ZFunc, static_cast<std::uint32_t>(gfx::Cmp::Always));
    (void)device().clear(gfx::clear::target | gfx::clear::zbuffer, 0xffffff00, 0.0f, 0);
    draw_strip(gfx::fvf::xyz, gradient, 3);  // white, filling the depth buffer
    device().set_render_state(gfx::RenderState::ZFunc, static_cast<std::uint32_t>(gfx::Cmp::Greater));
    device().set_render_state(gfx::RenderState::ZWriteEnable, 0);
    device().set_pixel_shader(ps.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c0[0]);
        if (c.background != 0) (void)device().clear(gfx::clear::target, c.background, 0.0f, 0);
        device().set_pixel_shader_constant_f(0, c.c0, 1);
        draw_strip(gradient, 3);
        expect({c.probes, c.count});
    }
}

// ---- unbound_sampler ----------------------------------------------------------------------------

TEST_P(TextureTest, SamplersWithNothingBoundReadOpaqueBlack)
{
    // The sampler's type sits in the declaration's first token: dcl_2d, dcl_cube, dcl_volume.
    static constexpr std::uint32_t sampler_types[] = {0x90000000, 0x98000000, 0xa0000000};
    static constexpr float quad[] = {-1, -1, 0.1f, 0, 0, -1, 1, 0.1f, 1, 0, 1, -1, 0.1f, 0, 1, 1, 1, 0.1f, 1, 1};
    (void)device().set_texture(0, nullptr);
    for (const std::uint32_t type : sampler_types) {
        SCOPED_TRACE(type);
        const std::uint32_t ps_2_0[] = {
            0xffff0200, 0x0200001f, type,       0xa00f0800,  // dcl_<type> s0
            0x0200001f, 0x80000000, 0xb00f0000,              // dcl t0
            0x03000042, 0x800f0000, 0xb0e40000, 0xa0e40800,  // texld r0, t0, s0
            0x02000001, 0x800f0800, 0x80e40000,              // mov oC0, r0
            0x0000ffff,
        };
        const auto ps = pixel_shader(ps_2_0);
        device().set_pixel_shader(ps.get());
        // An alpha the read must overwrite, so a draw that leaves the target alone cannot pass.
        (void)device().clear(gfx::clear::target, 0x56ffffff, 1.0f, 0);
        draw_strip(gfx::fvf::xyz | gfx::fvf::tex1, quad, 5);
        expect(320, 240, 0x000000, 0);
        // The original checks alpha on an A8R8G8B8 render target; only that kind here is sure to keep it.
        if (GetParam() == gfx_test::Target::RenderTexture) {
            EXPECT_EQ(frame().at(320, 240) >> 24, 0xffu);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, TextureTest, gfx_test::all_targets(), gfx_test::target_name);

}  // namespace
