// A test fixture parametrised by the kind of target drawn into: the headless back buffer, a
// render-target texture (with a depth-stencil surface of its own) or a window's framebuffer.
// Conformance suites run every case on each, since each kind has its own origin and filling
// set-up in the device.
#pragma once

#include "gfx/device.h"
#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace gfx_test {

enum class Target { BackBuffer, RenderTexture, Window };

inline std::string target_name(const testing::TestParamInfo<Target>& info)
{
    switch (info.param) {
    case Target::BackBuffer: return "BackBuffer";
    case Target::RenderTexture: return "RenderTexture";
    case Target::Window: return "Window";
    }
    return "Unknown";
}

class TargetTest : public testing::TestWithParam<Target> {
protected:
    // Square targets unless a suite asks for another size.
    explicit TargetTest(std::uint32_t width = 32, std::uint32_t height = 32) : width_(width), height_(height) {}

    void SetUp() override
    {
        if (GetParam() == Target::Window) {
            window_ = test_support::make_window_device(width_, height_, true);
            device_ = std::move(window_.device);
        } else {
            device_ = test_support::make_headless_device(width_, height_, true);
        }
        ASSERT_NE(device_, nullptr);
        if (GetParam() == Target::RenderTexture) {
            ASSERT_EQ(
                device_->create_texture(width_, height_, 1, gfx::usage::render_target, gfx::Format::A8R8G8B8, gfx::Pool::Default, target_),
                platform::results::ok);
            surface_ = target_->surface_level(0);
            ASSERT_EQ(device_->set_render_target(0, surface_.get()), platform::results::ok);
            ASSERT_EQ(device_->create_depth_stencil_surface(width_, height_, gfx::Format::D24S8, depth_), platform::results::ok);
            ASSERT_EQ(device_->set_depth_stencil_surface(depth_.get()), platform::results::ok);
        }
        device().set_render_state(gfx::RenderState::Lighting, 0);
        device().set_render_state(gfx::RenderState::ZEnable, 0);
    }
    void TearDown() override
    {
        surface_.reset();
        target_.reset();
        depth_.reset();
        device_.reset();
        window_ = {};
    }

    gfx::Device& device() { return *device_; }
    gfx::PixelImage frame()
    {
        gfx::PixelImage image;
        EXPECT_EQ(device_->read_pixels(surface_.get(), image), platform::results::ok);
        return image;
    }

private:
    std::uint32_t width_;
    std::uint32_t height_;
    test_support::WindowDevice window_;
    std::unique_ptr<gfx::Device> device_;
    std::shared_ptr<gfx::Texture> target_;
    std::shared_ptr<gfx::Surface> surface_;
    std::shared_ptr<gfx::Surface> depth_;
};

}  // namespace gfx_test
