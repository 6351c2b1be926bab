// shell/saver_monitor.h: the monitors the saver covers, taken from the platform's display list.
//
// At most nine; a display that is not attached to the desktop is listed without a handle and
// gets no window; mirroring outputs are skipped. The handle of a monitor is its display's index
// in the list plus one, so adapters (shell/direct3d.h) refer to monitors the same way.
//
// Threading: main thread only.
#pragma once

#include "platform/display.h"
#include "platform/window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shell {

struct StatusBox {
    float x = 0.0f;  // window client pixels
    float y = 0.0f;
    float width = 0.0f;  // 0 = not placed yet
    float height = 0.0f;
    float vx = 0.0f;  // pixels per second
    float vy = 0.0f;
};

struct SaverMonitor {
    static constexpr std::size_t max_monitors = 9;

    std::string adapter_description;
    std::string monitor_description;
    std::uint32_t handle = 0;            // 0 = not attached to the desktop
    platform::WindowRect rect;           // desktop pixels
    std::int32_t adapter_index = -1;     // the adapter that drives it, -1 until matched
    platform::Window* window = nullptr;  // the saver window on this monitor (owned by the saver)
    StatusBox status;
};

[[nodiscard]] std::vector<SaverMonitor> enumerate_monitors(const std::vector<platform::DisplayInfo>& displays);

// Whether a window of `window`'s size fills at least one attached monitor. A host's window
// (XScreenSaver's) is the saver proper when it does, and a settings preview pane when it does
// not; only its size is compared, because a host may report its window's place relative to a
// parent of its own.
[[nodiscard]] bool covers_a_monitor(const platform::WindowRect& window, const std::vector<SaverMonitor>& monitors);

}  // namespace shell
