#include "shell/device_description.h"

#include <cstdio>

std::string describe_device(std::string_view kind_name, DeviceType type, std::uint32_t flags,
                            std::string_view adapter_description)
{
    const bool hal = type == DeviceType::Hal;
    std::string text(kind_name);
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
    if (text.size() > 89) text.resize(89);
    return text;
}

std::string frame_rate_text(float fps, const platform::DisplayMode& mode, platform::PixelFormat depth)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.02f fps (%ux%ux%d)", static_cast<double>(fps), mode.width, mode.height,
                  mode.format == platform::PixelFormat::X8R8G8B8 ? 32 : 16);
    std::string result(text);
    switch (depth) {
    case platform::PixelFormat::D16: result += " (D16)"; break;
    case platform::PixelFormat::D15S1: result += " (D15S1)"; break;
    case platform::PixelFormat::D24X8: result += " (D24X8)"; break;
    case platform::PixelFormat::D24S8: result += " (D24S8)"; break;
    case platform::PixelFormat::D24X4S4: result += " (D24X4S4)"; break;
    case platform::PixelFormat::D32: result += " (D32)"; break;
    default: break;
    }
    if (result.size() > 39) result.resize(39);
    return result;
}
