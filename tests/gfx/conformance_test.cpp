// Fixed-function behaviour against Direct3D 9's own pictures: the geometry, states and expected
// colours of public Direct3D 9 conformance cases (filling convention, alpha test with a stage
// that has no texture, stencil reference and two-sided stencil, the temporary register),
// drawn on each kind of target the device has: the headless back buffer, a render-target
// texture and a window's own framebuffer. Colours compare within one step per channel.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "draw_helpers.h"
#include "target_fixture.h"
#include "gfx/device.h"
#include "support/headless_device.h"

namespace {

using namespace gfx_test;
using gfx::Color;
using gfx::RenderState;
using gfx::TextureOp;
using gfx::TextureStageState;
namespace results = platform::results;

constexpr std::uint32_t size = 32;  // pixels, square targets
constexpr int tolerance = 1;

class Conformance : public TargetTest {};

// ---- filling convention ----------------------------------------------------------------------

struct PosColor {  // 0x042
    float x, y, z;
    Color color;
};
struct RhwColor {  // 0x044
    float x, y, z, rhw;
    Color color;
};

constexpr Color left_colour = 0xFFFF0000u;
constexpr Color top_colour = 0xFF00FF00u;
constexpr Color right_colour = 0xFF000000u;
constexpr Color bottom_colour = 0xFFFFFF00u;
constexpr Color clear_colour = 0xFF0000FFu;

// Four triangles meeting in one point, in pixels of an 8 x 8 viewport: left, top, right and
// bottom of a 2 x 4 pixel box, their edges on whole pixel centres.
constexpr float edge_tris[12][2] = {
    {2, 5}, {2, 1}, {3, 3},  // left
    {3, 3}, {2, 1}, {4, 1},  // top
    {4, 5}, {3, 3}, {4, 1},  // right
    {2, 5}, {3, 3}, {4, 5},  // bottom
};
constexpr Color tri_colours[4] = {left_colour, top_colour, right_colour, bottom_colour};

struct FillCase {
    const char* name;
    bool pretransformed;
    float dx, dy;             // pixels added to every vertex
    const char* expected[8];  // L, T, R, B: that triangle's colour; blank: the clear colour
};

// 1/128 pixel is the nudge of the public cases (1/512 in clip space over 8 pixels).
constexpr float nudge = 1.0f / 128.0f;

const FillCase fill_cases[] = {
    {"centres", false, -0.5f, 0.5f, {"        ", "        ", "  TT    ", "  LR    ", "  LR    ", "  BB    ", "        ", "        "}},
    {"edges", false, 0, 0, {"        ", "  TT    ", "  LT    ", "  LR    ", "  LB    ", "        ", "        ", "        "}},
    {"nudged right", false, nudge, 0, {"        ", "   TT   ", "   TR   ", "   LR   ", "   BR   ", "        ", "        ", "        "}},
    {"nudged left", false, -nudge, 0, {"        ", "  TT    ", "  LT    ", "  LR    ", "  LB    ", "        ", "        ", "        "}},
    {"nudged up", false, 0, -nudge, {"        ", "  LT    ", "  LT    ", "  LB    ", "  LB    ", "        ", "        ", "        "}},
    {"nudged down", false, 0, nudge, {"        ", "        ", "  LT    ", "  LT    ", "  LB    ", "  LB    ", "        ", "        "}},
    {"pretransformed centres",
     true,
     -0.5f,
     0.5f,
     {"        ", "        ", "  TT    ", "  LR    ", "  LR    ", "  BB    ", "        ", "        "}},
    {"pretransformed edges", true, 0, 0, {"        ", "  TT    ", "  LT    ", "  LR    ", "  LB    ", "        ", "        ", "        "}},
};

Color expected_colour(char c)
{
    switch (c) {
    case 'L': return left_colour;
    case 'T': return top_colour;
    case 'R': return right_colour;
    case 'B': return bottom_colour;
    default: return clear_colour;
    }
}

TEST_P(Conformance, FillingConventionIsTopLeftAtPixelCentres)
{
    const gfx::Viewport vp{0, 0, 8, 8, 0.0f, 1.0f};
    device().set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    for (const FillCase& c : fill_cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(device().set_viewport({0, 0, size, size, 0.0f, 1.0f}), results::ok);
        (void)device().clear(gfx::clear::target, clear_colour, 1.0f, 0);
        ASSERT_EQ(device().set_viewport(vp), results::ok);
        if (c.pretransformed) {
            std::array<RhwColor, 12> v{};
            for (int i = 0; i < 12; ++i) v[i] = {edge_tris[i][0] + c.dx, edge_tris[i][1] + c.dy, 0.0f, 1.0f, tri_colours[i / 3]};
            device().set_fvf(gfx::fvf::xyzrhw | gfx::fvf::diffuse);
            ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleList, 4, v.data(), sizeof(RhwColor)), results::ok);
        } else {
            // Identity transforms: clip space is the viewport, x = px / 4 - 1, y = 1 - py / 4.
            std::array<PosColor, 12> v{};
            for (int i = 0; i < 12; ++i) {
                v[i] = {(edge_tris[i][0] + c.dx) / 4.0f - 1.0f, 1.0f - (edge_tris[i][1] + c.dy) / 4.0f, 0.0f, tri_colours[i / 3]};
            }
            device().set_fvf(gfx::fvf::xyz | gfx::fvf::diffuse);
            ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleList, 4, v.data(), sizeof(PosColor)), results::ok);
        }
        const gfx::PixelImage image = frame();
        for (std::uint32_t y = 0; y < 8; ++y) {
            for (std::uint32_t x = 0; x < 8; ++x) EXPECT_PIXEL_NEAR(image, x, y, expected_colour(c.expected[y][x]), tolerance);
        }
    }
}

