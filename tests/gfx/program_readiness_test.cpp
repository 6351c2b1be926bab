// Programs made ahead of need and let go of after it: each kind of program (generated fixed
// function, a shader program, a translated shader) not drawn with for a while goes, and draws
// as before when it is made again, its constants and uniforms included; a rehearsed draw makes
// what the real one needs while touching one pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "draw_helpers.h"
#include "gfx/device.h"
#include "support/headless_device.h"

namespace {

using gfx::Color;
using gfx::RenderState;
using gfx::TextureOp;
using gfx::TextureStageState;
namespace results = platform::results;

// ps_2_0: oC0 = c0.
constexpr std::uint32_t constant_ps[] = {0xffff0200, 0x02000001, 0x800f0800, 0xa0e40000, 0x0000ffff};

class ProgramReadiness : public test_support::HeadlessDeviceTest {
protected:
    // A quad over the whole target in its vertices' colour, through fixed function.
    void draw_plain(Color colour)
    {
        device().set_pixel_shader(nullptr);
        (void)device().set_shader_program(nullptr);
        device().set_texture_stage_state(0, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::SelectArg2));
        gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, width, height, colour));
    }
};

// Fixed function giving green whatever the vertices' colour: stage 0 selects the texture factor.
void select_green_texture_factor(gfx::Device& device)
{
    device.set_render_state(RenderState::TextureFactor, 0xFF00FF00u);
    device.set_texture_stage_state(0, TextureStageState::ColorOp, static_cast<std::uint32_t>(TextureOp::SelectArg1));
    device.set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::tfactor);
}

struct Kind {
    const char* name;
    // Makes what the kind draws with (once: it is the same program that goes and comes back),
    // with its values giving green.
    std::function<std::shared_ptr<void>(gfx::Device&)> make;
    // Sets the device up to draw through it.
    std::function<void(gfx::Device&, void*)> bind;
};

TEST_F(ProgramReadiness, AProgramNotDrawnWithGoesAndDrawsTheSameWhenMadeAgain)
{
    static constexpr float green[4] = {0, 1, 0, 1};
    const Kind kinds[] = {
        {"fixed function: the texture factor", [](gfx::Device&) { return std::shared_ptr<void>(); },
         [](gfx::Device& d, void*) { select_green_texture_factor(d); }},
        {"a shader program with a uniform",
         [](gfx::Device& d) {
             std::shared_ptr<gfx::ShaderProgram> program;
             EXPECT_EQ(d.create_shader_program({}, "uniform vec4 tint;\nvoid main() { vl_frag_color = tint; }\n", program), results::ok);
             if (program) program->set_floats(program->uniform("tint"), green, 4);
             return std::shared_ptr<void>(program);
         },
         [](gfx::Device& d, void* program) { (void)d.set_shader_program(static_cast<gfx::ShaderProgram*>(program)); }},
        {"a translated pixel shader with a constant",
         [](gfx::Device& d) {
             std::shared_ptr<gfx::PixelShader> shader;
             EXPECT_EQ(d.create_pixel_shader(constant_ps, shader), results::ok);
             d.set_pixel_shader_constant_f(0, green, 1);
             return std::shared_ptr<void>(shader);
         },
         [](gfx::Device& d, void* shader) { d.set_pixel_shader(static_cast<gfx::PixelShader*>(shader)); }},
    };
    device().set_render_state(RenderState::Lighting, 0);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::shared_ptr<void> made = kind.make(device());
        kind.bind(device(), made.get());
        gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, width, height, 0xFFFF0000u));
        EXPECT_PIXEL_NEAR(frame(), 4, 4, 0xFF00FF00u, 1);

        // Only the plain program is drawn with from here on: everything else goes.
        const std::uint64_t mark = device().stats().draws;
        draw_plain(0xFF0000FFu);
        EXPECT_GE(device().release_programs_unused_since(mark), 1u);
        EXPECT_EQ(device().release_programs_unused_since(mark), 0u);
        // The one drawn with stays, and is bound again.
        const std::uint64_t built = device().stats().programs_built;
        draw_plain(0xFF00FFFFu);
        EXPECT_PIXEL_NEAR(frame(), 4, 4, 0xFF00FFFFu, 1);
        EXPECT_EQ(device().stats().programs_built, built);

        kind.bind(device(), made.get());
        gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, width, height, 0xFFFF0000u));
        EXPECT_PIXEL_NEAR(frame(), 4, 4, 0xFF00FF00u, 1);
        EXPECT_EQ(device().stats().programs_built, built + 1);
        draw_plain(0xFF000000u);
    }
}

TEST_F(ProgramReadiness, ARehearsedDrawMakesItsProgramAndTouchesOnePixel)
{
    device().set_render_state(RenderState::Lighting, 0);
    draw_plain(0xFF0000FFu);
    device().set_rehearsal(true);
    const std::uint64_t built = device().stats().programs_built;
    select_green_texture_factor(device());
    gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, width, height, 0xFFFF0000u));
    (void)device().clear(gfx::clear::target, 0xFFFF0000u, 1.0f, 0);
    device().set_rehearsal(false);
    EXPECT_EQ(device().stats().programs_built, built + 1);
    const gfx::PixelImage rehearsed = frame();
    int touched = 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) touched += rehearsed.at(x, y) != 0xFF0000FFu ? 1 : 0;
    }
    EXPECT_LE(touched, 1);
    // The real draw finds its program made, and covers the target.
    gfx_test::draw_screen_quad(device(), gfx_test::screen_quad(0, 0, width, height, 0xFFFF0000u));
    EXPECT_EQ(device().stats().programs_built, built + 1);
    EXPECT_PIXEL_NEAR(frame(), 4, 4, 0xFF00FF00u, 1);
    EXPECT_PIXEL_NEAR(frame(), width - 1, height - 1, 0xFF00FF00u, 1);
}

}  // namespace
