// shell/direct3d.h: what the shell asks of the graphics system: adapters, their modes, device
// kinds and capabilities, format checks, and device creation. The stand-in for the Direct3D
// object.
//
// The shell's adapter, mode and device rules are written against this interface only, so tests
// can describe any machine (two, nine or ten monitors, no hardware kind, a failing mode) with a
// fake. GlDirect3D (shell/gl_direct3d.h) is the real one over SDL displays and gfx::Device.
// SaverDevice is the shell's view of one device: the loop needs the cooperative level, reset,
// present and the back-buffer description, nothing else; the application reaches the real
// gfx::Device through gfx(). Device kinds, capabilities, present parameters, surface
// descriptions and formats are the device's own types (gfx::DeviceKind, gfx::Caps, ...): the
// shell's choices reach the device unchanged.
//
// Threading: main thread only.
#pragma once

#include "gfx/device.h"
#include "platform/display.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace shell {

// Create flags (the vertex-processing behaviour of a device).
namespace behaviour {
inline constexpr std::uint32_t multithreaded = 0x04;
inline constexpr std::uint32_t pure_device = 0x10;
inline constexpr std::uint32_t software_vp = 0x20;
inline constexpr std::uint32_t hardware_vp = 0x40;
inline constexpr std::uint32_t mixed_vp = 0x80;
}  // namespace behaviour

using DeviceGuid = std::array<std::uint8_t, 16>;

struct AdapterIdentifier {
    std::string driver;
    std::string description;  // what a user reads as the adapter's name
    DeviceGuid device_id{};   // stable for one kind of adapter and driver
};

class SaverDevice {
public:
    virtual ~SaverDevice() = default;
    // ok, device_lost or device_not_reset.
    [[nodiscard]] virtual platform::Result cooperative_level() = 0;
    virtual platform::Result reset(const gfx::PresentParameters& parameters) = 0;
    virtual platform::Result present() = 0;
    [[nodiscard]] virtual gfx::SurfaceDesc back_buffer() const = 0;
    // The drawing device; null for devices that do not draw (tests).
    [[nodiscard]] virtual gfx::Device* gfx() = 0;
};

class Direct3D {
public:
    virtual ~Direct3D() = default;

    [[nodiscard]] virtual std::uint32_t adapter_count() const = 0;
    [[nodiscard]] virtual AdapterIdentifier adapter_identifier(std::uint32_t adapter) const = 0;
    [[nodiscard]] virtual platform::DisplayMode adapter_display_mode(std::uint32_t adapter) const = 0;
    // The monitor handle of the display the adapter drives (see SaverMonitor::handle), 0 = none.
    [[nodiscard]] virtual std::uint32_t adapter_monitor(std::uint32_t adapter) const = 0;
    // The adapter's X8R8G8B8 display modes, in the system's order.
    [[nodiscard]] virtual std::vector<platform::DisplayMode> adapter_modes(std::uint32_t adapter) const = 0;
    // Empty when the adapter has no device of this type.
    [[nodiscard]] virtual std::optional<gfx::Caps> device_caps(std::uint32_t adapter, gfx::DeviceKind kind) const = 0;
    [[nodiscard]] virtual bool check_device_type(std::uint32_t adapter, gfx::DeviceKind kind, gfx::Format display_format,
                                                 gfx::Format back_buffer_format, bool windowed) const = 0;
    // The depth format is usable as a depth-stencil surface with this adapter format and
    // matches the render-target format.
    [[nodiscard]] virtual bool check_depth_stencil(std::uint32_t adapter, gfx::DeviceKind kind, gfx::Format adapter_format,
                                                   gfx::Format render_target_format, gfx::Format depth_format) const = 0;
    [[nodiscard]] virtual bool check_texture_format(std::uint32_t adapter, gfx::DeviceKind kind, gfx::Format adapter_format,
                                                    gfx::Format texture_format) const = 0;
    // Creates a device presenting to `device_window`.
    virtual platform::Result create_device(std::uint32_t adapter, gfx::DeviceKind kind, platform::Window* focus_window,
                                           std::uint32_t behaviour, const gfx::PresentParameters& parameters,
                                           platform::Window* device_window, std::unique_ptr<SaverDevice>& device) = 0;
};

}  // namespace shell
