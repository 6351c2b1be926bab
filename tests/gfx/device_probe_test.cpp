// Device paths the other probes leave out: the stencil test, two devices used in turn, and a
// user program with its own vertex stage.
#include "draw_helpers.h"
#include "gfx/device.h"
#include "core/math.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

namespace {

using namespace gfx_test;
using gfx::RenderState;
using gfx::TextureOp;
using gfx::TextureStageState;
namespace results = platform::results;

void colour_from_vertices(gfx::Device& device)
{
    device.set_render_state(RenderState::Lighting, 0);
    set_stage(device, 0, TextureStageState::ColorOp, op(TextureOp::SelectArg2));
    set_stage(device, 0, TextureStageState::AlphaOp, op(TextureOp::SelectArg2));
}

class StencilProbe : public test_support::HeadlessDeviceTest {
protected:
    bool wants_depth() const override { return true; }  // D24S8
};

TEST_F(StencilProbe, MaskDrawnIntoStencilLimitsTheNextDraw)
{
    colour_from_vertices(device());
    ASSERT_EQ(device().clear(gfx::clear::target | gfx::clear::zbuffer | gfx::clear::stencil, 0xFF000000u, 1.0f, 0), results::ok);
    // Write 1 into the stencil of the left half, leaving the colour alone.
    device().set_render_state(RenderState::StencilEnable, 1);
    device().set_render_state(RenderState::StencilFunc, static_cast<std::uint32_t>(gfx::Cmp::Always));
    device().set_render_state(RenderState::StencilRef, 1);
    device().set_render_state(RenderState::StencilPass, 3);  // replace
    device().set_render_state(RenderState::ColorWriteEnable, 0);
    draw_screen_quad(device(), screen_quad(0, 0, width / 2, height, 0xFFFFFFFFu));
    // Red where the stencil equals 1.
    device().set_render_state(RenderState::ColorWriteEnable, 0xF);
    device().set_render_state(RenderState::StencilFunc, static_cast<std::uint32_t>(gfx::Cmp::Equal));
    device().set_render_state(RenderState::StencilPass, 1);  // keep
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFF0000u));
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, 4, 4, 0xFFFF0000u, 0);
    EXPECT_PIXEL_NEAR(image, width / 2 - 1, height - 1, 0xFFFF0000u, 0);
    EXPECT_PIXEL_NEAR(image, width / 2, 4, 0xFF000000u, 0);

    // Clearing the stencil to 1 opens the whole target.
    ASSERT_EQ(device().clear(gfx::clear::stencil, 0, 1.0f, 1), results::ok);
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFF00FF00u));
    EXPECT_PIXEL_NEAR(frame(), width - 1, 4, 0xFF00FF00u, 0);
}

TEST(TwoDevices, EachDrawsIntoItsOwnContextAndFreesItsOwnObjects)
{
    const auto first = test_support::make_headless_device(8, 8);
    const auto second = test_support::make_headless_device(8, 8);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    colour_from_vertices(*first);
    colour_from_vertices(*second);
    // Each device's first texture: both contexts are likely to give it the same GL name.
    auto first_texture = argb_texture(*first, 1, 1, {0xFF0000FFu});
    const auto second_texture = argb_texture(*second, 1, 1, {0xFF00FF00u});
    set_stage(*second, 0, TextureStageState::ColorOp, op(TextureOp::SelectArg1));
    (void)second->set_texture(0, second_texture.get());

    (void)first->clear(gfx::clear::target, 0xFF101010u, 1.0f, 0);
    (void)second->clear(gfx::clear::target, 0xFF202020u, 1.0f, 0);
    draw_screen_quad(*first, screen_quad(0, 0, 4, 8, 0xFFFF0000u));
    draw_screen_quad(*second, screen_quad(4, 0, 8, 8, 0xFFFFFFFFu));
    // Destroying the first device's texture while the second's context is current must not
    // delete the second device's texture of the same name.
    first_texture.reset();
    draw_screen_quad(*second, screen_quad(0, 0, 4, 8, 0xFFFFFFFFu));

    gfx::PixelImage a;
    gfx::PixelImage b;
    ASSERT_EQ(first->read_pixels(nullptr, a), results::ok);
    ASSERT_EQ(second->read_pixels(nullptr, b), results::ok);
    EXPECT_PIXEL_NEAR(a, 1, 1, 0xFFFF0000u, 0);
    EXPECT_PIXEL_NEAR(a, 6, 1, 0xFF101010u, 0);
    EXPECT_PIXEL_NEAR(b, 1, 1, 0xFF00FF00u, 0);
    EXPECT_PIXEL_NEAR(b, 6, 1, 0xFF00FF00u, 0);
    EXPECT_EQ(first->present(), results::ok);
    EXPECT_EQ(second->present(), results::ok);
}

