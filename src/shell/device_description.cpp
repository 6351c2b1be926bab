/*
 * Builds two user-readable texts, one naming a device and its vertex processing, the other giving
 * frame rate, display mode and depth format. Both work only from their arguments and cut the
 * result to a fixed length.
 */
#include "shell/device_description.h"

#include <cstdio>

namespace shell {

std::string describe_device(std::string_view kind_name, gfx::DeviceKind type, std::uint32_t flags, std::string_view adapter_description)
{
    const bool hal = type == gfx::DeviceKind::Hardware;
    std::string text(kind_name);
    // Pure is tested before plain hardware because a pure device carries both bits: flags 0x50
    // give "pure hw vp", 0x40 alone gives "hw vp".
    if ((flags & behaviour::pure_device) != 0 && (flags & behaviour::hardware_vp) != 0) {
        text += hal ? " (pure hw vp)" : " (simulated pure hw vp)";
    } else if ((flags & behaviour::hardware_vp) != 0) {
        text += hal ? " (hw vp)" : " (simulated hw vp)";
    } else if ((flags & behaviour::mixed_vp) != 0) {
        text += hal ? " (mixed vp)" : " (simulated mixed vp)";
    } else if ((flags & behaviour::software_vp) != 0) {
        text += " (sw vp)";
    }
    if (hal) {
        text += ": ";
        text.append(adapter_description.substr(0, 299));
    }
    // The cap covers the whole text, so a long adapter name loses its tail: after "HAL (hw vp): ",
    // 13 characters, 76 remain for it.
    if (text.size() > 89) text.resize(89);
    return text;
}

void format_frame_rate(std::string& out, float fps, const platform::DisplayMode& mode, gfx::Format depth)
{
    const char* suffix = "";
    switch (depth) {
    case gfx::Format::D16: suffix = " (D16)"; break;
    case gfx::Format::D15S1: suffix = " (D15S1)"; break;
    case gfx::Format::D24X8: suffix = " (D24X8)"; break;
    case gfx::Format::D24S8: suffix = " (D24S8)"; break;
    case gfx::Format::D24X4S4: suffix = " (D24X4S4)"; break;
    case gfx::Format::D32: suffix = " (D32)"; break;
    default: break;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.02f fps (%ux%ux%d)%s", static_cast<double>(fps), mode.width, mode.height,
                  mode.format == gfx::Format::X8R8G8B8 ? 32 : 16, suffix);
    out.assign(text);
}

}  // namespace shell
