// scenegen/rgba.h: painting RGBA bytes (sprites and masks) from a function of the position.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "noise.h"

namespace scenegen {

// Colour and cover of one pixel.
struct Rgba {
    Rgb colour;
    float alpha = 0;
};

// RGBA bytes of width x height; paint(u, v) gives each pixel, u and v in (0, 1) at its centre.
template <class Paint>
std::vector<std::uint8_t> paint_rgba(int width, int height, Paint paint)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(clamp01(c) * 255.0f)); };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba px = paint((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                                  (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            out[0] = byte(px.colour.r);
            out[1] = byte(px.colour.g);
            out[2] = byte(px.colour.b);
            out[3] = byte(px.alpha);
        }
    }
    return rgba;
}

// A brush mask: white pixels whose alpha is alpha(u, v).
template <class Alpha>
std::vector<std::uint8_t> paint_mask(int width, int height, Alpha alpha)
{
    return paint_rgba(width, height, [&](float u, float v) { return Rgba{{1, 1, 1}, alpha(u, v)}; });
}

}  // namespace scenegen
