// tests/support/headless_device.h: a graphics device on SDL's offscreen driver for tests.
//
// Any test that draws can derive its fixture from HeadlessDeviceTest (a small back buffer,
// optionally with a depth buffer) and probe pixels of the frame it drew. Frames are read from
// the back buffer, rows top to bottom, as 0xAARRGGBB.
//
// Depends on gfx/device.h and GoogleTest. Threading: the test's thread.
#pragma once

#include "gfx/device.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>

namespace test_support {

// A headless device with a back buffer of the given size; fails the test when none can be made.
std::unique_ptr<gfx::Device> make_headless_device(std::uint32_t width, std::uint32_t height, bool depth = false);

// A device on a window of its own (hidden, on SDL's offscreen driver), which draws straight
// into the window's framebuffer as a saver's device does; read_pixels reads that framebuffer.
struct WindowDevice {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<gfx::Device> device;  // declared after the window: destroyed first
};
WindowDevice make_window_device(std::uint32_t width, std::uint32_t height, bool depth = false);

// True when every channel of a and b differs by at most `tolerance`.
[[nodiscard]] bool color_near(gfx::Color a, gfx::Color b, int tolerance = 2);

// Prints a colour as 0xAARRGGBB for failure messages.
struct Hex {
    gfx::Color color;
};
std::ostream& operator<<(std::ostream& out, Hex h);

class HeadlessDeviceTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t width = 32;  // pixels; small keeps llvmpipe under ASan fast
    static constexpr std::uint32_t height = 32;

    void SetUp() override;
    void TearDown() override { device_.reset(); }
    // Override to ask for an automatic depth buffer.
    [[nodiscard]] virtual bool wants_depth() const { return false; }

    [[nodiscard]] gfx::Device& device() { return *device_; }
    // The back buffer as it is now.
    [[nodiscard]] gfx::PixelImage frame();
    // One pixel of the back buffer.
    [[nodiscard]] gfx::Color pixel(std::uint32_t x, std::uint32_t y);

private:
    std::unique_ptr<gfx::Device> device_;
};

// Asserts that pixel (x, y) of `image` is `expected` within `tolerance` per channel.
#define EXPECT_PIXEL_NEAR(image, x, y, expected, tolerance)                                                                                \
    EXPECT_PRED3(::test_support::color_near, (image).at((x), (y)), (expected), (tolerance))                                                \
        << "pixel (" << (x) << ", " << (y) << ") is " << ::test_support::Hex{(image).at((x), (y))} << ", expected " << ::test_support::Hex \
    {                                                                                                                                      \
        (expected)                                                                                                                         \
    }

}  // namespace test_support
