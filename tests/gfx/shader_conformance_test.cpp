// Ported from Wine's Direct3D 9 conformance tests (dlls/d3d9/tests/visual.c and shader.c;
// LGPL-2.1-or-later, test data only): the shader cases' bytecode, geometry, constants and the
// colours Direct3D 9 draws, checked on each kind of target the device has, and which bytecode
// and constant ranges a device takes. Targets are 640 x
// 480 like the originals, so the probes are theirs; colours compare within one step, alpha
// left out as the originals leave it out.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gfx/device.h"
#include "shader_conformance_fixture.h"
#include "support/headless_device.h"

namespace {

using gfx::Color;
using gfx_test::full_quad;
using gfx_test::Probe;
using gfx_test::quarter_centres;
using gfx_test::quarters;
using gfx_test::ShaderConformance;
using gfx_test::with_version;
namespace results = platform::results;

// ---- texkill -----------------------------------------------------------------------------------

TEST_P(ShaderConformance, TexkillDiscardsPixelsWithNegativeCoordinates)
{
    static constexpr float quad[] = {
        // x, y, z, then coordinates: bottom, top, right, left
        -1.0f, -1.0f, 1.0f, -0.1f, 0.9f,  0.9f, -0.1f, -1.0f, 1.0f, 1.0f, -0.1f, 0.9f,  -0.1f, 0.9f,
        1.0f,  -1.0f, 0.0f, 0.9f,  -0.1f, 0.9f, -0.1f, 1.0f,  1.0f, 0.0f, 0.9f,  -0.1f, -0.1f, 0.9f,
    };
    static constexpr std::uint32_t ps_1_1[] = {
        0xffff0101,                                                              // ps_1_1
        0x00000051, 0xa00f0000, 0x3f800000, 0x00000000, 0x00000000, 0x3f800000,  // def c0, 1, 0, 0, 1
        0x00000041, 0xb00f0000,                                                  // texkill t0
        0x00000001, 0x800f0000, 0xa0e40000,                                      // mov r0, c0
        0x0000ffff,
    };
    static constexpr std::uint32_t ps_2_0[] = {
        0xffff0200,                                                              // ps_2_0
        0x0200001f, 0x80000000, 0xb00f0000,                                      // dcl t0
        0x05000051, 0xa00f0000, 0x00000000, 0x00000000, 0x3f800000, 0x3f800000,  // def c0, 0, 0, 1, 1
        0x01000041, 0xb00f0000,                                                  // texkill t0
        0x02000001, 0x800f0800, 0xa0e40000,                                      // mov oC0, c0
        0x0000ffff,
    };
    // ps_1_x tests x, y and z; ps_2_0 all four components (w is the left coordinate).
    static constexpr Probe probes_1_1[] = {
        {63, 46, 0x00ff00},   {66, 46, 0x00ff00},   {63, 49, 0x00ff00},   {66, 49, 0xff0000},   {578, 46, 0x00ff00}, {575, 46, 0x00ff00},
        {578, 49, 0x00ff00},  {575, 49, 0xff0000},  {63, 430, 0x00ff00},  {63, 433, 0x00ff00},  {66, 433, 0xff0000}, {66, 430, 0xff0000},
        {578, 430, 0x00ff00}, {578, 433, 0x00ff00}, {575, 433, 0xff0000}, {575, 430, 0xff0000},
    };
    static constexpr Probe probes_2_0[] = {
        {63, 46, 0xffff00},   {66, 46, 0xffff00},   {63, 49, 0xffff00},   {66, 49, 0x0000ff},   {578, 46, 0xffff00}, {575, 46, 0xffff00},
        {578, 49, 0xffff00},  {575, 49, 0x0000ff},  {63, 430, 0xffff00},  {63, 433, 0xffff00},  {66, 433, 0xffff00}, {66, 430, 0x0000ff},
        {578, 430, 0xffff00}, {578, 433, 0xffff00}, {575, 433, 0xffff00}, {575, 430, 0x0000ff},
    };
    const std::uint32_t fvf = gfx::fvf::xyz | gfx::fvf::tex1 | gfx::fvf::texcoord_size4(0);

    clear(0xff00ff00);
    const auto shader_1_1 = pixel_shader(ps_1_1);
    device().set_pixel_shader(shader_1_1.get());
    draw_strip(fvf, quad, 7);
    expect(probes_1_1);

    clear(0xffffff00);
    const auto shader_2_0 = pixel_shader(ps_2_0);
    device().set_pixel_shader(shader_2_0.get());
    draw_strip(fvf, quad, 7);
    expect(probes_2_0);
}

// ---- constants, cnd, dp2add ---------------------------------------------------------------------

constexpr float clamp_c1[4] = {1.25f, -0.50f, -1.50f, 1.0f};
constexpr float clamp_c2[4] = {-0.50f, 1.25f, 2.00f, 1.0f};

TEST_P(ShaderConformance, VertexShaderConstantsAreNotClamped)
{
    static constexpr std::uint32_t vs_1_1[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000,  // vs_1_1; dcl_position v0
        0x00000001, 0x800f0001, 0xa0e40001,              // mov r1, c1
        0x00000002, 0xd00f0000, 0x80e40001, 0xa0e40002,  // add oD0, r1, c2
        0x00000001, 0xc00f0000, 0x90e40000,              // mov oPos, v0
        0x0000ffff,
    };
    static constexpr std::uint32_t vs_1_1_defined[] = {
        0xfffe0101, 0x00000051, 0xa00f0001, 0x3fa00000, 0xbf000000, 0xbfc00000, 0x3f800000,  // def c1
        0x00000051, 0xa00f0002, 0xbf000000, 0x3fa00000, 0x40000000, 0x3f800000,              // def c2
        0x0000001f, 0x80000000, 0x900f0000, 0x00000001, 0x800f0001, 0xa0e40001, 0x00000002,
        0xd00f0000, 0x80e40001, 0xa0e40002, 0x00000001, 0xc00f0000, 0x90e40000, 0x0000ffff,
    };
    static constexpr std::uint32_t vs_2_0[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000,  // vs_2_0; dcl_position v0
        0x02000001, 0x800f0001, 0xa0e40001, 0x03000002, 0xd00f0000, 0x80e40001, 0xa0e40002, 0x02000001, 0xc00f0000, 0x90e40000, 0x0000ffff,
    };
    static constexpr std::uint32_t vs_2_0_defined[] = {
        0xfffe0200, 0x05000051, 0xa00f0001, 0x3fa00000, 0xbf000000, 0xbfc00000, 0x3f800000, 0x05000051, 0xa00f0002,
        0xbf000000, 0x3fa00000, 0x40000000, 0x3f800000, 0x0200001f, 0x80000000, 0x900f0000, 0x02000001, 0x800f0001,
        0xa0e40001, 0x03000002, 0xd00f0000, 0x80e40001, 0xa0e40002, 0x02000001, 0xc00f0000, 0x90e40000, 0x0000ffff,
    };
    static constexpr gfx::VertexElement elements[] = {
        {0, 0, static_cast<std::uint8_t>(gfx::DeclType::Float3), 0, static_cast<std::uint8_t>(gfx::DeclUsage::Position), 0},
        gfx::decl_end,
    };
    const std::span<const std::uint32_t> codes[4] = {vs_1_1, vs_1_1_defined, vs_2_0, vs_2_0_defined};
    std::shared_ptr<gfx::VertexDeclaration> declaration;
    ASSERT_EQ(device().create_vertex_declaration(elements, declaration), results::ok);
    device().set_vertex_shader_constant_f(1, clamp_c1, 1);
    device().set_vertex_shader_constant_f(2, clamp_c2, 1);
    clear(0xff00ffff);
    for (int i = 0; i < 4; ++i) {
        const auto shader = vertex_shader(codes[i]);
        device().set_vertex_shader(shader.get());
        device().set_vertex_declaration(declaration.get());
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quarters[i], 3 * sizeof(float)), results::ok);
    }
    for (const auto& centre : quarter_centres) {
        const Probe probe{centre[0], centre[1], 0xbfbf80};
        expect({&probe, 1});
    }
}

