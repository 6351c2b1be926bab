#include "fire_pictures.h"

#include <cmath>

#include "brush_pictures.h"
#include "noise.h"

namespace scenegen {

std::vector<std::uint8_t> paint_fire_pattern(int size, bool tall)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const int tongues = tall ? 7 : 5;  // noise cells across: about one tongue each
    for (int x = 0; x < size; ++x) {
        const float u = static_cast<float>(x) / static_cast<float>(size);
        // Each column's flame height: broad tongues from coarse noise, ragged by finer noise,
        // made pointed by raising the coarse shape to a power.
        const float coarse = 0.5f + 0.5f * gradient_noise(u * static_cast<float>(tongues), 0.37f, 301, tongues);
        const float fine = gradient_noise(u * static_cast<float>(tongues * 4), 1.71f, 302, tongues * 4);
        const float height = (tall ? 0.45f : 0.35f) + (tall ? 0.5f : 0.45f) * coarse * coarse + 0.06f * fine;
        for (int y = 0; y < size; ++y) {
            const float up = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(size);  // 0 at the bottom edge
            // Hottest at the root of each tongue, cooling towards its tip, over a thin hot bed.
            const float body = 1.0f - smoothstep(height * 0.2f, height, up);
            const float cooling = 1.0f - clamp01(up / std::max(height, 0.01f));
            const float bed = 1.0f - smoothstep(0.0f, 0.1f, up);
            const float heat = clamp01(body * (0.45f + 0.55f * cooling) + bed * 0.35f);
            grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::lround(heat * 255.0f));
        }
    }
    return grey;
}

std::vector<std::uint8_t> paint_fire_noise(int size)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const int cells = 6;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size) * cells;
            const float v = static_cast<float>(y) / static_cast<float>(size) * cells;
            const float n = fbm(u, v, 417, 4, 0.5f, cells);
            grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::clamp(128.0f + n * 160.0f, 0.0f, 255.0f));
        }
    }
    return grey;
}

std::vector<std::uint8_t> paint_haze_bump(int size)
{
    return paint_bump_map(size, {.cells = 3, .seed = 623, .octaves = 3, .steepness = 3.0f});
}

}  // namespace scenegen
