// shell/mode_rules.h: the rules that list, choose and fall back between display modes.
//
// Pure functions over the records of shell/adapter_record.h, so each rule is tested on its own.
//
// Threading: pure.
#pragma once

#include "shell/adapter_record.h"

#include <functional>
#include <optional>
#include <vector>

namespace shell {

struct ListedModes {
    std::vector<platform::DisplayMode> modes;  // refresh 0, sorted
    std::vector<gfx::Format> formats;          // the desktop format first, then each new one
};

// Keeps the X8R8G8B8 modes at least 640 x 400 once each (refresh rates do not count) and sorts
// them by width, then height ascending, then format descending.
[[nodiscard]] ListedModes list_modes(gfx::Format desktop_format, const std::vector<platform::DisplayMode>& adapter_modes);

// The full-screen mode of a kind: the user's mode when one is chosen; otherwise for a software
// kind the lowest mode (not 400 high), for the others the desktop's size (32-bit preferred).
// The first mode when nothing matches. The kind must have modes.
[[nodiscard]] std::uint32_t choose_fullscreen_mode(const DeviceKind& kind, const AdapterRecord& adapter);

// The kind a device of `adapter` uses: HAL unless the user disabled hardware, otherwise SW, and
// REF only when allowed and there is no SW kind. `windowed`: only kinds that can draw into a
// window on the desktop count. None when no kind fits.
[[nodiscard]] std::optional<std::uint32_t> choose_device_kind(const AdapterRecord& adapter, bool allow_reference, bool windowed);

// The mode to try after `current` failed to create, or none.
[[nodiscard]] std::optional<std::uint32_t> next_mode(const DeviceKind& kind, std::uint32_t current);

// The first depth format of D16, D15S1, D24X8, D24S8, D24X4S4, D32 that meets the minimum depth
// and stencil bits and that `accepted` takes; Unknown when none does.
[[nodiscard]] gfx::Format choose_depth_format(std::uint32_t min_depth_bits, std::uint32_t min_stencil_bits,
                                              const std::function<bool(gfx::Format)>& accepted);

}  // namespace shell