TEST_P(ShaderConformance, PixelShader1xConstantsAreClampedDefinedOnesToo)
{
    static constexpr std::uint32_t body_1_x[] = {
        0x00000001, 0x800f0001, 0xa0e40001,              // mov r1, c1
        0x00000002, 0x800f0000, 0x80e40001, 0xa0e40002,  // add r0, r1, c2
        0x0000ffff,
    };
    const auto ps_1_1 = with_version(0xffff0101, body_1_x);
    const auto ps_1_2 = with_version(0xffff0102, body_1_x);
    static constexpr std::uint32_t ps_1_4[] = {
        0xffff0104, 0x00000051, 0xa00f0002, 0xbf000000, 0x3fa00000, 0x40000000, 0x3f800000,  // def c2, -0.5, 1.25, 2, 1
        0x00000001, 0x800f0001, 0xa0e40001, 0x00000002, 0x800f0000, 0x80e40001, 0xa0e40002, 0x0000ffff,
    };
    static constexpr std::uint32_t ps_2_0[] = {
        0xffff0200, 0x02000001, 0x800f0001, 0xa0e40001, 0x03000002, 0x800f0000,
        0x80e40001, 0xa0e40002, 0x02000001, 0x800f0800, 0x80e40000,  // mov oC0, r0
        0x0000ffff,
    };
    const std::span<const std::uint32_t> codes[4] = {ps_1_1, ps_1_2, ps_1_4, ps_2_0};
    static constexpr Color expected[4] = {0x808000, 0x808000, 0x808000, 0xbfbf80};
    device().set_pixel_shader_constant_f(1, clamp_c1, 1);
    device().set_pixel_shader_constant_f(2, clamp_c2, 1);
    clear(0xff00ffff);
    for (int i = 0; i < 4; ++i) {
        const auto shader = pixel_shader(codes[i]);
        device().set_pixel_shader(shader.get());
        draw_strip(gfx::fvf::xyz, quarters[i], 3);
    }
    for (int i = 0; i < 4; ++i) {
        const Probe probe{quarter_centres[i][0], quarter_centres[i][1], expected[i]};
        expect({&probe, 1});
    }
}

TEST_P(ShaderConformance, Dp2addAddsTheThirdSourceAfterTheDotProduct)
{
    static constexpr std::uint32_t dp2add[] = {
        0xffff0200, 0x05000051, 0xa00f0000, 0x3f000000, 0x3f000000, 0x3f800000, 0x00000000,  // def c0, 0.5, 0.5, 1, 0
        0x02000001, 0x800f0000, 0xa0e40000,                                                  // mov r0, c0
        0x0400005a, 0x80070000, 0x80000000, 0x80000000, 0x80ff0000,                          // dp2add r0.rgb, r0, r0, r0.a
        0x02000001, 0x80080000, 0xa0aa0000,                                                  // mov r0.a, c0.b
        0x02000001, 0x800f0800, 0x80e40000,                                                  // mov oC0, r0
        0x0000ffff,
    };
    static constexpr std::uint32_t dp2add_sat[] = {
        0xffff0200, 0x05000051, 0xa00f0000, 0xbf000000, 0xbf000000, 0x3f800000, 0x40000000,              // def c0, -0.5, -0.5, 1, 2
        0x02000001, 0x800f0000, 0xa0e40000, 0x0400005a, 0x80170000, 0x80000000, 0x80000000, 0x80ff0000,  // dp2add_sat r0.rgb, r0, r0, r0.a
        0x03000002, 0x80070000, 0x80e40000, 0xa0000000,                                                  // add r0.rgb, r0, c0.r
        0x02000001, 0x80080000, 0xa0aa0000, 0x02000001, 0x800f0800, 0x80e40000, 0x0000ffff,
    };
    static constexpr Probe probe[] = {{360, 240, 0x7f7f7f}};
    for (const std::span<const std::uint32_t> code : {std::span<const std::uint32_t>(dp2add), std::span<const std::uint32_t>(dp2add_sat)}) {
        clear(0xff000000);
        const auto shader = pixel_shader(code);
        device().set_pixel_shader(shader.get());
        draw_strip(gfx::fvf::xyz, full_quad, 3);
        expect(probe);
    }
}

