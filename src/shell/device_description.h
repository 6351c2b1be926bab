// shell/device_description.h: the texts that describe a unit's device and its frame rate.
//
// Pure functions; the application may show them, this saver does not.
#pragma once

#include "platform/display.h"
#include "shell/direct3d.h"

#include <string>
#include <string_view>

namespace shell {

// "HAL (hw vp): <adapter>", "SW (simulated pure hw vp)", ...; at most 89 characters.
[[nodiscard]] std::string describe_device(std::string_view kind_name, gfx::DeviceKind type, std::uint32_t behaviour,
                                          std::string_view adapter_description);

// Writes "33.33 fps (1920x1080x32) (D16)" into `text` (the depth part only when `depth` is
// known; at most 39 characters). Reuses the string's storage: no allocation once it has held
// a text of that length, as it runs on the frame path.
void format_frame_rate(std::string& text, float frames_per_second, const platform::DisplayMode& mode, gfx::Format depth);

}  // namespace shell