TEST(TwoDevices, ResourcesBindOnlyToTheDeviceThatMadeThem)
{
    const auto first = test_support::make_headless_device(4, 4);
    const auto second = test_support::make_headless_device(4, 4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Bound elsewhere, the first device's objects would dangle there once destroyed: the first
    // device alone unbinds them.
    const auto texture = argb_texture(*first, 1, 1, {0xFFFFFFFFu});
    std::shared_ptr<gfx::VertexBuffer> vertices;
    ASSERT_EQ(first->create_vertex_buffer(64, 0, gfx::fvf::pt, gfx::Pool::Managed, vertices), results::ok);
    std::shared_ptr<gfx::Surface> target;
    ASSERT_EQ(first->create_render_target(4, 4, gfx::Format::A8R8G8B8, target), results::ok);
    EXPECT_EQ(second->set_texture(0, texture.get()), results::invalid_call);
    EXPECT_EQ(second->set_stream_source(0, vertices.get(), 0, sizeof(PosTex)), results::invalid_call);
    EXPECT_EQ(second->set_render_target(0, target.get()), results::invalid_call);
    EXPECT_EQ(second->texture(0), nullptr);
    gfx::PixelImage image;
    EXPECT_EQ(second->read_pixels(target.get(), image), results::invalid_call);
    EXPECT_EQ(first->set_texture(0, texture.get()), results::ok);
    EXPECT_EQ(first->set_render_target(0, target.get()), results::ok);
}

using ProgramState = test_support::HeadlessDeviceTest;

TEST_F(ProgramState, CreatingAProgramBetweenDrawsLeavesTheDrawProgramInPlace)
{
    colour_from_vertices(device());
    (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFFFF0000u));
    // Linking a program (here a green one) must not leave it bound for the next fixed-function draw.
    std::shared_ptr<gfx::ShaderProgram> green;
    ASSERT_EQ(device().create_shader_program({}, "void main() { vl_frag_color = vec4(0.0, 1.0, 0.0, 1.0); }\n", green), results::ok);
    draw_screen_quad(device(), screen_quad(0, 0, width, height, 0xFF0000FFu));
    EXPECT_PIXEL_NEAR(frame(), 4, 4, 0xFF0000FFu, 0);
}

using UserVertexProgram = test_support::HeadlessDeviceTest;

TEST_F(UserVertexProgram, OwnVertexStageTakesTheDeviceTransformsAndItsUniforms)
{
    std::shared_ptr<gfx::ShaderProgram> program;
    std::string log;
    ASSERT_EQ(device().create_shader_program(
                  "uniform vec4 colour;\n"
                  "void main() { gl_Position = vl_world_view_proj * vec4(vl_position.xyz, 1.0); vl_color0 = colour; }\n",
                  "void main() { vl_frag_color = vl_color0; }\n", program, &log),
              results::ok)
        << log;
    const int colour = program->uniform("colour");
    ASSERT_GE(colour, 0);
    const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    program->set_floats(colour, blue, 4);
    (void)device().clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
    device().set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    // The right half of clip space, moved there by the world transform.
    device().set_transform(gfx::TransformType::World, core::matrix_translation(0.5f, 0.0f, 0.0f));
    const PosTex quad[4] = {{-0.5f, 1, 0.5f, 0, 0}, {0.5f, 1, 0.5f, 0, 0}, {-0.5f, -1, 0.5f, 0, 0}, {0.5f, -1, 0.5f, 0, 0}};
    device().set_fvf(gfx::fvf::pt);
    (void)device().set_shader_program(program.get());
    ASSERT_EQ(device().draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad, sizeof(PosTex)), results::ok);
    const gfx::PixelImage image = frame();
    EXPECT_PIXEL_NEAR(image, width - 4, height / 2, 0xFF0000FFu, 0);
    EXPECT_PIXEL_NEAR(image, 4, height / 2, 0xFF000000u, 0);
}

}  // namespace