TEST_P(ShaderConformance, CndComparesWithAHalf)
{
    // ps_1_1 to ps_1_3 compare r0.a and set every component; ps_1_4 compares per component.
    static constexpr std::uint32_t body_1_x[] = {
        0x00000051, 0xa00f0000, 0x3f800000, 0x00000000, 0x00000000, 0x00000000,  // def c0, 1, 0, 0, 0
        0x00000040, 0xb00f0000,                                                  // texcoord t0
        0x00000001, 0x800f0000, 0xb0e40000,                                      // mov r0, t0
        0x00000008, 0x800f0001, 0x80e40000, 0xa0e40000,                          // dp3 r1, r0, c0
        0x00000001, 0x80080000, 0x80ff0001,                                      // mov r0.a, r1.a
        0x00000050, 0x800f0000, 0x80ff0000, 0xa0e40001, 0xa0e40002,              // cnd r0, r0.a, c1, c2
        0x0000ffff,
    };
    const auto ps_1_1 = with_version(0xffff0101, body_1_x);
    const auto ps_1_2 = with_version(0xffff0102, body_1_x);
    const auto ps_1_3 = with_version(0xffff0103, body_1_x);
    static constexpr std::uint32_t ps_1_4[] = {
        0xffff0104, 0x00000051, 0xa00f0000, 0x00000000, 0x00000000, 0x00000000, 0x3f800000,  // def c0, 0, 0, 0, 1
        0x00000040, 0x80070000, 0xb0e40000,                                                  // texcrd r0, t0
        0x00000001, 0x80080000, 0xa0ff0000,                                                  // mov r0.a, c0.a
        0x00000050, 0x800f0000, 0x80e40000, 0xa0e40001, 0xa0e40002,                          // cnd r0, r0, c1, c2
        0x0000ffff,
    };
    // x, y, z, then three coordinates of which the format gives two: the third reads as 0.
    static constexpr float quads[4][24] = {
        {-1, -1, 0.1f, 0, 0, 1, -1, 0, 0.1f, 0, 1, 0, 0, -1, 0.1f, 1, 0, 1, 0, 0, 0.1f, 1, 1, 0},
        {0, -1, 0.1f, 0, 0, 1, 0, 0, 0.1f, 0, 1, 0, 1, -1, 0.1f, 1, 0, 1, 1, 0, 0.1f, 1, 1, 0},
        {0, 0, 0.1f, 0, 0, 1, 0, 1, 0.1f, 0, 1, 0, 1, 0, 0.1f, 1, 0, 1, 1, 1, 0.1f, 1, 1, 0},
        {-1, 0, 0.1f, 0, 0, 1, -1, 1, 0.1f, 0, 1, 0, 0, 0, 0.1f, 1, 0, 1, 0, 1, 0.1f, 1, 1, 0},
    };
    static constexpr float c1[4] = {0, 0, 0, 0};
    static constexpr float c2[4] = {1, 1, 1, 1};
    const std::span<const std::uint32_t> codes[4] = {ps_1_1, ps_1_2, ps_1_3, ps_1_4};
    device().set_pixel_shader_constant_f(1, c1, 1);
    device().set_pixel_shader_constant_f(2, c2, 1);
    clear(0xff00ffff);
    for (int i = 0; i < 4; ++i) {
        const auto shader = pixel_shader(codes[i]);
        device().set_pixel_shader(shader.get());
        draw_strip(gfx::fvf::xyz | gfx::fvf::tex1, quads[i], 6);
    }
    static constexpr Probe probes[] = {
        // ps_1_4 (top-left): each of r, g, b against 0.5
        {158, 118, 0xff00ff},
        {162, 118, 0x0000ff},
        {158, 122, 0xffffff},
        {162, 122, 0x00ffff},
        // ps_1_1 (bottom-left), ps_1_2 (bottom-right), ps_1_3 (top-right): all by r0.a
        {158, 358, 0xffffff},
        {162, 358, 0x000000},
        {158, 362, 0xffffff},
        {162, 362, 0x000000},
        {478, 358, 0xffffff},
        {482, 358, 0x000000},
        {478, 362, 0xffffff},
        {482, 362, 0x000000},
        {478, 118, 0xffffff},
        {482, 118, 0x000000},
        {478, 122, 0xffffff},
        {482, 122, 0x000000},
    };
    expect(probes);
}

// ---- comparisons, loops, varyings -------------------------------------------------------------

TEST_P(ShaderConformance, SltAndSgeCompareVectorsAndScalars)
{
    static constexpr std::uint32_t sge_vec[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000,  // vs_1_1; dcl_position v0
        0x00000001, 0xc00f0000, 0x90e40000,              // mov oPos, v0
        0x00000001, 0x800f0000, 0xa0e40000,              // mov r0, c0
        0x0000000d, 0xd00f0000, 0x80e40000, 0xa0e40001,  // sge oD0, r0, c1
        0x0000ffff,
    };
    static constexpr std::uint32_t slt_vec[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x00000001, 0xc00f0000, 0x90e40000,
        0x00000001, 0x800f0000, 0xa0e40000, 0x0000000c, 0xd00f0000, 0x80e40000, 0xa0e40001,  // slt oD0, r0, c1
        0x0000ffff,
    };
    static constexpr std::uint32_t sge_scalar[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x00000001, 0xc00f0000, 0x90e40000,
        0x00000001, 0x800f0000, 0xa0e40000, 0x0000000d, 0xd0010000, 0x80000000, 0xa0550001,  // sge oD0.r, r0.r, c1.g
        0x0000000d, 0xd0020000, 0x80550000, 0xa0aa0001,                                      // sge oD0.g, r0.g, c1.b
        0x0000000d, 0xd0040000, 0x80aa0000, 0xa0000001,                                      // sge oD0.b, r0.b, c1.r
        0x0000ffff,
    };
    static constexpr std::uint32_t slt_scalar[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000, 0x00000001, 0xc00f0000, 0x90e40000,
        0x00000001, 0x800f0000, 0xa0e40000, 0x0000000c, 0xd0010000, 0x80000000, 0xa0aa0001,  // slt oD0.r, r0.r, c1.b
        0x0000000c, 0xd0020000, 0x80550000, 0xa0000001,                                      // slt oD0.g, r0.g, c1.r
        0x0000000c, 0xd0040000, 0x80aa0000, 0xa0550001,                                      // slt oD0.b, r0.b, c1.g
        0x0000ffff,
    };
    static constexpr float c0[4] = {0.8f, 0.2f, 0.2f, 0.2f};
    static constexpr float c1[4] = {0.2f, 0.8f, 0.2f, 0.2f};
    // Bottom-left, bottom-right, top-left, top-right.
    const std::span<const std::uint32_t> codes[4] = {sge_vec, slt_vec, sge_scalar, slt_scalar};
    const int quarter[4] = {0, 1, 3, 2};
    device().set_vertex_shader_constant_f(0, c0, 1);
    device().set_vertex_shader_constant_f(1, c1, 1);
    clear(0xffffffff);
    std::vector<std::shared_ptr<gfx::VertexShader>> shaders;
    for (int i = 0; i < 4; ++i) {
        shaders.push_back(vertex_shader(codes[i]));
        device().set_vertex_shader(shaders.back().get());
        draw_strip(gfx::fvf::xyz, quarters[quarter[i]], 3);
    }
    static constexpr Probe probes[] = {{160, 360, 0xff00ff}, {480, 360, 0x00ff00}, {160, 120, 0xffffff}, {480, 160, 0x0000ff}};
    expect(probes);
}

