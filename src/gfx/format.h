// gfx/format.h: how each pixel format is laid out in memory and stored in GL.
//
// Internal to the device. Depends on libepoxy for the GL enumerations. Pure lookup; any thread.
#pragma once

#include "gfx/types.h"

#include <cstddef>
#include <cstdint>

namespace gfx::detail {

struct FormatInfo {
    Format format = Format::Unknown;
    std::uint32_t bytes_per_pixel = 0;  // 0 for block-compressed formats
    std::uint32_t block_bytes = 0;      // bytes per 4x4 block of DXT formats, else 0
    unsigned gl_internal = 0;           // texture / renderbuffer internal format
    unsigned gl_format = 0;             // upload format (0: decoded on the CPU first)
    unsigned gl_type = 0;               // upload type
    int swizzle[4] = {0, 0, 0, 0};      // GL_RED.. per r, g, b, a; alpha 0: no swizzle
    bool depth = false;
    bool stencil = false;
    bool render_target = false;  // usable as a colour render target
    bool alpha_ignored = false;  // X formats: alpha reads as 1
};

// The format's description, or null for a format the device does not support.
[[nodiscard]] const FormatInfo* format_info(Format format);

// Row pitch in bytes of a level `width` pixels wide (a row of 4x4 blocks for DXT).
[[nodiscard]] std::uint32_t row_pitch(const FormatInfo& info, std::uint32_t width);
// Number of rows of that pitch in a level `height` pixels high.
[[nodiscard]] std::uint32_t row_count(const FormatInfo& info, std::uint32_t height);

// Decodes DXT1/3/5 blocks into 0xAARRGGBB words, rows top to bottom.
void decode_dxt(Format format, const std::byte* blocks, std::uint32_t width, std::uint32_t height, std::uint32_t* out);

}  // namespace gfx::detail
