/*
 * Turns the display list into monitor records and tests whether a window is at least as large as
 * one of them.
 */
#include "shell/saver_monitor.h"

#include <algorithm>

namespace shell {

std::vector<SaverMonitor> enumerate_monitors(const std::vector<platform::DisplayInfo>& displays)
{
    std::vector<SaverMonitor> monitors;
    for (std::size_t i = 0; i < displays.size() && monitors.size() < SaverMonitor::max_monitors; ++i) {
        const platform::DisplayInfo& display = displays[i];
        if (display.mirroring) continue;
        SaverMonitor monitor;
        monitor.adapter_description = display.adapter_name;
        monitor.monitor_description = display.monitor_name;
        // A detached display is still listed, with its descriptions but the default handle and
        // rect.
        if (display.attached) {
            monitor.handle = static_cast<std::uint32_t>(i + 1);
            monitor.rect = display.bounds;
        }
        monitors.push_back(std::move(monitor));
    }
    return monitors;
}

bool covers_a_monitor(const platform::WindowRect& window, const std::vector<SaverMonitor>& monitors)
{
    return std::any_of(monitors.begin(), monitors.end(), [&window](const SaverMonitor& monitor) {
        // Monitors of zero size are left out because any window would cover them. Only sizes are
        // compared, not positions: a 1920x1080 window covers a 1280x1024 monitor wherever either
        // lies.
        return monitor.handle != 0 && monitor.rect.width > 0 && monitor.rect.height > 0 && window.width >= monitor.rect.width &&
               window.height >= monitor.rect.height;
    });
}

}  // namespace shell