TEST_P(ShaderConformance, NestedLoopsEachRunTheirCount)
{
    static constexpr std::uint32_t ps_3_0[] = {
        0xffff0300, 0x05000051, 0xa00f0000, 0x00000000, 0x00000000, 0x00000000, 0x3f800000,  // def c0, 0, 0, 0, 1
        0x05000051, 0xa00f0001, 0x3d000000, 0x00000000, 0x00000000, 0x00000000,              // def c1, 1/32, 0, 0, 0
        0x05000030, 0xf00f0000, 0x00000004, 0x00000000, 0x00000002, 0x00000000,              // defi i0, 4, 0, 2, 0
        0x02000001, 0x800f0000, 0xa0e40000,                                                  // mov r0, c0
        0x0200001b, 0xf0e40800, 0xf0e40000,                                                  // loop aL, i0
        0x0200001b, 0xf0e40800, 0xf0e40000,                                                  // loop aL, i0
        0x03000002, 0x800f0000, 0x80e40000, 0xa0e40001,                                      // add r0, r0, c1
        0x0000001d, 0x0000001d,                                                              // endloop, endloop
        0x02000001, 0x800f0800, 0x80e40000,                                                  // mov oC0, r0
        0x0000ffff,
    };
    static constexpr std::uint32_t vs_3_0[] = {
        0xfffe0300, 0x0200001f, 0x80000000, 0x900f0000,  // dcl_position v0
        0x0200001f, 0x80000000, 0xe00f0000,              // dcl_position o0
        0x02000001, 0xe00f0000, 0x90e40000,              // mov o0, v0
        0x0000ffff,
    };
    const auto ps = pixel_shader(ps_3_0);
    const auto vs = vertex_shader(vs_3_0);
    device().set_pixel_shader(ps.get());
    device().set_vertex_shader(vs.get());
    clear(0x0000ff00);
    draw_strip(gfx::fvf::xyz, full_quad, 3);
    static constexpr Probe probe[] = {{360, 240, 0x800000}};
    expect(probe);
}

TEST_P(ShaderConformance, Ps30ReadsPretransformedVaryingsBySemantic)
{
    static constexpr std::uint32_t texcoord0[] = {0xffff0300, 0x0200001f, 0x80000005, 0x900f0000,
                                                  0x02000001, 0x800f0800, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t colour[] = {0xffff0300, 0x0200001f, 0x8000000a, 0x900f0000,
                                               0x02000001, 0x800f0800, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t specular[] = {0xffff0300, 0x0200001f, 0x8001000a, 0x900f0000,
                                                 0x02000001, 0x800f0800, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t texcoord1[] = {0xffff0300, 0x0200001f, 0x80010005, 0x900f0000,
                                                  0x02000001, 0x800f0800, 0x90e40000, 0x0000ffff};
    static constexpr std::uint32_t texcoord1_alpha[] = {0xffff0300, 0x0200001f, 0x80010005, 0x900f0000,
                                                        0x02000001, 0x800f0800, 0x90ff0000, 0x0000ffff};
    struct Case {
        const char* name;
        std::span<const std::uint32_t> code;
        Color colour;
    };
    const Case cases[] = {
        {"texcoord0", texcoord0, 0x808c8c},
        {"color", colour, 0xe6e6e6},
        {"specular", specular, 0x4488ff},
        {"texcoord1", texcoord1, 0x000000},
        {"texcoord1 alpha", texcoord1_alpha, 0x000000},
    };
    // Usage numbers; every element a FLOAT4 but the colours.
    constexpr auto f4 = static_cast<std::uint8_t>(gfx::DeclType::Float4);
    constexpr auto colour_type = static_cast<std::uint8_t>(gfx::DeclType::D3DColor);
    static constexpr gfx::VertexElement elements[] = {
        {0, 0, f4, 0, 9, 0},
        {0, 16, f4, 0, 1, 0},
        {0, 32, f4, 0, 2, 0},
        {0, 48, f4, 0, 3, 0},
        {0, 64, f4, 0, 11, 0},
        {0, 80, f4, 0, 5, 0},
        {0, 96, f4, 0, 6, 0},
        {0, 112, f4, 0, 7, 0},
        {0, 128, f4, 0, 12, 0},
        {0, 144, colour_type, 0, 10, 0},
        {0, 148, colour_type, 0, 10, 1},
        gfx::decl_end,
    };
    struct Vertex {
        float position[4];
        float weight[4], indices[4], normal[4], fog[4], texcoord[4], tangent[4], binormal[4], depth[4];
        Color diffuse, specular;
    };
    const auto vertex = [](float x, float y) {
        return Vertex{{x, y, 0.1f, 1.0f},
                      {0.1f, 0.1f, 0.1f, 0.1f},
                      {0.2f, 0.2f, 0.2f, 0.2f},
                      {0.3f, 0.3f, 0.3f, 0.3f},
                      {0.4f, 0.4f, 0.4f, 0.4f},
                      {0.5f, 0.55f, 0.55f, 0.55f},
                      {0.6f, 0.6f, 0.6f, 0.7f},
                      {0.7f, 0.7f, 0.7f, 0.6f},
                      {0.8f, 0.8f, 0.8f, 0.8f},
                      0xe6e6e6e6,
                      0x224488ff};
    };
    const Vertex quad[4] = {vertex(0, 0), vertex(640, 0), vertex(0, 480), vertex(640, 480)};
    std::shared_ptr<gfx::VertexDeclaration> declaration;
    ASSERT_EQ(device().create_vertex_declaration(elements, declaration), results::ok);
    device().set_vertex_declaration(declaration.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear(0xffffffff);
        const auto shader = pixel_shader(c.code);
        device().set_pixel_shader(shader.get());
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)), results::ok);
        const Probe probe{360, 240, c.colour};
        expect({&probe, 1});
    }
}

