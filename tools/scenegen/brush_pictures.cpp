#include "brush_pictures.h"

#include <cmath>

#include "noise.h"
#include "pictures.h"
#include "rgba.h"

namespace scenegen {

std::vector<std::uint8_t> paint_bump_map(int size, const BumpStyle& style)
{
    // Heights of tileable noise, turned into normals by central differences across the wrap.
    const int cells = style.cells;
    std::vector<float> height(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    auto at = [&](int x, int y) -> float& {
        return height[static_cast<std::size_t>((y + size) % size) * static_cast<std::size_t>(size) +
                      static_cast<std::size_t>((x + size) % size)];
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size) * cells;
            const float v = static_cast<float>(y) / static_cast<float>(size) * cells;
            at(x, y) = fbm(u, v, style.seed, style.octaves, 0.5f, cells);
        }
    }
    const float steepness = style.steepness;
    std::vector<std::uint8_t> rgb(height.size() * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (at(x + 1, y) - at(x - 1, y)) * steepness;
            const float dy = (at(x, y + 1) - at(x, y - 1)) * steepness;
            const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
            const float n[3] = {-dx / length, -dy / length, 1.0f / length};
            for (int c = 0; c < 3; ++c) {
                rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 3 +
                    static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::lround(clamp01(n[c] * 0.5f + 0.5f) * 255.0f));
            }
        }
    }
    return rgb;
}

std::vector<std::uint8_t> paint_water_bump(int size)
{
    // Several octaves, so both swell and fine chop show.
    return paint_bump_map(size, {.cells = 4, .seed = 907, .octaves = 5, .steepness = 6.0f});
}

// The lake of paint_misty_lake lies below its horizon at 0.58 of the height; the mask fades
// in just under the shore so the reeds and the shore line stay still.
std::vector<std::uint8_t> paint_lake_mask(int width, int height)
{
    return paint_mask(width, height, [](float, float v) { return smoothstep(0.585f, 0.61f, v); });
}

// The sun of paint_misty_lake stands at (0.32, 0.42), setting behind the far ridge; the disc
// is round on a 16:9 picture and stops at the ridge, which stands dark against the light
// rather than lit by it.
std::vector<std::uint8_t> paint_sun_mask(int width, int height)
{
    return paint_mask(width, height, [](float u, float v) {
        constexpr float aspect = 16.0f / 9.0f;
        const float dx = (u - 0.32f) * aspect, dy = v - 0.42f;
        const float ridge = misty_lake_far_ridge(u, aspect);
        return smoothstep(0.16f, 0.0f, std::sqrt(dx * dx + dy * dy)) * smoothstep(ridge + 0.004f, ridge - 0.004f, v);
    });
}

}  // namespace scenegen
