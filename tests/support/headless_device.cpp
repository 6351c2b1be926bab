/*
 * Makes the devices that tests draw on and reads back what was drawn. Both makers report a failed
 * creation without ending the test and still return, so a caller must check the pointer before
 * using it, as SetUp() does. The fixture's frame() and pixel() then read from the device it holds.
 */
#include "support/headless_device.h"

#include <cstdio>
#include <cstdlib>

namespace test_support {

std::unique_ptr<gfx::Device> make_headless_device(std::uint32_t width, std::uint32_t height, bool depth)
{
    gfx::PresentParameters params;
    params.back_buffer_width = width;
    params.back_buffer_height = height;
    params.back_buffer_format = gfx::Format::A8R8G8B8;
    params.enable_auto_depth_stencil = depth;
    params.auto_depth_stencil_format = gfx::Format::D24S8;
    std::unique_ptr<gfx::Device> device;
    const platform::Result r = gfx::Device::create_headless(params, device);
    EXPECT_TRUE(platform::succeeded(r)) << "no headless device: result " << std::hex << r.bits();
    return device;
}

// The requested size goes to the window alone; the back buffer size in the parameters keeps its
// default.
WindowDevice make_window_device(std::uint32_t width, std::uint32_t height, bool depth)
{
    WindowDevice made;
    made.window =
        std::make_unique<platform::Window>("vistaloom test", platform::WindowRect{0, 0, static_cast<int>(width), static_cast<int>(height)},
                                           platform::WindowStyle::Hidden, platform::VideoDriver::Offscreen);
    gfx::PresentParameters params;
    params.back_buffer_format = gfx::Format::X8R8G8B8;
    params.enable_auto_depth_stencil = depth;
    params.auto_depth_stencil_format = gfx::Format::D24S8;
    const platform::Result r = gfx::Device::create(*made.window, params, made.device);
    EXPECT_TRUE(platform::succeeded(r)) << "no window device: result " << std::hex << r.bits();
    return made;
}

// Alpha is compared like the other channels. With a tolerance of 2, 0x10 matches 0x12 but not
// 0x13.
bool color_near(gfx::Color a, gfx::Color b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFFu);
        const int cb = static_cast<int>((b >> shift) & 0xFFu);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, Hex h)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", h.color);
    return out << text;
}

void HeadlessDeviceTest::SetUp()
{
    device_ = make_headless_device(width, height, wants_depth());
    // A fatal failure here makes GoogleTest skip the test body, so device() is not dereferenced
    // while null.
    ASSERT_NE(device_, nullptr);
}

gfx::PixelImage HeadlessDeviceTest::frame()
{
    gfx::PixelImage image;
    EXPECT_TRUE(platform::succeeded(device_->read_pixels(nullptr, image)));
    return image;
}

// Every call reads the whole frame, so take frame() once to probe several pixels.
gfx::Color HeadlessDeviceTest::pixel(std::uint32_t x, std::uint32_t y) { return frame().at(x, y); }

}  // namespace test_support
