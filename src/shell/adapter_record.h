// shell/adapter_record.h: what one adapter can do for the saver, found once at start-up, and
// the user's per-screen choices for it.
//
// Plain data, filled by enumerate_adapters (shell/adapter_enumeration.h) and read_screen_settings
// (shell/screen_settings.h).
#pragma once

#include "shell/direct3d.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct ModeEntry {
    std::uint32_t width = 0;  // pixels
    std::uint32_t height = 0;
    gfx::Format format = gfx::Format::Unknown;
    std::uint32_t behaviour = 0;  // create flags for this format
    gfx::Format depth_format = gfx::Format::Unknown;
};

// The name a device kind goes by in descriptions: "HAL", "SW" or "REF".
[[nodiscard]] constexpr std::string_view kind_name(gfx::DeviceKind type)
{
    return type == gfx::DeviceKind::Hardware ? "HAL" : type == gfx::DeviceKind::Software ? "SW" : "REF";
}

struct DeviceKind {
    static constexpr std::uint32_t max_modes = 150;  // further modes are dropped
    static constexpr std::uint32_t no_mode = 0xFFFF;

    gfx::DeviceKind device_type = gfx::DeviceKind::Hardware;
    gfx::Caps caps;
    std::string name;  // "HAL", "SW" or "REF"
    bool windowed_capable = false;
    std::vector<ModeEntry> modes;  // sorted: width, height ascending, format descending
    std::uint32_t chosen_mode = no_mode;
};

struct AdapterRecord {
    std::int32_t monitor_index = -1;
    AdapterIdentifier identifier;
    platform::DisplayMode desktop_mode;
    std::vector<DeviceKind> kinds;  // HAL, SW, REF order, only kinds with modes; at most 3
    bool hardware_present = false;
    bool hardware_usable = false;
    bool software_present = false;
    bool software_usable = false;
    // The user's choices (per-screen settings). Width 0 means "Automatic".
    std::uint32_t chosen_width = 0;
    std::uint32_t chosen_height = 0;
    gfx::Format chosen_format = gfx::Format::Unknown;
    bool leave_black = false;
    bool disable_hardware = false;
    std::uint32_t chosen_kind = 0;  // kind used by a windowed device
    platform::Window* device_window = nullptr;
};

}  // namespace shell
