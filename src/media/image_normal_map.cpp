/*
 * Derives surface normals from a height picture and stores them as BGRA bytes. The source level is
 * converted to BGRA and reduced to one float height per pixel, so the main loop needs no knowledge
 * of the format. Each normal then comes from the differences between the left and right and the
 * upper and lower neighbours, with coordinates past an edge brought back inside separately for
 * each axis. A level that cannot be converted gives an empty result.
 */
#include "media/image_normal_map.h"

#include <algorithm>
#include <cmath>

namespace media {
namespace {

float height_of(const std::uint8_t* bgra, std::uint32_t channel)
{
    const float b = bgra[0] / 255.0f, g = bgra[1] / 255.0f, r = bgra[2] / 255.0f, a = bgra[3] / 255.0f;
    switch (channel) {
    case normal_map_channel::blue: return b;
    case normal_map_channel::green: return g;
    case normal_map_channel::alpha: return a;
    case normal_map_channel::luminance: return 0.2125f * r + 0.7154f * g + 0.0721f * b;
    default: return r;  // red, and any value that names no single channel
    }
}

// Brings a coordinate one step outside back into range. For size 4, wrapping turns -1 into 3 and 4
// into 0, while mirroring turns them into 0 and 3. The addition of n keeps the remainder from
// going negative.
std::uint32_t neighbour(std::int64_t i, std::uint32_t size, bool mirror)
{
    const auto n = static_cast<std::int64_t>(size);
    if (i >= 0 && i < n) return static_cast<std::uint32_t>(i);
    // Mirroring repeats the edge pixel (..., 1, 0 | 0, 1, ...), as mirrored addressing does.
    if (mirror) return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i < 0 ? -i - 1 : 2 * n - 1 - i, 0, n - 1));
    return static_cast<std::uint32_t>((i + n) % n);
}

std::uint8_t biased(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<std::uint8_t> compute_normal_map(ImageFormat format, const ImageLevel& level, std::uint32_t flags, std::uint32_t channel,
                                             float amplitude)
{
    const std::vector<std::uint8_t> bgra = to_bgra(format, level);
    if (bgra.empty()) return {};
    const std::uint32_t w = level.width, h = level.height;
    std::vector<float> heights(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = height_of(&bgra[i * 4], channel);
    const bool mirror_u = (flags & normal_map_flags::mirror_u) != 0;
    const bool mirror_v = (flags & normal_map_flags::mirror_v) != 0;
    const float sign = (flags & normal_map_flags::invert_sign) != 0 ? -1.0f : 1.0f;
    const bool occlusion = (flags & normal_map_flags::compute_occlusion) != 0;
    auto at = [&](std::int64_t x, std::int64_t y) {
        return heights[static_cast<std::size_t>(neighbour(y, h, mirror_v)) * w + neighbour(x, w, mirror_u)];
    };
    std::vector<std::uint8_t> out(bgra.size());
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // The cast comes before the subtraction because x is unsigned: at x = 0, x - 1 would
            // become a huge positive index instead of -1.
            const float dx = (at(x + 1, y) - at(static_cast<std::int64_t>(x) - 1, y)) * 0.5f * amplitude;
            const float dy = (at(x, y + 1) - at(x, static_cast<std::int64_t>(y) - 1)) * 0.5f * amplitude;
            // Inverting the sign reverses all three components. Since nz starts at 1 or -1, the
            // length is at least 1 and the divisions below cannot meet zero. A flat area gives (0,
            // 0, 1), stored as blue 255, green 128, red 128.
            float nx = -dx * sign, ny = -dy * sign, nz = sign;
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= length;
            ny /= length;
            nz /= length;
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * w + x) * 4];
            o[0] = biased(nz);
            o[1] = biased(ny);
            o[2] = biased(nx);
            // The occlusion term: how much of the hemisphere above stays open, from the slope.
            o[3] = occlusion ? static_cast<std::uint8_t>(std::lround(std::abs(nz) * 255.0f)) : 255;
        }
    }
    return out;
}

}  // namespace media
