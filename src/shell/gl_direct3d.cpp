#include "shell/gl_direct3d.h"

#include "platform/window.h"

#include <cstdlib>
#include <cstring>

using platform::PixelFormat;
using platform::Result;

namespace {

// The shell speaks platform::PixelFormat, the device gfx::Format; both carry the Direct3D 9
// numbers, so the two convert by a cast. platform sits below gfx and cannot share its enum.
constexpr bool same_number(PixelFormat p, gfx::Format g)
{
    return static_cast<std::uint32_t>(p) == static_cast<std::uint32_t>(g);
}
static_assert(same_number(PixelFormat::Unknown, gfx::Format::Unknown) &&
              same_number(PixelFormat::R8G8B8, gfx::Format::R8G8B8) &&
              same_number(PixelFormat::A8R8G8B8, gfx::Format::A8R8G8B8) &&
              same_number(PixelFormat::X8R8G8B8, gfx::Format::X8R8G8B8) &&
              same_number(PixelFormat::R5G6B5, gfx::Format::R5G6B5) &&
              same_number(PixelFormat::X1R5G5B5, gfx::Format::X1R5G5B5) &&
              same_number(PixelFormat::A1R5G5B5, gfx::Format::A1R5G5B5) &&
              same_number(PixelFormat::A4R4G4B4, gfx::Format::A4R4G4B4) &&
              same_number(PixelFormat::X4R4G4B4, gfx::Format::X4R4G4B4) &&
              same_number(PixelFormat::D32, gfx::Format::D32) && same_number(PixelFormat::D15S1, gfx::Format::D15S1) &&
              same_number(PixelFormat::D24S8, gfx::Format::D24S8) && same_number(PixelFormat::D24X8, gfx::Format::D24X8) &&
              same_number(PixelFormat::D24X4S4, gfx::Format::D24X4S4) && same_number(PixelFormat::D16, gfx::Format::D16),
              "platform::PixelFormat and gfx::Format must number their shared formats alike");

// FNV-1a over the text, twice with different offsets: a stable 16-byte identifier.
DeviceGuid hash_guid(const std::string& text)
{
    DeviceGuid guid{};
    std::uint64_t halves[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (std::uint64_t& h : halves) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
    }
    std::memcpy(guid.data(), &halves[0], 8);
    std::memcpy(guid.data() + 8, &halves[1], 8);
    return guid;
}

bool test_hook_no_devices()
{
    const char* value = std::getenv("VISTALOOM_TEST_NO_DEVICES");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

gfx::PresentParameters to_gfx(const PresentParameters& p)
{
    gfx::PresentParameters g;
    g.back_buffer_width = p.back_buffer_width;
    g.back_buffer_height = p.back_buffer_height;
    g.back_buffer_format = static_cast<gfx::Format>(p.back_buffer_format);
    g.back_buffer_count = p.back_buffer_count;
    g.swap_effect = p.swap_effect;
    g.windowed = p.windowed;
    g.enable_auto_depth_stencil = p.auto_depth_stencil;
    if (p.auto_depth_stencil) g.auto_depth_stencil_format = static_cast<gfx::Format>(p.depth_format);
    g.fullscreen_refresh_rate = p.refresh_hz;
    g.presentation_interval = p.presentation_interval;
    return g;
}

GlSaverDevice::GlSaverDevice(std::unique_ptr<gfx::Device> device) : device_(std::move(device)) {}

GlSaverDevice::~GlSaverDevice() = default;

Result GlSaverDevice::cooperative_level() { return device_->test_cooperative_level(); }

Result GlSaverDevice::reset(const PresentParameters& parameters) { return device_->reset(to_gfx(parameters)); }

Result GlSaverDevice::present() { return device_->present(); }

BackBufferDesc GlSaverDevice::back_buffer() const
{
    const gfx::SurfaceDesc desc = device_->back_buffer_desc();
    return {static_cast<PixelFormat>(desc.format), desc.width, desc.height};
}

GlDirect3D::GlDirect3D(const std::vector<platform::DisplayInfo>& displays)
{
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (!displays[i].attached || displays[i].mirroring) continue;
        adapters_.push_back({static_cast<std::uint32_t>(i + 1), displays[i]});
    }
    gl_usable_ = !test_hook_no_devices() && platform::succeeded(gfx::probe_adapter(gl_));
    device_id_ = hash_guid(gl_.vendor + "\n" + gl_.description);
}

bool GlDirect3D::offers(DeviceType type) const
{
    if (!gl_usable_) return false;
    return (type == DeviceType::Hal && gl_.kind == gfx::DeviceKind::Hardware) ||
           (type == DeviceType::Sw && gl_.kind == gfx::DeviceKind::Software);
}

std::uint32_t GlDirect3D::adapter_count() const { return static_cast<std::uint32_t>(adapters_.size()); }

AdapterIdentifier GlDirect3D::adapter_identifier(std::uint32_t) const
{
    return {gl_.driver, gl_.description.empty() ? std::string("OpenGL") : gl_.description, device_id_};
}

platform::DisplayMode GlDirect3D::adapter_display_mode(std::uint32_t a) const
{
    return adapters_[a].display.desktop;
}

std::uint32_t GlDirect3D::adapter_monitor(std::uint32_t a) const { return adapters_[a].handle; }

std::vector<platform::DisplayMode> GlDirect3D::adapter_modes(std::uint32_t a) const
{
    std::vector<platform::DisplayMode> modes;
    for (const platform::DisplayMode& mode : adapters_[a].display.modes) {
        if (mode.format == PixelFormat::X8R8G8B8) modes.push_back(mode);
    }
    return modes;
}

std::optional<DeviceCaps> GlDirect3D::device_caps(std::uint32_t a, DeviceType type) const
{
    if (!offers(type)) return std::nullopt;
    DeviceCaps caps;
    caps.adapter = a;
    caps.device_type = type;
    caps.hardware_transform_and_lighting = type == DeviceType::Hal;
    caps.pure_device = false;
    caps.bump_env_map = true;
    return caps;
}

bool GlDirect3D::check_device_type(std::uint32_t, DeviceType type, PixelFormat, PixelFormat back_buffer, bool) const
{
    // The back buffer is an off-screen GL target; any desktop format can show it.
    return offers(type) && platform::is_32bit_colour(back_buffer);
}

bool GlDirect3D::check_depth_stencil(std::uint32_t, DeviceType type, PixelFormat, PixelFormat, PixelFormat depth) const
{
    return offers(type) && (depth == PixelFormat::D16 || depth == PixelFormat::D24X8 ||
                            depth == PixelFormat::D24S8 || depth == PixelFormat::D32);
}

bool GlDirect3D::check_texture_format(std::uint32_t, DeviceType type, PixelFormat, PixelFormat texture) const
{
    if (!offers(type)) return false;
    switch (static_cast<gfx::Format>(texture)) {
    case gfx::Format::A8R8G8B8: case gfx::Format::X8R8G8B8: case gfx::Format::R5G6B5:
    case gfx::Format::X1R5G5B5: case gfx::Format::A1R5G5B5: case gfx::Format::A4R4G4B4:
    case gfx::Format::X4R4G4B4: case gfx::Format::A8: case gfx::Format::L8: case gfx::Format::A8L8:
    case gfx::Format::V8U8: case gfx::Format::V16U16: case gfx::Format::DXT1: case gfx::Format::DXT3:
    case gfx::Format::DXT5:
        return true;
    default: return false;
    }
}

Result GlDirect3D::create_device(std::uint32_t, DeviceType type, platform::Window*, std::uint32_t,
                                 const PresentParameters& parameters, std::unique_ptr<SaverDevice>& device)
{
    if (!offers(type) || parameters.device_window == nullptr) return platform::results::invalid_call;
    std::unique_ptr<gfx::Device> made;
    const Result r = gfx::Device::create(*parameters.device_window, to_gfx(parameters), made);
    if (platform::failed(r)) return r;
    device = std::make_unique<GlSaverDevice>(std::move(made));
    return platform::results::ok;
}
