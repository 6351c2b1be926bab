// shell/device_preferences.h: how the saver wants its devices made (depth buffer, reference
// device, minimum depth and stencil bits, swap effects). Plain data the application sets in its
// constructor; read by enumeration and device set-up.
#pragma once

#include "shell/direct3d.h"

#include <cstdint>

namespace shell {

struct DevicePreferences {
    bool use_depth_buffer = false;  // the application turns it on
    bool allow_reference = false;   // REF kinds are never used unless set
    bool multithreaded = false;
    bool one_screen_only = false;
    std::uint32_t min_depth_bits = 16;
    std::uint32_t min_stencil_bits = 0;
    gfx::SwapEffect fullscreen_swap = gfx::SwapEffect::Discard;
    gfx::SwapEffect windowed_swap = gfx::SwapEffect::Copy;
};

}  // namespace shell
