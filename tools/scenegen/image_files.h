// scenegen/image_files.h: a float RGB picture and the two file writers the generator needs.
//
// Writing dithers to 8 bits with a fixed hash pattern, so smooth gradients do not band and the
// output stays reproducible. Errors throw std::runtime_error with the path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "noise.h"

namespace scenegen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row-major, top row first, channels in [0, 1]

    Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

// A picture of width x height; paint(u, v) gives each pixel, u and v in (0, 1) at its centre.
template <class Paint>
Picture paint_picture(int width, int height, Paint paint)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = paint((static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                               (static_cast<float>(y) + 0.5f) / static_cast<float>(height));
    return p;
}

void write_jpeg(const std::filesystem::path& path, const Picture& picture, int quality);

// An 8-bit PNG of 1 (grey), 3 (RGB) or 4 (RGBA) channels, rows top first.
void write_png(const std::filesystem::path& path, int width, int height, int channels, const std::vector<std::uint8_t>& bytes);

}  // namespace scenegen
