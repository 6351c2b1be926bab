// shell/gl_direct3d.h: the real Direct3D of the saver: one adapter per attached display, all
// driven by the machine's OpenGL implementation through gfx::Device.
//
// The GL implementation is probed once (gfx::probe_adapter). A hardware renderer offers the
// HAL kind, a software rasteriser (llvmpipe and the like) the SW kind; REF is never offered.
// Modes are the display's own 32-bit modes. The device identifier of every adapter is a hash of
// the GL vendor and renderer names, so per-screen settings follow the graphics hardware, not
// the output it is plugged into.
//
// Test hook: with VISTALOOM_TEST_NO_DEVICES=1 in the environment no adapter offers any device
// kind, which is how the end-to-end tests reach the "no compatible devices" error on a machine
// that has one. Nothing else reads it.
//
// Depends on platform/display.h and gfx/device.h. Threading: main thread only.
#pragma once

#include "gfx/adapter.h"
#include "gfx/device.h"
#include "platform/display.h"
#include "shell/direct3d.h"

#include <memory>
#include <vector>

// A gfx::Device as the shell sees it.
class GlSaverDevice final : public SaverDevice {
public:
    explicit GlSaverDevice(std::unique_ptr<gfx::Device> device);
    ~GlSaverDevice() override;

    [[nodiscard]] platform::Result cooperative_level() override;
    platform::Result reset(const PresentParameters& parameters) override;
    platform::Result present() override;
    [[nodiscard]] BackBufferDesc back_buffer() const override;
    [[nodiscard]] gfx::Device* gfx() override { return device_.get(); }

private:
    std::unique_ptr<gfx::Device> device_;
};

// The device settings the shell asks for, as the device takes them.
[[nodiscard]] gfx::PresentParameters to_gfx(const PresentParameters& parameters);

class GlDirect3D final : public Direct3D {
public:
    // `displays` is the list the monitors were made from; adapter i drives the i-th attached
    // display, whose monitor handle is its index in that list plus one.
    explicit GlDirect3D(const std::vector<platform::DisplayInfo>& displays);

    [[nodiscard]] std::uint32_t adapter_count() const override;
    [[nodiscard]] AdapterIdentifier adapter_identifier(std::uint32_t adapter) const override;
    [[nodiscard]] platform::DisplayMode adapter_display_mode(std::uint32_t adapter) const override;
    [[nodiscard]] std::uint32_t adapter_monitor(std::uint32_t adapter) const override;
    [[nodiscard]] std::vector<platform::DisplayMode> adapter_modes(std::uint32_t adapter) const override;
    [[nodiscard]] std::optional<DeviceCaps> device_caps(std::uint32_t adapter, DeviceType type) const override;
    [[nodiscard]] bool check_device_type(std::uint32_t adapter, DeviceType type, platform::PixelFormat display_format,
                                         platform::PixelFormat back_buffer_format, bool windowed) const override;
    [[nodiscard]] bool check_depth_stencil(std::uint32_t adapter, DeviceType type, platform::PixelFormat adapter_format,
                                           platform::PixelFormat render_target_format,
                                           platform::PixelFormat depth_format) const override;
    [[nodiscard]] bool check_texture_format(std::uint32_t adapter, DeviceType type,
                                            platform::PixelFormat adapter_format,
                                            platform::PixelFormat texture_format) const override;
    platform::Result create_device(std::uint32_t adapter, DeviceType type, platform::Window* focus_window,
                                   std::uint32_t behaviour, const PresentParameters& parameters,
                                   std::unique_ptr<SaverDevice>& device) override;

private:
    struct Adapter {
        std::uint32_t handle = 0;
        platform::DisplayInfo display;
    };
    [[nodiscard]] bool offers(DeviceType type) const;

    std::vector<Adapter> adapters_;
    gfx::AdapterInfo gl_;
    bool gl_usable_ = false;
    DeviceGuid device_id_{};
};
