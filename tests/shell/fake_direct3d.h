// A Direct3D that describes any machine: adapters with their modes and device kinds, devices
// that refuse large modes, and devices a test can make lost.
#pragma once

#include "shell/direct3d.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace shell::fake {

// The defaults describe a hardware adapter with no software kind and an empty mode list, so a test
// that needs full-screen modes has to fill modes itself.
struct Adapter {
    AdapterIdentifier identifier;
    platform::DisplayMode desktop{1280, 1024, 0, gfx::Format::X8R8G8B8};
    std::vector<platform::DisplayMode> modes;
    bool has_hal = true;
    bool has_sw = false;
    bool hardware_tnl = true;
    std::uint32_t monitor = 0;  // handle
};

// The state of one created device, shared with the test.
struct DeviceState {
    // Returned as it stands by cooperative_level. A test sets it to device_lost or
    // device_not_reset to simulate a loss, and a successful reset puts it back to ok.
    platform::Result level = platform::results::ok;
    platform::Result reset_result = platform::results::ok;
    int presents = 0;
    int resets = 0;
    gfx::PresentParameters present;
};

// The shell owns the device while the test keeps the same DeviceState through a shared pointer.
// The test can therefore change the level or read the counters at any time, even after the device
// is destroyed.
class Device final : public SaverDevice {
public:
    explicit Device(std::shared_ptr<DeviceState> state) : state_(std::move(state)) {}
    platform::Result cooperative_level() override { return state_->level; }
    platform::Result reset(const gfx::PresentParameters& p) override
    {
        ++state_->resets;
        // The new parameters are stored even when the reset is set to fail, so back_buffer then
        // reports the size that was asked for.
        state_->present = p;
        if (platform::succeeded(state_->reset_result)) state_->level = platform::results::ok;
        return state_->reset_result;
    }
    platform::Result present() override
    {
        // Counts without looking at the level, so an unchanged count shows that the caller held
        // back the present, not that the device refused it.
        ++state_->presents;
        return platform::results::ok;
    }
    gfx::SurfaceDesc back_buffer() const override
    {
        return {.format = state_->present.back_buffer_format,
                .width = state_->present.back_buffer_width,
                .height = state_->present.back_buffer_height};
    }
    // There is no graphics device behind the fake, so code run against it must not draw through
    // this pointer.
    gfx::Device* gfx() override { return nullptr; }

private:
    std::shared_ptr<DeviceState> state_;
};

// Answers queries from the adapters list and logs creations. An adapter number is used directly as
// an index, so it must be below adapter_count().
class Direct3D final : public shell::Direct3D {
public:
    std::vector<Adapter> adapters;
    // Creation fails for modes with more pixels than this (0 = no limit).
    std::uint32_t max_area = 0;
    std::vector<std::shared_ptr<DeviceState>> devices;              // every device made, in order
    std::vector<std::pair<std::uint32_t, std::uint32_t>> attempts;  // (width, height) tried

    std::uint32_t adapter_count() const override { return static_cast<std::uint32_t>(adapters.size()); }
    AdapterIdentifier adapter_identifier(std::uint32_t a) const override { return adapters[a].identifier; }
    platform::DisplayMode adapter_display_mode(std::uint32_t a) const override { return adapters[a].desktop; }
    std::uint32_t adapter_monitor(std::uint32_t a) const override { return adapters[a].monitor; }
    std::vector<platform::DisplayMode> adapter_modes(std::uint32_t a) const override { return adapters[a].modes; }
    std::optional<gfx::Caps> device_caps(std::uint32_t a, gfx::DeviceKind type) const override
    {
        const Adapter& adapter = adapters[a];
        // The Reference kind passes this test whatever the two flags say, so clearing has_hal and
        // has_sw still leaves caps for it.
        if ((type == gfx::DeviceKind::Hardware && !adapter.has_hal) || (type == gfx::DeviceKind::Software && !adapter.has_sw)) {
            return std::nullopt;
        }
        gfx::Caps caps;
        caps.kind = type;
        caps.hardware_transform_and_lighting = adapter.hardware_tnl && type == gfx::DeviceKind::Hardware;
        // Follows transform and lighting, so a default hardware adapter can be described as "HAL
        // (pure hw vp)", while the software kind gets neither capability.
        caps.pure_device = caps.hardware_transform_and_lighting;
        caps.bump_env_map = true;
        return caps;
    }
    bool check_device_type(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format back_buffer, bool) const override
    {
        // Refuses 16-bit back buffers on any adapter and for any kind.
        return platform::is_32bit_colour(back_buffer);
    }
    bool check_depth_stencil(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format, gfx::Format depth) const override
    {
        return depth == gfx::Format::D24X8 || depth == gfx::Format::D16;
    }
    bool check_texture_format(std::uint32_t, gfx::DeviceKind, gfx::Format, gfx::Format) const override { return true; }
    platform::Result create_device(std::uint32_t, gfx::DeviceKind, platform::Window*, std::uint32_t, const gfx::PresentParameters& p,
                                   platform::Window*, std::unique_ptr<SaverDevice>& device) override
    {
        // Logged before the limit is checked, so refused sizes appear in attempts too.
        attempts.emplace_back(p.back_buffer_width, p.back_buffer_height);
        // The limit itself is allowed: with max_area at 800 * 600 = 480000, 1024x768 (786432) is
        // refused and 800x600 is created.
        if (max_area != 0 && p.back_buffer_width * p.back_buffer_height > max_area) {
            return platform::results::out_of_video_memory;
        }
        auto state = std::make_shared<DeviceState>();
        state->present = p;
        // Reached on success only, so an index into devices counts the devices made and need not
        // equal the adapter number.
        devices.push_back(state);
        device = std::make_unique<Device>(state);
        return platform::results::ok;
    }
};

inline platform::DisplayMode mode(std::uint32_t w, std::uint32_t h, gfx::Format f = gfx::Format::X8R8G8B8) { return {w, h, 60, f}; }

}  // namespace shell::fake