// ---- alpha test with a stage that has no texture -----------------------------------------------

TEST_P(Conformance, AlphaTestSeesTheDiffuseAlphaThroughAStageWithoutTexture)
{
    // Default stage 0 (colour texture x diffuse, alpha from the texture) and no texture: the
    // stage passes the diffuse colour and alpha on.
    const std::uint32_t vertex_alpha = 0x90;
    const Color quad = (vertex_alpha << 24) | 0x00FF0000u;
    struct Case {
        gfx::Cmp func;
        bool less, equal, greater;  // passes when alpha < ref, alpha == ref, alpha > ref
    } cases[] = {
        {gfx::Cmp::Never, false, false, false},      {gfx::Cmp::Less, true, false, false},    {gfx::Cmp::Equal, false, true, false},
        {gfx::Cmp::LessEqual, true, true, false},    {gfx::Cmp::Greater, false, false, true}, {gfx::Cmp::NotEqual, true, false, true},
        {gfx::Cmp::GreaterEqual, false, true, true}, {gfx::Cmp::Always, true, true, true},
    };
    device().set_render_state(RenderState::AlphaTestEnable, 1);
    for (const Case& c : cases) {
        for (const std::uint32_t ref : {vertex_alpha + 1, vertex_alpha, vertex_alpha - 1}) {
            SCOPED_TRACE(testing::Message() << "func " << static_cast<int>(c.func) << " ref " << ref);
            (void)device().clear(gfx::clear::target, clear_colour, 1.0f, 0);
            device().set_render_state(RenderState::AlphaFunc, static_cast<std::uint32_t>(c.func));
            device().set_render_state(RenderState::AlphaRef, ref);
            draw_screen_quad(device(), screen_quad(0, 0, size, size, quad));
            const bool passes = ref > vertex_alpha ? c.less : ref == vertex_alpha ? c.equal : c.greater;
            // Colour only: the window's X8R8G8B8 back buffer keeps no alpha.
            gfx::PixelImage image = frame();
            for (Color& pixel : image.pixels) pixel |= 0xFF000000u;
            EXPECT_PIXEL_NEAR(image, 16, 16, passes ? (0xFF000000u | quad) : clear_colour, tolerance);
        }
    }
}

// ---- stencil -----------------------------------------------------------------------------------

void stencil_state(gfx::Device& device, gfx::Cmp func, std::uint32_t ref, gfx::StencilOp pass)
{
    device.set_render_state(RenderState::StencilEnable, 1);
    device.set_render_state(RenderState::StencilFunc, static_cast<std::uint32_t>(func));
    device.set_render_state(RenderState::StencilRef, ref);
    device.set_render_state(RenderState::StencilPass, static_cast<std::uint32_t>(pass));
}

TEST_P(Conformance, StencilReferenceUsesItsLowEightBits)
{
    for (const std::uint32_t i : {0x01u, 0x7Fu, 0xFEu}) {
        SCOPED_TRACE(i);
        (void)device().clear(gfx::clear::target | gfx::clear::stencil, clear_colour, 1.0f, i);
        stencil_state(device(), gfx::Cmp::Equal, 0xFF00u | i, gfx::StencilOp::Keep);
        draw_screen_quad(device(), screen_quad(0, 0, size, size, 0xFF00FF00u));
        EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFF00FF00u, tolerance);
    }
}

