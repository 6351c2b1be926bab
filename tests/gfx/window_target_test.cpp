// Frames drawn straight into a window's framebuffer: the same picture as an off-screen back
// buffer (orientation, viewport, scissor, clear rectangles, culling, render-target textures),
// read back from the window; binding a depth surface of our own moves the back buffer off the
// window without losing what was drawn; headless presents leave the frame where it is.
#include <gtest/gtest.h>

#include "draw_helpers.h"
#include "gfx/device.h"
#include "support/headless_device.h"

namespace {

using namespace gfx_test;
using gfx::Color;
using gfx::RenderState;
using gfx::TextureOp;
using gfx::TextureStageState;
namespace results = platform::results;

constexpr std::uint32_t w = 48;  // pixels; not square, so a swapped axis shows
// Rows are counted from the top here but from the bottom in a GL window framebuffer, so row y of
// the picture is GL row 31 - y.
constexpr std::uint32_t h = 32;

// A frame exercising everything that is flipped for the window: a picture with four coloured
// quadrants, a scissored clear, clear rectangles, a small viewport and a culled triangle.
void draw_test_frame(gfx::Device& device)
{
    device.set_render_state(RenderState::Lighting, 0);
    (void)device.clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
    // Stretched over 48x32, each texel fills 24x16 pixels: red and green above, blue and white
    // below. Four different colours make a flip on either axis show.
    const auto picture = argb_texture(device, 2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    // Linear filtering would blend the four texels into each other and leave no flat quadrants to
    // probe.
    point_sampling(device, 0);
    (void)device.set_texture(0, picture.get());
    draw_screen_quad(device, screen_quad(0, 0, w, h, 0xFFFFFFFFu));
    (void)device.set_texture(0, nullptr);
    // Edges, not sizes: columns 40 to 47 of rows 0 to 3, the top right corner. Without the flip it
    // would land in the bottom right one.
    const gfx::Rect rects[] = {{40, 0, 48, 4}};
    (void)device.clear(gfx::clear::target, 0xFF808000u, 1.0f, 0, rects, 1);
    device.set_render_state(RenderState::ScissorTestEnable, 1);
    (void)device.set_scissor_rect({0, 28, 8, 32});
    // The quad covers the whole target, but only the 8x4 scissor corner may change: (2, 30) takes
    // the new colour while (2, 26), just above it, stays blue.
    draw_screen_quad(device, screen_quad(0, 0, w, h, 0xFF008080u));
    // Has to be off before the next quad, which lies wholly outside the scissor rectangle and
    // would vanish.
    device.set_render_state(RenderState::ScissorTestEnable, 0);
    (void)device.set_viewport({36, 24, 8, 4, 0.0f, 1.0f});
    draw_screen_quad(device, screen_quad(36, 24, 44, 28, 0xFF800080u));  // target pixels, as always
    (void)device.set_viewport({0, 0, w, h, 0.0f, 1.0f});
    // Counter-clockwise on screen: culled by default.
    auto ccw = screen_quad(10, 10, 14, 14, 0xFFFFFF00u);
    // Swapping within each pair reverses the winding but covers the same pixels. A vertical flip
    // reverses winding too, so a device that flips without allowing for it would draw this quad,
    // and (12, 12) would turn yellow instead of staying red.
    std::swap(ccw[0], ccw[1]);
    std::swap(ccw[2], ccw[3]);
    draw_screen_quad(device, ccw);
}

TEST(WindowTarget, DrawsTheSamePictureAsAnOffScreenBackBuffer)
{
    auto window = test_support::make_window_device(w, h);
    ASSERT_NE(window.device, nullptr);
    auto headless = test_support::make_headless_device(w, h);
    ASSERT_NE(headless, nullptr);
    draw_test_frame(*window.device);
    draw_test_frame(*headless);
    gfx::PixelImage on_window;
    gfx::PixelImage off_screen;
    ASSERT_EQ(window.device->read_pixels(nullptr, on_window), results::ok);
    ASSERT_EQ(headless->read_pixels(nullptr, off_screen), results::ok);
    ASSERT_EQ(on_window.width, w);
    ASSERT_EQ(on_window.height, h);
    // The fixed colours catch a mistake that both targets share, which comparing the two images
    // with each other would not.
    struct Probe {
        std::uint32_t x, y;
        Color expected;
    } probes[] = {
        {4, 8, 0xFFFF0000u},  {30, 8, 0xFF00FF00u}, {4, 20, 0xFF0000FFu},  {30, 20, 0xFFFFFFFFu}, {44, 2, 0xFF808000u},
        {2, 30, 0xFF008080u}, {2, 26, 0xFF0000FFu}, {40, 26, 0xFF800080u}, {12, 12, 0xFFFF0000u},
    };
    for (const Probe& p : probes) {
        EXPECT_PIXEL_NEAR(on_window, p.x, p.y, p.expected, 1);
        EXPECT_PIXEL_NEAR(off_screen, p.x, p.y, p.expected, 1);
    }
    // No tolerance here, unlike the probes: the two images must match in every byte.
    EXPECT_EQ(on_window.pixels, off_screen.pixels);
    // Comes after the read, since a window's back buffer is not dependable once its buffers have
    // been swapped.
    EXPECT_EQ(window.device->present(), results::ok);
}

TEST(WindowTarget, RenderTargetTexturesSampleTheRightWayUpOnTheWindow)
{
    auto window = test_support::make_window_device(w, h);
    ASSERT_NE(window.device, nullptr);
    gfx::Device& device = *window.device;
    std::shared_ptr<gfx::Texture> target;
    ASSERT_EQ(device.create_texture(w, h, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Default, target), results::ok);
    // Kept so that the window's back buffer can be bound again once the texture has been drawn
    // into.
    std::shared_ptr<gfx::Surface> back;
    (void)device.get_render_target(0, back);
    device.set_render_state(RenderState::Lighting, 0);
    const std::shared_ptr<gfx::Surface> surface = target->surface_level(0);
    (void)device.set_render_target(0, surface.get());
    (void)device.clear(gfx::clear::target, 0xFF0000FFu, 1.0f, 0);
    draw_screen_quad(device, screen_quad(0, 0, w, 8, 0xFFFF0000u));  // a red band along the top
    (void)device.set_render_target(0, back.get());
    point_sampling(device, 0);
    (void)device.set_texture(0, target.get());
    draw_screen_quad(device, screen_quad(0, 0, w, h, 0xFFFFFFFFu));
    gfx::PixelImage image;
    ASSERT_EQ(device.read_pixels(nullptr, image), results::ok);
    // Row 2 lies in the red band (rows 0 to 7) and row 28 in the blue. Upside down they would show
    // rows 29 and 3, so both probes would fail.
    EXPECT_PIXEL_NEAR(image, 10, 2, 0xFFFF0000u, 1);
    EXPECT_PIXEL_NEAR(image, 10, 28, 0xFF0000FFu, 1);
}

// GL does not let a depth buffer of one's own be attached to a window's framebuffer, so the frame
// has to continue elsewhere. Red is drawn before the switch and green after it, and both must be
// in the image read at the end.
TEST(WindowTarget, ADepthSurfaceOfOurOwnMovesTheBackBufferOffTheWindowKeepingTheFrame)
{
    auto window = test_support::make_window_device(w, h, true);
    ASSERT_NE(window.device, nullptr);
    gfx::Device& device = *window.device;
    device.set_render_state(RenderState::Lighting, 0);
    (void)device.clear(gfx::clear::target | gfx::clear::zbuffer, 0xFF000000u, 1.0f, 0);
    draw_screen_quad(device, screen_quad(0, 0, 24, h, 0xFFFF0000u));
    std::shared_ptr<gfx::Surface> depth;
    ASSERT_EQ(device.create_depth_stencil_surface(w, h, gfx::Format::D24S8, depth), results::ok);
    std::shared_ptr<gfx::Surface> automatic;
    // Held so that it can be bound again before the read and the present.
    ASSERT_EQ(device.get_depth_stencil_surface(automatic), results::ok);
    (void)device.set_depth_stencil_surface(depth.get());
    (void)device.clear(gfx::clear::zbuffer, 0, 1.0f, 0);
    draw_screen_quad(device, screen_quad(24, 0, w, h, 0xFF00FF00u));
    (void)device.set_depth_stencil_surface(automatic.get());
    gfx::PixelImage image;
    ASSERT_EQ(device.read_pixels(nullptr, image), results::ok);
    // x = 10 was drawn before the depth surface changed and x = 40 while the other one was bound.
    EXPECT_PIXEL_NEAR(image, 10, 10, 0xFFFF0000u, 1);
    EXPECT_PIXEL_NEAR(image, 40, 10, 0xFF00FF00u, 1);
    EXPECT_EQ(device.present(), results::ok);
}

TEST(WindowTarget, HeadlessPresentLeavesTheFrameInTheBackBuffer)
{
    auto device = test_support::make_headless_device(w, h);
    ASSERT_NE(device, nullptr);
    device->set_render_state(RenderState::Lighting, 0);
    (void)device->clear(gfx::clear::target, 0xFF000000u, 1.0f, 0);
    draw_screen_quad(*device, screen_quad(0, 0, w, h, 0xFF123456u));
    // Taken after the drawing, so any difference comes from the present alone.
    const std::uint64_t calls = device->stats().gl_calls;
    EXPECT_EQ(device->present(), results::ok);
    EXPECT_EQ(device->stats().gl_calls, calls) << "a headless present copies nothing";
    gfx::PixelImage image;
    ASSERT_EQ(device->read_pixels(nullptr, image), results::ok);
    // Read after the present and compared exactly; the three colour bytes differ, so swapped
    // channels would show as well.
    EXPECT_PIXEL_NEAR(image, 20, 20, 0xFF123456u, 0);
}

}  // namespace