TEST_P(ShaderConformance, LoopCounterAddressesConstantsWithAStartAndNegativeStep)
{
    static constexpr std::uint32_t vs_2_0[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000,              // dcl_position v0
        0x02000001, 0x800f0000, 0xa0e40000,                          // mov r0, c0
        0x0200001b, 0xf0e40800, 0xf0e40000,                          // loop aL, i0
        0x04000002, 0x800f0000, 0x80e40000, 0xa0e42001, 0xf0e40800,  // add r0, r0, c[aL + 1]
        0x0000001d,                                                  // endloop
        0x02000001, 0xc00f0000, 0x90e40000,                          // mov oPos, v0
        0x02000001, 0xd00f0000, 0x80e40000,                          // mov oD0, r0
        0x0000ffff,
    };
    // c0 zero, c1 to c15 one but c8 (1, 1, 0, 0) and c11 (-1, 0, 0, 0); two iterations from
    // 10 down by 3 add c11 and c8.
    float constants[16][4];
    for (auto& c : constants) c[0] = c[1] = c[2] = c[3] = 1.0f;
    constants[0][0] = constants[0][1] = constants[0][2] = constants[0][3] = 0.0f;
    constants[8][2] = constants[8][3] = 0.0f;
    constants[11][0] = -1.0f;
    constants[11][1] = constants[11][2] = constants[11][3] = 0.0f;
    static constexpr std::int32_t i0[4] = {2, 10, -3, 0};
    const auto vs = vertex_shader(vs_2_0);
    device().set_vertex_shader(vs.get());
    device().set_vertex_shader_constant_f(0, constants[0], 16);
    device().set_vertex_shader_constant_i(0, i0, 1);
    clear(0x00ff0000);
    draw_strip(gfx::fvf::xyz, full_quad, 3);
    expect(320, 240, 0x00ff00);
}

TEST_P(ShaderConformance, MovIntoA0RoundsDownAndMovaRoundsToTheNearest)
{
    // c0 to c6: red, yellow, green, cyan, blue, magenta, white; oD0 = c[a0.x + 3] with a0.x from c7.x.
    static constexpr float palette[7][4] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1},
                                            {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 1, 1, 1}};
    // dcl_position v0 and the palette's defs in `version`, whose instruction tokens from vs_2_0 on
    // carry their parameter count, followed by `tail`.
    const auto shader = [](std::uint32_t version, std::span<const std::uint32_t> tail) {
        const auto instruction = [version](std::uint32_t opcode, std::uint32_t parameters) {
            return version >= 0xfffe0200 ? opcode | parameters << 24 : opcode;
        };
        std::vector<std::uint32_t> tokens{version, instruction(0x1f, 2), 0x80000000, 0x900f0000};
        for (std::uint32_t i = 0; i < 7; ++i) {
            tokens.insert(tokens.end(), {instruction(0x51, 5), 0xa00f0000 | i});
            for (const float f : palette[i]) tokens.push_back(gfx::float_bits(f));
        }
        tokens.insert(tokens.end(), tail.begin(), tail.end());
        return tokens;
    };
    static constexpr std::uint32_t vs_1_1_tail[] = {
        0x00000001, 0xb0010000, 0xa0000007,  // mov a0.x, c7.x
        0x00000001, 0xd00f0000, 0xa0e42003,  // mov oD0, c[a0.x + 3]
        0x00000001, 0xc00f0000, 0x90e40000,  // mov oPos, v0
        0x0000ffff,
    };
    static constexpr std::uint32_t vs_2_0_tail[] = {
        0x0200002e, 0xb0010000, 0xa0000007,              // mova a0.x, c7.x
        0x03000001, 0xd00f0000, 0xa0e42003, 0xb0000000,  // mov oD0, c[a0.x + 3]
        0x02000001, 0xc00f0000, 0x90e40000,              // mov oPos, v0
        0x0000ffff,
    };
    struct Case {
        float c7x;
        Color mov;   // rounded down
        Color mova;  // rounded to the nearest
    };
    static constexpr Case cases[] = {
        {-2.4f, 0xff0000, 0xffff00}, {-1.6f, 0xffff00, 0xffff00}, {-0.4f, 0x00ff00, 0x00ffff},
        {0.4f, 0x00ffff, 0x00ffff},  {1.6f, 0x0000ff, 0xff00ff},  {2.4f, 0xff00ff, 0xff00ff},
    };
    const auto mov = vertex_shader(shader(0xfffe0101, vs_1_1_tail));
    const auto mova = vertex_shader(shader(0xfffe0200, vs_2_0_tail));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c7x);
        const float c7[4] = {c.c7x, 0.0f, 0.0f, 0.0f};
        device().set_vertex_shader_constant_f(7, c7, 1);
        for (const bool rounded : {false, true}) {
            device().set_vertex_shader(rounded ? mova.get() : mov.get());
            clear(0);
            draw_strip(gfx::fvf::xyz, full_quad, 3);
            expect(320, 240, rounded ? c.mova : c.mov, 0);
        }
    }
}

TEST_P(ShaderConformance, SgnGivesTheSignOfEachComponent)
{
    static constexpr std::uint32_t vs_2_0[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000,                          // dcl_position v0
        0x05000051, 0xa00f0000, 0xbf000000, 0x00000000, 0x3f000000, 0x41400000,  // def c0, -0.5, 0, 0.5, 12
        0x05000051, 0xa00f0001, 0x3fc00000, 0x00000000, 0x00000000, 0x00000000,  // def c1, 1.5, 0, 0, 0
        0x02000001, 0xc00f0000, 0x90e40000,                                      // mov oPos, v0
        0x04000022, 0x800f0000, 0xa0e40000, 0x80e40001, 0x80e40002,              // sgn r0, c0, r1, r2
        0x03000002, 0xd00f0000, 0x80e40000, 0xa0e40001,                          // add oD0, r0, c1
        0x0000ffff,
    };
    const auto vs = vertex_shader(vs_2_0);
    device().set_vertex_shader(vs.get());
    clear(0x00ff0000);
    draw_strip(gfx::fvf::xyz, full_quad, 3);
    expect(320, 240, 0x8000ff);
}

