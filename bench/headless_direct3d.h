// bench/headless_direct3d.h: a machine of one 1280 x 720 monitor whose adapter makes headless
// devices (software GL), or devices that draw nothing: the saver's loop and start-up measured
// without a display.
#pragma once

#include "gfx/device.h"
#include "shell/d3d_screensaver.h"
#include "shell/gl_direct3d.h"

#include <memory>

namespace bench {

// The single mode of this machine. The adapter's current mode, its mode list and the back buffer
// of NullDevice all come from here, so they agree with each other.
inline constexpr platform::DisplayMode headless_screen{1280, 720, 60, gfx::Format::X8R8G8B8};

// A device that draws nothing: what is left is the shell's own cost per pass.
class NullDevice final : public shell::SaverDevice {
public:
    // Like reset() and present(), this succeeds at once, so the caller never sees a lost device
    // and never waits for a display.
    platform::Result cooperative_level() override { return platform::results::ok; }
    platform::Result reset(const gfx::PresentParameters&) override { return platform::results::ok; }
    platform::Result present() override { return platform::results::ok; }
    // The size is that of headless_screen, whatever parameters reset() was given.
    gfx::SurfaceDesc back_buffer() const override
    {
        return {.format = headless_screen.format, .width = headless_screen.width, .height = headless_screen.height};
    }
    // There is no graphics device behind this one, so code that draws has to test for null first.
    gfx::Device* gfx() override { return nullptr; }
};

// Answers the adapter questions with fixed values and ignores the adapter index. The flag given at
// construction decides which of the two device types create_device() makes.
class HeadlessDirect3D final : public shell::Direct3D {
public:
    explicit HeadlessDirect3D(bool draw) : draw_(draw) {}

    std::uint32_t adapter_count() const override { return 1; }
    shell::AdapterIdentifier adapter_identifier(std::uint32_t) const override { return {"", "headless", {}}; }
    platform::DisplayMode adapter_display_mode(std::uint32_t) const override { return headless_screen; }
    std::uint32_t adapter_monitor(std::uint32_t) const override { return 1; }
    std::vector<platform::DisplayMode> adapter_modes(std::uint32_t) const override { return {headless_screen}; }
    std::optional<gfx::Caps> device_caps(std::uint32_t, gfx::DeviceKind kind) const override
    {
        // Only the hardware kind exists here; an empty result tells the caller that any other kind
        // is unavailable.
        if (kind != gfx::DeviceKind::Hardware) return std::nullopt;
        gfx::Caps caps;
        caps.kind = kind;
        caps.bump_env_map = true;  // what the scene player asks for
        return caps;
    }
    bool check_device_type(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format f, bool) const override
    {
        // Only the second of the two formats counts. The first format, the device kind and the
        // flag at the end do not affect the answer.
        return platform::is_32bit_colour(f);
    }
    bool check_depth_stencil(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format, gfx::Format d) const override
    {
        // D16 is the one depth format on offer, so a caller that tries several ends up with it
        // whatever its order of preference.
        return d == gfx::Format::D16;
    }
    bool check_texture_format(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format) const override { return true; }
    // The adapter, the kind and both windows are ignored. The present parameters matter only when
    // drawing is on, where they set up the headless device.
    platform::Result create_device(std::uint32_t, gfx::DeviceKind, platform::Window*, std::uint32_t, const gfx::PresentParameters& p,
                                   platform::Window*, std::unique_ptr<shell::SaverDevice>& device) override
    {
        if (!draw_) {
            device = std::make_unique<NullDevice>();
            return platform::results::ok;
        }
        std::unique_ptr<gfx::Device> made;
        const platform::Result r = gfx::Device::create_headless(p, made);
        // The wrapper takes ownership of the made device. On failure the caller's pointer is left
        // untouched and the error code is passed on, so the result must be checked before the
        // pointer is used.
        if (platform::succeeded(r)) device = std::make_unique<shell::GlSaverDevice>(std::move(made));
        return r;
    }

private:
    // Set at construction and not changed afterwards, so one object hands out a single type of
    // device.
    bool draw_;
};

}  // namespace bench
