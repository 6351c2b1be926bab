// params/media_color.h: a colour setting.
//
// Stored as 0x00BBGGRR (red in the low byte, the Windows colour-reference order). Vertices and
// device colours want 0xAARRGGBB, so d3d_color() swaps red and blue (alpha stays 0; callers
// add the alpha they draw with). The value is a 32-bit unsigned integer (the Windows
// `unsigned long`), so the parameter is a MediaParamT<std::uint32_t>.
// Depends on params/media_param_t.h. Single-threaded.
#pragma once

#include <cstdint>

#include "params/media_param_t.h"

class MediaColor : public MediaParamT<std::uint32_t> {
public:
    using MediaParamT<std::uint32_t>::MediaParamT;

    [[nodiscard]] std::uint8_t red() const { return static_cast<std::uint8_t>(value()); }
    [[nodiscard]] std::uint8_t green() const { return static_cast<std::uint8_t>(value() >> 8); }
    [[nodiscard]] std::uint8_t blue() const { return static_cast<std::uint8_t>(value() >> 16); }
    // (red << 16) | (green << 8) | blue.
    [[nodiscard]] std::uint32_t d3d_color() const
    {
        return static_cast<std::uint32_t>(red()) << 16 | static_cast<std::uint32_t>(green()) << 8 | blue();
    }
};