TEST_P(ShaderConformance, SincosDrawsTheSineAndCosineCurves)
{
    // vs_2_0 sincos with the two constant registers Direct3D 9 asks for; each shader moves a row
    // of points, two per pixel across the target, to 0.85 times the sine or the cosine of pi x.
    static constexpr std::uint32_t sin_vs[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000,                          // dcl_position v0
        0x05000051, 0xa00f0002, 0x40490fdb, 0x3f800000, 0x00000000, 0x3f59999a,  // def c2, pi, 1, 0, 0.85
        0x03000005, 0x80010001, 0x90000000, 0xa0000002,                          // mul r1.x, v0.x, c2.x
        0x04000025, 0x80020000, 0x80000001, 0xa0e40000, 0xa0e40001,              // sincos r0.y, r1.x, c0, c1
        0x02000001, 0xc00d0000, 0x90e40000,                                      // mov oPos.xzw, v0
        0x03000005, 0xc0020000, 0x80550000, 0xa0ff0002,                          // mul oPos.y, r0.y, c2.w
        0x02000001, 0xd00f0000, 0xa0a60002,                                      // mov oD0, c2.zyzz
        0x0000ffff,
    };
    static constexpr std::uint32_t cos_vs[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000, 0x05000051, 0xa00f0002, 0x40490fdb,
        0x3f800000, 0x00000000, 0x3f59999a, 0x03000005, 0x80010001, 0x90000000, 0xa0000002,  // mul r1.x, v0.x, c2.x
        0x04000025, 0x80010000, 0x80000001, 0xa0e40000, 0xa0e40001,                          // sincos r0.x, r1.x, c0, c1
        0x02000001, 0xc00d0000, 0x90e40000,                                                  // mov oPos.xzw, v0
        0x03000005, 0xc0020000, 0x80000000, 0xa0ff0002,                                      // mul oPos.y, r0.x, c2.w
        0x02000001, 0xd00f0000, 0xa0a90002,                                                  // mov oD0, c2.yzzz
        0x0000ffff,
    };
    // D3DSINCOSCONST1 and D3DSINCOSCONST2.
    static constexpr float sincos_c1[4] = {-1.5500992e-006f, -2.1701389e-005f, 0.0026041667f, 0.00026041668f};
    static constexpr float sincos_c2[4] = {-0.020833334f, -0.12500000f, 1.0f, 0.50000000f};
    std::vector<float> points;
    for (int i = 0; i < 1280; ++i) points.insert(points.end(), {(-640.0f + static_cast<float>(i)) / 640.0f, 0.0f, 0.1f});
    const auto sin_shader = vertex_shader(sin_vs);
    const auto cos_shader = vertex_shader(cos_vs);
    device().set_vertex_shader_constant_f(0, sincos_c1, 1);
    device().set_vertex_shader_constant_f(1, sincos_c2, 1);
    device().set_fvf(gfx::fvf::xyz);
    clear(0x00000000);
    for (const auto& shader : {sin_shader, cos_shader}) {
        device().set_vertex_shader(shader.get());
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::PointList, 1280, points.data(), 3 * sizeof(float)), results::ok);
    }
    // The original draws without checking the curves; these probes sit where they are flat
    // (sine green at its extremes and zero, cosine red at its maximum), away from where they meet.
    static constexpr Probe probes[] = {
        {480, 36, 0x00ff00, 0}, {160, 444, 0x00ff00, 0}, {320, 240, 0x00ff00, 0}, {320, 36, 0xff0000, 0}, {400, 300, 0x000000, 0},
    };
    expect(probes);
}

// ---- ps_3_0 registers ---------------------------------------------------------------------------

// A vs_3_0 that passes the position on, for the ps_3_0 cases.
constexpr std::uint32_t vs_3_0_position[] = {
    0xfffe0300, 0x0200001f, 0x80000000, 0x900f0000,  // dcl_position v0
    0x0200001f, 0x80000000, 0xe00f0000,              // dcl_position o0
    0x02000001, 0xe00f0000, 0x90e40000,              // mov o0, v0
    0x0000ffff,
};

TEST_P(ShaderConformance, VPosHoldsWholePixelCentresCountedFromTheTopLeft)
{
    static constexpr std::uint32_t vpos[] = {
        0xffff0300, 0x0200001f, 0x80000000, 0x90031000,              // dcl vPos.xy
        0x03000002, 0x80030000, 0x90541000, 0xa1fe0000,              // sub r0.xy, vPos.xy, c0.zw
        0x02000001, 0x800f0001, 0xa0e40000,                          // mov r1, c0
        0x02000001, 0x80080002, 0xa0550000,                          // mov r2.a, c0.y
        0x02000001, 0x80010002, 0xa0550000,                          // mov r2.r, c0.y
        0x04000058, 0x80020002, 0x80000000, 0x80000001, 0x80550001,  // cmp r2.g, r0.x, r1.x, r1.y
        0x04000058, 0x80040002, 0x80550000, 0x80000001, 0x80550001,  // cmp r2.b, r0.y, r1.x, r1.y
        0x02000001, 0x800f0800, 0x80e40002,                          // mov oC0, r2
        0x0000ffff,
    };
    static constexpr std::uint32_t fraction[] = {
        0xffff0300, 0x05000051, 0xa00f0000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,  // def c0, 0, 0, 0, 0
        0x0200001f, 0x80000000, 0x90031000,                                                  // dcl vPos.xy
        0x02000001, 0x800f0000, 0xa0e40000,                                                  // mov r0, c0
        0x02000013, 0x80030000, 0x90541000,                                                  // frc r0.xy, vPos.xy
        0x02000001, 0x800f0800, 0x80e40000,                                                  // mov oC0, r0
        0x0000ffff,
    };
    const auto vs = vertex_shader(vs_3_0_position);
    const auto ps = pixel_shader(vpos);
    const auto ps_fraction = pixel_shader(fraction);
    device().set_vertex_shader(vs.get());
    device().set_pixel_shader(ps.get());
    float centre[4] = {1.0f, 0.0f, 320.0f, 240.0f};
    device().set_pixel_shader_constant_f(0, centre, 1);
    clear(0xff0000ff);
    draw_strip(gfx::fvf::xyz, full_quad, 3);
    // Pixel exact: green right of x = 320, blue below y = 240.
    static constexpr Probe probes[] = {
        {319, 239, 0x000000, 0},
        {320, 239, 0x00ff00, 0},
        {319, 240, 0x0000ff, 0},
        {320, 240, 0x00ffff, 0},
    };
    expect(probes);

    // The same on a 32 x 32 render target, split at 16; vPos has no fraction there either.
    std::shared_ptr<gfx::Texture> small;
    ASSERT_EQ(device().create_texture(32, 32, 1, gfx::usage::render_target, gfx::Format::X8R8G8B8, gfx::Pool::Default, small), results::ok);
    const auto surface = small->surface_level(0);
    ASSERT_EQ(device().set_render_target(0, surface.get()), results::ok);
    centre[2] = 16.0f;
    centre[3] = 16.0f;
    device().set_pixel_shader_constant_f(0, centre, 1);
    draw_strip(full_quad, 3);
    gfx::PixelImage image;
    ASSERT_EQ(device().read_pixels(surface.get(), image), results::ok);
    EXPECT_PIXEL_NEAR(image, 14, 14, 0xff000000u, 0);
    EXPECT_PIXEL_NEAR(image, 18, 14, 0xff00ff00u, 0);
    EXPECT_PIXEL_NEAR(image, 14, 18, 0xff0000ffu, 0);
    EXPECT_PIXEL_NEAR(image, 18, 18, 0xff00ffffu, 0);
    device().set_pixel_shader(ps_fraction.get());
    (void)device().clear(gfx::clear::target, 0xff0000ff, 0.0f, 0);
    draw_strip(full_quad, 3);
    ASSERT_EQ(device().read_pixels(surface.get(), image), results::ok);
    EXPECT_PIXEL_NEAR(image, 14, 14, 0xff000000u, 0);
}

