/*
 * Presents the displays as adapters that all share one OpenGL implementation. The constructor
 * filters the displays, probes GL once and hashes its names; from then on the queries only read
 * that stored state. Capability, format and creation calls first ask offers(), so a failed probe
 * turns them all down while adapter counts and modes stay available. create_device wraps a
 * gfx::Device in a GlSaverDevice, which owns it and forwards the shell's calls to it.
 */
#include "shell/gl_direct3d.h"

#include "platform/window.h"

#include <cstdlib>
#include <cstring>

namespace shell {

using platform::Result;

namespace {

// FNV-1a over the text, twice with different offsets: a stable 16-byte identifier.
DeviceGuid hash_guid(const std::string& text)
{
    DeviceGuid guid{};
    std::uint64_t halves[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (std::uint64_t& h : halves) {
        // Bytes are read as unsigned char, so values above 127 are not sign-extended into the
        // upper bits of h.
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

GlSaverDevice::GlSaverDevice(std::unique_ptr<gfx::Device> device) : device_(std::move(device)) {}

GlSaverDevice::~GlSaverDevice() = default;

Result GlSaverDevice::cooperative_level() { return device_->test_cooperative_level(); }

Result GlSaverDevice::reset(const gfx::PresentParameters& parameters) { return device_->reset(parameters); }

Result GlSaverDevice::present() { return device_->present(); }

gfx::SurfaceDesc GlSaverDevice::back_buffer() const { return device_->back_buffer_desc(); }

GlDirect3D::GlDirect3D(const std::vector<platform::DisplayInfo>& displays)
{
    for (std::size_t i = 0; i < displays.size(); ++i) {
        if (!displays[i].attached || displays[i].mirroring) continue;
        // The handle is the position in the full list, counting skipped displays: with the second
        // of three detached, adapters 0 and 1 get handles 1 and 3. enumerate_monitors numbers the
        // same way, which lets adapters and monitors be matched.
        adapters_.push_back({static_cast<std::uint32_t>(i + 1), displays[i]});
    }
    // The hook is tested first, so with it set GL is not probed at all and gl_ keeps its defaults.
    gl_usable_ = !test_hook_no_devices() && platform::succeeded(gfx::probe_adapter(gl_));
    // Must follow the probe, which fills gl_. The newline keeps vendor and description apart, so
    // "ab" with "c" and "a" with "bc" give different input to the hash.
    device_id_ = hash_guid(gl_.vendor + "\n" + gl_.description);
}

bool GlDirect3D::offers(gfx::DeviceKind type) const
{
    if (!gl_usable_) return false;
    // The requested kind must equal the probed one, so at most one kind is offered, and Reference
    // is refused whatever the probe reports.
    return (type == gfx::DeviceKind::Hardware && gl_.kind == gfx::DeviceKind::Hardware) ||
           (type == gfx::DeviceKind::Software && gl_.kind == gfx::DeviceKind::Software);
}

std::uint32_t GlDirect3D::adapter_count() const { return static_cast<std::uint32_t>(adapters_.size()); }

AdapterIdentifier GlDirect3D::adapter_identifier(std::uint32_t) const
{
    return {gl_.driver, gl_.description.empty() ? std::string("OpenGL") : gl_.description, device_id_};
}

platform::DisplayMode GlDirect3D::adapter_display_mode(std::uint32_t a) const { return adapters_[a].display.desktop; }

std::uint32_t GlDirect3D::adapter_monitor(std::uint32_t a) const { return adapters_[a].handle; }

std::vector<platform::DisplayMode> GlDirect3D::adapter_modes(std::uint32_t a) const
{
    std::vector<platform::DisplayMode> modes;
    for (const platform::DisplayMode& mode : adapters_[a].display.modes) {
        if (mode.format == gfx::Format::X8R8G8B8) modes.push_back(mode);
    }
    return modes;
}

std::optional<gfx::Caps> GlDirect3D::device_caps(std::uint32_t, gfx::DeviceKind type) const
{
    if (!offers(type)) return std::nullopt;
    gfx::Caps caps;
    caps.kind = type;
    caps.hardware_transform_and_lighting = type == gfx::DeviceKind::Hardware;
    caps.pure_device = false;
    caps.bump_env_map = true;
    return caps;
}

bool GlDirect3D::check_device_type(std::uint32_t, gfx::DeviceKind type, gfx::Format, gfx::Format back_buffer, bool) const
{
    // The back buffer is an off-screen GL target; any desktop format can show it.
    return offers(type) && platform::is_32bit_colour(back_buffer);
}

bool GlDirect3D::check_depth_stencil(std::uint32_t, gfx::DeviceKind type, gfx::Format, gfx::Format, gfx::Format depth) const
{
    // D15S1 and D24X4S4 are refused, so choose_depth_format, given this check, moves on to another
    // candidate: for 15 depth bits and 1 stencil bit it ends at D24S8.
    return offers(type) &&
           (depth == gfx::Format::D16 || depth == gfx::Format::D24X8 || depth == gfx::Format::D24S8 || depth == gfx::Format::D32);
}

bool GlDirect3D::check_texture_format(std::uint32_t, gfx::DeviceKind type, gfx::Format, gfx::Format texture) const
{
    if (!offers(type)) return false;
    switch (texture) {
    case gfx::Format::A8R8G8B8:
    case gfx::Format::X8R8G8B8:
    case gfx::Format::R5G6B5:
    case gfx::Format::X1R5G5B5:
    case gfx::Format::A1R5G5B5:
    case gfx::Format::A4R4G4B4:
    case gfx::Format::X4R4G4B4:
    case gfx::Format::A8:
    case gfx::Format::L8:
    case gfx::Format::A8L8:
    case gfx::Format::V8U8:
    case gfx::Format::V16U16:
    case gfx::Format::DXT1:
    case gfx::Format::DXT3:
    case gfx::Format::DXT5: return true;
    default: return false;
    }
}

Result GlDirect3D::create_device(std::uint32_t, gfx::DeviceKind type, platform::Window*, std::uint32_t,
                                 const gfx::PresentParameters& parameters, platform::Window* device_window,
                                 std::unique_ptr<SaverDevice>& device)
{
    if (!offers(type) || device_window == nullptr) return platform::results::invalid_call;
    std::unique_ptr<gfx::Device> made;
    const Result r = gfx::Device::create(*device_window, parameters, made);
    // On failure the caller's device pointer is left as it was; it is replaced only once creation
    // has succeeded.
    if (platform::failed(r)) return r;
    device = std::make_unique<GlSaverDevice>(std::move(made));
    return platform::results::ok;
}

}  // namespace shell
