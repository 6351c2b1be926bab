// bench/bench_pictures.h: picture files the benchmarks build their documents from.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// A 24-bit BMP of w x h pixels coloured by colour(x, y) = 0xRRGGBB.
template <std::invocable<std::uint32_t, std::uint32_t> Colour>
std::vector<std::byte> bmp(std::uint32_t w, std::uint32_t h, Colour colour)
{
    const std::uint32_t row = (w * 3 + 3) & ~3u, size = 54 + row * h;
    std::vector<std::byte> out(size);
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::byte>(v >> (8 * i) & 0xFF);
    };
    out[0] = std::byte{'B'};
    out[1] = std::byte{'M'};
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) put(54 + y * row + x * 3, colour(x, y), 3);
    }
    return out;
}

// The same of one colour (0xRRGGBB).
inline std::vector<std::byte> bmp(std::uint32_t w, std::uint32_t h, std::uint32_t colour)
{
    return bmp(w, h, [colour](std::uint32_t, std::uint32_t) { return colour; });
}

// A 32-bit TGA of w x h white pixels whose alpha falls from 255 at the top row to 0 at the
// bottom: a brush mask that covers the whole picture with every level of cover.
inline std::vector<std::byte> tga_gradient_mask(std::uint32_t w, std::uint32_t h)
{
    std::vector<std::byte> out(18 + static_cast<std::size_t>(w) * h * 4, std::byte{0xFF});
    for (std::size_t i = 0; i < 18; ++i) out[i] = std::byte{0};
    out[2] = std::byte{2};
    out[12] = static_cast<std::byte>(w & 0xFF);
    out[13] = static_cast<std::byte>(w >> 8);
    out[14] = static_cast<std::byte>(h & 0xFF);
    out[15] = static_cast<std::byte>(h >> 8);
    out[16] = std::byte{32};
    out[17] = std::byte{0x28};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            out[18 + (static_cast<std::size_t>(y) * w + x) * 4 + 3] = static_cast<std::byte>(255 - y * 255 / h);
    return out;
}

}  // namespace bench