TEST_P(ShaderConformance, VFaceIsNegativeForBackFacingTrianglesOnAnyTarget)
{
    static constexpr std::uint32_t vface[] = {
        0xffff0300, 0x05000051, 0xa00f0000, 0x00000000, 0x3f800000, 0x00000000, 0x00000000,  // def c0, 0, 1, 0, 0
        0x05000051, 0xa00f0001, 0x3f800000, 0x00000000, 0x00000000, 0x00000000,              // def c1, 1, 0, 0, 0
        0x0200001f, 0x80000000, 0x900f1001,                                                  // dcl vFace
        0x02000001, 0x800f0001, 0xa0e40001,                                                  // mov r1, c1
        0x04000058, 0x800f0000, 0x90e41001, 0xa0e40000, 0x80e40001,                          // cmp r0, vFace, c0, r1
        0x02000001, 0x800f0800, 0x80e40000,                                                  // mov oC0, r0
        0x0000ffff,
    };
    // Two triangles counter-clockwise on screen (bottom half), two clockwise (top half).
    static constexpr float triangles[] = {
        -1, -1, 0.1f, 1,  -1, 0.1f, -1, 0, 0.1f, 1, -1, 0.1f, 1,  0, 0.1f, -1, 0, 0.1f,
        -1, 0,  0.1f, -1, 1,  0.1f, 1,  0, 0.1f, 1, 0,  0.1f, -1, 1, 0.1f, 1,  1, 0.1f,
    };
    // The right half shows a render-target texture drawn the same way, upside down.
    static constexpr float blit[] = {0, -1, 0.1f, 0, 0, 1, -1, 0.1f, 1, 0, 0, 1, 0.1f, 0, 1, 1, 1, 0.1f, 1, 1};
    const auto vs = vertex_shader(vs_3_0_position);
    const auto ps = pixel_shader(vface);
    std::shared_ptr<gfx::Texture> texture;
    ASSERT_EQ(device().create_texture(128, 128, 1, gfx::usage::render_target, gfx::Format::X8R8G8B8, gfx::Pool::Default, texture),
              results::ok);
    const auto offscreen = texture->surface_level(0);
    std::shared_ptr<gfx::Surface> target;
    ASSERT_EQ(device().get_render_target(0, target), results::ok);
    device().set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device().set_vertex_shader(vs.get());
    device().set_pixel_shader(ps.get());
    device().set_fvf(gfx::fvf::xyz);
    clear(0xff0000ff);
    for (gfx::Surface* surface : {offscreen.get(), target.get()}) {
        ASSERT_EQ(device().set_render_target(0, surface), results::ok);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleList, 4, triangles, 3 * sizeof(float)), results::ok);
    }
    device().set_vertex_shader(nullptr);
    device().set_pixel_shader(nullptr);
    (void)device().set_texture(0, texture.get());
    device().set_texture_stage_state(0, gfx::TextureStageState::ColorOp, static_cast<std::uint32_t>(gfx::TextureOp::SelectArg1));
    device().set_texture_stage_state(0, gfx::TextureStageState::ColorArg1, gfx::ta::texture);
    draw_strip(gfx::fvf::xyz | gfx::fvf::tex1, blit, 5);
    static constexpr Probe probes[] = {{160, 360, 0xff0000, 0}, {160, 120, 0x00ff00, 0}, {480, 360, 0x00ff00, 0}, {480, 120, 0xff0000, 0}};
    expect(probes);
}

TEST_P(ShaderConformance, DsyRunsDownTheTarget)
{
    static constexpr std::uint32_t vs_3_0[] = {
        0xfffe0300, 0x0200001f, 0x80000000, 0x900f0000,  // dcl_position v0
        0x0200001f, 0x8000000a, 0x900f0001,              // dcl_color0 v1
        0x0200001f, 0x80000000, 0xe00f0000,              // dcl_position o0
        0x0200001f, 0x8000000a, 0xe00f0001,              // dcl_color0 o1
        0x02000001, 0xe00f0000, 0x90e40000,              // mov o0, v0
        0x02000001, 0xe00f0001, 0x90e40001,              // mov o1, v1
        0x0000ffff,
    };
    static constexpr std::uint32_t ps_3_0[] = {
        0xffff0300, 0x0200001f, 0x8000000a, 0x900f0000,                          // dcl_color0 v0
        0x05000051, 0xa00f0000, 0x43700000, 0x3f000000, 0x00000000, 0x00000000,  // def c0, 240, 0.5, 0, 0
        0x0200005c, 0x800f0000, 0x90e40000,                                      // dsy r0, v0
        0x03000005, 0x800f0000, 0x80e40000, 0xa0000000,                          // mul r0, r0, c0.x
        0x03000002, 0x800f0800, 0x80e40000, 0xa0550000,                          // add oC0, r0, c0.y
        0x0000ffff,
    };
    struct Vertex {
        float x, y, z;
        Color colour;
    };
    // Green along the top, red along the bottom: per pixel down, red rises and green falls by 1/480.
    static constexpr Vertex quad[] = {
        {-1, -1, 0.1f, 0x00ff0000}, {-1, 1, 0.1f, 0x0000ff00}, {1, -1, 0.1f, 0x00ff0000}, {1, 1, 0.1f, 0x0000ff00}};
    const auto vs = vertex_shader(vs_3_0);
    const auto ps = pixel_shader(ps_3_0);
    device().set_vertex_shader(vs.get());
    device().set_pixel_shader(ps.get());
    device().set_fvf(gfx::fvf::xyz | gfx::fvf::diffuse);
    clear(0xff000000);
    ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)), results::ok);
    expect(360, 240, 0xff007f);
}

INSTANTIATE_TEST_SUITE_P(Targets, ShaderConformance, gfx_test::all_targets(), gfx_test::target_name);

// ---- creation (shader.c) ---------------------------------------------------------------------------

class ShaderCreation : public test_support::HeadlessDeviceTest {};

