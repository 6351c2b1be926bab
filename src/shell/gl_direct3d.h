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

namespace shell {

// A gfx::Device as the shell sees it.
class GlSaverDevice final : public SaverDevice {
public:
    explicit GlSaverDevice(std::unique_ptr<gfx::Device> device);
    ~GlSaverDevice() override;

    [[nodiscard]] platform::Result cooperative_level() override;
    platform::Result reset(const gfx::PresentParameters& parameters) override;
    platform::Result present() override;
    [[nodiscard]] gfx::SurfaceDesc back_buffer() const override;
    [[nodiscard]] gfx::Device* gfx() override { return device_.get(); }

private:
    std::unique_ptr<gfx::Device> device_;
};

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
    [[nodiscard]] std::optional<gfx::Caps> device_caps(std::uint32_t adapter, gfx::DeviceKind type) const override;
    [[nodiscard]] bool check_device_type(std::uint32_t adapter, gfx::DeviceKind type, gfx::Format display_format,
                                         gfx::Format back_buffer_format, bool windowed) const override;
    [[nodiscard]] bool check_depth_stencil(std::uint32_t adapter, gfx::DeviceKind type, gfx::Format adapter_format,
                                           gfx::Format render_target_format, gfx::Format depth_format) const override;
    [[nodiscard]] bool check_texture_format(std::uint32_t adapter, gfx::DeviceKind type, gfx::Format adapter_format,
                                            gfx::Format texture_format) const override;
    platform::Result create_device(std::uint32_t adapter, gfx::DeviceKind type, platform::Window* focus_window, std::uint32_t behaviour,
                                   const gfx::PresentParameters& parameters, platform::Window* device_window,
                                   std::unique_ptr<SaverDevice>& device) override;

private:
    struct Adapter {
        std::uint32_t handle = 0;
        platform::DisplayInfo display;
    };
    [[nodiscard]] bool offers(gfx::DeviceKind type) const;

    std::vector<Adapter> adapters_;
    gfx::AdapterInfo gl_;
    bool gl_usable_ = false;
    DeviceGuid device_id_{};
};

}  // namespace shell
