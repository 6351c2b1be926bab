// gfx/adapter.h: what the machine's OpenGL implementation is, for device enumeration.
//
// The engine sees one adapter per GL implementation reachable through SDL. Its kind is the
// hardware kind unless the renderer is a software rasteriser (llvmpipe, softpipe, swrast and
// the like), which is the software kind. The probe makes a hidden 1x1 window and a context,
// reads the renderer strings and limits, and frees both: cheap enough to run at start-up.
//
// Depends on platform/sdl_video.h, SDL2, libepoxy. Threading: main thread (SDL video).
#pragma once

#include "platform/result.h"
#include "platform/sdl_video.h"

#include <cstdint>
#include <string>

namespace gfx {

enum class DeviceKind : std::uint32_t {
    Hardware = 1,   // HAL
    Reference = 2,  // REF, never offered
    Software = 3,   // SW
};

struct AdapterInfo {
    std::string description;  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
    std::string vendor;       // GL_VENDOR
    std::string driver;       // GL_VERSION
    DeviceKind kind = DeviceKind::Hardware;
    std::uint32_t max_texture_size = 0;  // pixels, per side
    bool clip_control = false;           // ARB_clip_control (required for a device)
};

// True when the renderer string names a software rasteriser.
[[nodiscard]] bool is_software_renderer(const std::string& renderer);

// Probes the GL implementation on the given video driver. Fails (not_available) when no
// OpenGL 3.3 core context with clip control can be made.
platform::Result probe_adapter(AdapterInfo& out, platform::VideoDriver driver = platform::VideoDriver::Automatic);

}  // namespace gfx
