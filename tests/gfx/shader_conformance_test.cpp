// Ported from Wine's Direct3D 9 conformance tests (dlls/d3d9/tests/visual.c;
// LGPL-2.1-or-later, test data only): the shader cases' bytecode, geometry, constants and the
// colours Direct3D 9 draws, checked on each kind of target the device has. Targets are 640 x
// 480 like the originals, so the probes are theirs; colours compare within one step, alpha
// left out as the originals leave it out.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "gfx/device.h"
#include "support/headless_device.h"
#include "target_fixture.h"

namespace {

using gfx::Color;
using gfx::RenderState;
using gfx_test::Target;
namespace results = platform::results;

constexpr int tolerance = 1;

struct Probe {
    std::uint32_t x, y;
    Color colour;  // 0x00RRGGBB
};

class ShaderConformance : public gfx_test::TargetTest {
protected:
    ShaderConformance() : TargetTest(640, 480) {}

    std::shared_ptr<gfx::VertexShader> vertex_shader(std::span<const std::uint32_t> tokens)
    {
        std::shared_ptr<gfx::VertexShader> shader;
        std::string diagnostic;
        EXPECT_EQ(device().create_vertex_shader(tokens, shader, &diagnostic), results::ok) << diagnostic;
        return shader;
    }
    std::shared_ptr<gfx::PixelShader> pixel_shader(std::span<const std::uint32_t> tokens)
    {
        std::shared_ptr<gfx::PixelShader> shader;
        std::string diagnostic;
        EXPECT_EQ(device().create_pixel_shader(tokens, shader, &diagnostic), results::ok) << diagnostic;
        return shader;
    }
    // A strip of `count` vertices of `floats` floats each.
    void draw_strip(std::uint32_t fvf, std::span<const float> vertices, std::uint32_t floats)
    {
        device().set_fvf(fvf);
        const auto count = static_cast<std::uint32_t>(vertices.size() / floats);
        ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, count - 2, vertices.data(),
                                             floats * sizeof(float)),
                  results::ok);
    }
    void clear(Color colour) { (void)device().clear(gfx::clear::target | gfx::clear::zbuffer, colour, 1.0f, 0); }
    void expect(std::span<const Probe> probes)
    {
        const gfx::PixelImage image = frame();
        for (const Probe& p : probes) {
            EXPECT_PIXEL_NEAR(image, p.x, p.y, 0xFF000000u | p.colour, tolerance);
        }
    }
    // Probes of an image with its alpha set, for probing.
};

// ---- texkill -----------------------------------------------------------------------------------

TEST_P(ShaderConformance, TexkillDiscardsPixelsWithNegativeCoordinates)
{
    static constexpr float quad[] = {
        // x, y, z, then coordinates: bottom, top, right, left
        -1.0f, -1.0f, 1.0f, -0.1f, 0.9f,  0.9f,  -0.1f,
        -1.0f, 1.0f,  1.0f, -0.1f, 0.9f,  -0.1f, 0.9f,
        1.0f,  -1.0f, 0.0f, 0.9f,  -0.1f, 0.9f,  -0.1f,
        1.0f,  1.0f,  0.0f, 0.9f,  -0.1f, -0.1f, 0.9f,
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
        {63, 46, 0x00ff00},   {66, 46, 0x00ff00},   {63, 49, 0x00ff00},   {66, 49, 0xff0000},
        {578, 46, 0x00ff00},  {575, 46, 0x00ff00},  {578, 49, 0x00ff00},  {575, 49, 0xff0000},
        {63, 430, 0x00ff00},  {63, 433, 0x00ff00},  {66, 433, 0xff0000},  {66, 430, 0xff0000},
        {578, 430, 0x00ff00}, {578, 433, 0x00ff00}, {575, 433, 0xff0000}, {575, 430, 0xff0000},
    };
    static constexpr Probe probes_2_0[] = {
        {63, 46, 0xffff00},   {66, 46, 0xffff00},   {63, 49, 0xffff00},   {66, 49, 0x0000ff},
        {578, 46, 0xffff00},  {575, 46, 0xffff00},  {578, 49, 0xffff00},  {575, 49, 0x0000ff},
        {63, 430, 0xffff00},  {63, 433, 0xffff00},  {66, 433, 0xffff00},  {66, 430, 0x0000ff},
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

INSTANTIATE_TEST_SUITE_P(Targets, ShaderConformance,
                         testing::Values(Target::BackBuffer, Target::RenderTexture, Target::Window),
                         gfx_test::target_name);

}  // namespace