TEST_F(ShaderCreation, ShadersOfTheirOwnKindAreTakenAndBound)
{
    static constexpr std::uint32_t simple_vs[] = {
        0xfffe0101, 0x0000001f, 0x80000000, 0x900f0000,  // vs_1_1; dcl_position0 v0
        0x00000009, 0xc0010000, 0x90e40000, 0xa0e40000,  // dp4 oPos.x, v0, c0
        0x00000009, 0xc0020000, 0x90e40000, 0xa0e40001,  // dp4 oPos.y, v0, c1
        0x00000009, 0xc0040000, 0x90e40000, 0xa0e40002,  // dp4 oPos.z, v0, c2
        0x00000009, 0xc0080000, 0x90e40000, 0xa0e40003,  // dp4 oPos.w, v0, c3
        0x0000ffff,
    };
    static constexpr std::uint32_t simple_ps[] = {
        0xffff0101, 0x00000051, 0xa00f0001, 0x3f800000, 0x00000000, 0x00000000, 0x00000000,  // ps_1_1; def c1, 1, 0, 0, 0
        0x00000042, 0xb00f0000,                                                              // tex t0
        0x00000008, 0x800f0000, 0xa0e40001, 0xa0e40000,                                      // dp3 r0, c1, c0
        0x00000005, 0x800f0000, 0x90e40000, 0x80e40000,                                      // mul r0, v0, r0
        0x00000005, 0x800f0000, 0xb0e40000, 0x80e40000,                                      // mul r0, t0, r0
        0x0000ffff,
    };
    // A Direct3D 10 pixel shader (a DXBC container), which is no Direct3D 9 bytecode at all.
    static constexpr std::uint32_t ps_4_0[] = {
        0x43425844, 0x4da9446f, 0xfbe1f259, 0x3fdb3009, 0x517521fa, 0x00000001, 0x000001ac, 0x00000005, 0x00000034, 0x0000008c, 0x000000bc,
        0x000000f0, 0x00000130, 0x46454452, 0x00000050, 0x00000000, 0x00000000, 0x00000000, 0x0000001c, 0xffff0400, 0x00000100, 0x0000001c,
        0x7263694d, 0x666f736f, 0x52282074, 0x4c482029, 0x53204c53, 0x65646168, 0x6f432072, 0x6c69706d, 0x39207265, 0x2e39322e, 0x2e323539,
        0x31313133, 0xababab00, 0x4e475349, 0x00000028, 0x00000001, 0x00000008, 0x00000020, 0x00000000, 0x00000000, 0x00000003, 0x00000000,
        0x00000f0f, 0x4f4c4f43, 0xabab0052, 0x4e47534f, 0x0000002c, 0x00000001, 0x00000008, 0x00000020, 0x00000000, 0x00000000, 0x00000003,
        0x00000000, 0x0000000f, 0x545f5653, 0x45475241, 0xabab0054, 0x52444853, 0x00000038, 0x00000040, 0x0000000e, 0x03001062, 0x001010f2,
        0x00000000, 0x03000065, 0x001020f2, 0x00000000, 0x05000036, 0x001020f2, 0x00000000, 0x00101e46, 0x00000000, 0x0100003e, 0x54415453,
        0x00000074, 0x00000002, 0x00000000, 0x00000000, 0x00000002, 0x00000000, 0x00000000, 0x00000000, 0x00000001, 0x00000000, 0x00000000,
        0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000001, 0x00000000,
        0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    };
    std::shared_ptr<gfx::VertexShader> vs;
    std::shared_ptr<gfx::PixelShader> ps;
    ASSERT_EQ(device().create_vertex_shader(simple_vs, vs), results::ok);
    ASSERT_EQ(device().create_pixel_shader(simple_ps, ps), results::ok);
    device().set_vertex_shader(vs.get());
    device().set_pixel_shader(ps.get());
    EXPECT_EQ(device().vertex_shader(), vs.get());
    EXPECT_EQ(device().pixel_shader(), ps.get());

    std::shared_ptr<gfx::VertexShader> wrong_vs;
    std::shared_ptr<gfx::PixelShader> wrong_ps;
    EXPECT_EQ(device().create_vertex_shader(simple_ps, wrong_vs), results::invalid_call);
    EXPECT_EQ(device().create_pixel_shader(simple_vs, wrong_ps), results::invalid_call);
    EXPECT_EQ(device().create_pixel_shader(ps_4_0, wrong_ps), results::invalid_call);
    EXPECT_EQ(wrong_vs, nullptr);
    EXPECT_EQ(wrong_ps, nullptr);
}

// Direct3D 9 refuses a constant range that runs past the register file (the last register, one
// past it, four from the last, -1); the device's setters have no result and write nothing for
// such a range, so the last register keeps what was set there.
TEST_F(ShaderCreation, ConstantRangesPastTheRegisterFileWriteNothing)
{
    static constexpr std::uint32_t vs_2_0[] = {
        0xfffe0200, 0x0200001f, 0x80000000, 0x900f0000,  // dcl_position v0
        0x02000001, 0xc00f0000, 0x90e40000,              // mov oPos, v0
        0x02000001, 0xd00f0000, 0xa0e400ff,              // mov oD0, c255
        0x0000ffff,
    };
    static constexpr std::uint32_t ps_3_0[] = {
        0xffff0300, 0x02000001, 0x800f0800, 0xa0e400df,  // mov oC0, c223
        0x0000ffff,
    };
    static constexpr float green[4] = {0, 1, 0, 1};
    static constexpr float red[16] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    std::shared_ptr<gfx::VertexShader> vs;
    std::shared_ptr<gfx::PixelShader> ps;
    ASSERT_EQ(device().create_vertex_shader(vs_2_0, vs), results::ok);
    ASSERT_EQ(device().create_pixel_shader(ps_3_0, ps), results::ok);
    device().set_render_state(gfx::RenderState::Lighting, 0);
    device().set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device().set_fvf(gfx::fvf::xyz);
    const auto draw = [&] {
        (void)device().clear(gfx::clear::target, 0xff0000ffu, 1.0f, 0);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, full_quad, 3 * sizeof(float)), results::ok);
    };
    device().set_vertex_shader(vs.get());
    device().set_vertex_shader_constant_f(255, green, 1);
    for (const std::uint32_t start : {256u, 257u, 255u, 0xffffffffu})
        device().set_vertex_shader_constant_f(start, red, start == 255 ? 4 : 1);
    draw();
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xff00ff00u, 1);

    device().set_vertex_shader(nullptr);
    device().set_pixel_shader(ps.get());
    device().set_pixel_shader_constant_f(223, green, 1);
    for (const std::uint32_t start : {224u, 225u, 223u, 0xffffffffu})
        device().set_pixel_shader_constant_f(start, red, start == 223 ? 4 : 1);
    draw();
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xff00ff00u, 1);
}

}  // namespace
