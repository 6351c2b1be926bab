// shell/adapter_enumeration.h: finds, once at start-up, what every adapter can do for the saver.
//
// For each adapter: links it with its monitor, lists its modes (shell/mode_rules.h), and keeps
// the device kinds (HAL, SW, and REF when allowed) that have at least one usable mode. A format
// is usable for a kind when the system accepts it full screen, the application accepts a
// vertex-processing behaviour for it, and (with a depth buffer) a depth format exists.
//
// Threading: main thread only.
#pragma once

#include "shell/adapter_record.h"
#include "shell/device_preferences.h"
#include "shell/saver_monitor.h"

#include <functional>
#include <vector>

namespace shell {

using AcceptDeviceFn = std::function<platform::Result(const gfx::Caps&, std::uint32_t, gfx::Format)>;

[[nodiscard]] std::vector<AdapterRecord> enumerate_adapters(const Direct3D& d3d, std::vector<SaverMonitor>& monitors,
                                                            const DevicePreferences& preferences, const AcceptDeviceFn& accept_device);

// The behaviour (create flags) accepted for `format`, trying pure, hardware and mixed vertex
// processing when the caps have hardware transform and lighting, then software. 0 when none.
[[nodiscard]] std::uint32_t find_behaviour(const gfx::Caps& caps, gfx::Format format, const DevicePreferences& preferences,
                                           const AcceptDeviceFn& accept_device);

// The depth format for a render-target format on an adapter, or Unknown.
[[nodiscard]] gfx::Format find_depth_format(const Direct3D& d3d, std::uint32_t adapter, gfx::DeviceKind type, gfx::Format format,
                                            const DevicePreferences& preferences);

}  // namespace shell