TEST_P(Conformance, TwoSidedStencilGivesCounterClockwiseTrianglesTheirOwnOperations)
{
    device().set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    (void)device().clear(gfx::clear::target | gfx::clear::stencil, clear_colour, 1.0f, 1);
    stencil_state(device(), gfx::Cmp::Always, 5, gfx::StencilOp::Replace);
    device().set_render_state(RenderState::TwoSidedStencilMode, 1);
    device().set_render_state(RenderState::CcwStencilFunc, static_cast<std::uint32_t>(gfx::Cmp::Always));
    device().set_render_state(RenderState::CcwStencilPass, static_cast<std::uint32_t>(gfx::StencilOp::Incr));
    // Left half clockwise on screen (the strip's first triangle runs top-left, top-right,
    // bottom-left), right half counter-clockwise (the same strip mirrored).
    const auto cw = screen_quad(0, 0, 16, size, 0xFF808080u);
    auto ccw = screen_quad(16, 0, 32, size, 0xFF808080u);
    std::swap(ccw[0], ccw[1]);
    std::swap(ccw[2], ccw[3]);
    draw_screen_quad(device(), cw);
    draw_screen_quad(device(), ccw);
    // Show where the stencil holds 5 (clockwise: replace) and 2 (counter-clockwise: 1 + 1).
    device().set_render_state(RenderState::TwoSidedStencilMode, 0);
    stencil_state(device(), gfx::Cmp::Equal, 5, gfx::StencilOp::Keep);
    draw_screen_quad(device(), screen_quad(0, 0, size, size, 0xFFFF0000u));
    stencil_state(device(), gfx::Cmp::Equal, 2, gfx::StencilOp::Keep);
    draw_screen_quad(device(), screen_quad(0, 0, size, size, 0xFF00FF00u));
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, 8, 16, 0xFFFF0000u, tolerance);
    EXPECT_PIXEL_NEAR(image, 24, 16, 0xFF00FF00u, tolerance);
}

// ---- temporary register ------------------------------------------------------------------------

TEST_P(Conformance, ResultArgTempKeepsCurrentAndFeedsALaterStage)
{
    // Stage 0 writes the texture factor into temp and leaves current (the diffuse colour) as it
    // was; stage 1 takes current, stage 2 adds temp.
    device().set_render_state(RenderState::TextureFactor, 0xFF00FF00u);
    set_stage(device(), 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    set_stage(device(), 0, TextureStageState::ColorArg1, gfx::ta::tfactor);
    set_stage(device(), 0, TextureStageState::AlphaOp, op(TextureOp::SelectArg1));
    set_stage(device(), 0, TextureStageState::AlphaArg1, gfx::ta::tfactor);
    set_stage(device(), 0, TextureStageState::ResultArg, gfx::ta::temp);
    set_stage(device(), 1, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    set_stage(device(), 1, TextureStageState::ColorArg1, gfx::ta::current);
    set_stage(device(), 1, TextureStageState::AlphaOp, op(TextureOp::SelectArg1));
    set_stage(device(), 1, TextureStageState::AlphaArg1, gfx::ta::current);
    (void)device().clear(gfx::clear::target, clear_colour, 1.0f, 0);
    draw_screen_quad(device(), screen_quad(0, 0, size, size, 0xFFFF0000u));
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFFFF0000u, tolerance);

    set_stage(device(), 2, TextureStageState::ColorOp, op(TextureOp::Add));
    set_stage(device(), 2, TextureStageState::ColorArg1, gfx::ta::current);
    set_stage(device(), 2, TextureStageState::ColorArg2, gfx::ta::temp);
    set_stage(device(), 2, TextureStageState::AlphaOp, op(TextureOp::SelectArg1));
    set_stage(device(), 2, TextureStageState::AlphaArg1, gfx::ta::current);
    draw_screen_quad(device(), screen_quad(0, 0, size, size, 0xFFFF0000u));
    EXPECT_PIXEL_NEAR(frame(), 16, 16, 0xFFFFFF00u, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Targets, Conformance, testing::Values(Target::BackBuffer, Target::RenderTexture, Target::Window), target_name);

}  // namespace
