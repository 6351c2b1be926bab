#include "layer_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "noise.h"

namespace scenegen {

namespace {

struct Stroke {
    float x0, y0, x1, y1;  // grid units, 0..4 across and 0..6 down
};

float distance_to(const Stroke& s, float x, float y)
{
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length2 = dx * dx + dy * dy;
    const float t = length2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length2, 0.0f, 1.0f) : 0.0f;
    const float ex = s.x0 + t * dx - x, ey = s.y0 + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

// Strokes of glyph `k`: a few joined segments on grid points, hashed from k, so glyphs read as
// a script without being any real one.
std::array<Stroke, 5> glyph_strokes(int k, int& used)
{
    std::array<Stroke, 5> strokes{};
    std::uint32_t h = hash(static_cast<std::uint32_t>(k) * 2654435761u + 17u);
    auto next = [&](std::uint32_t n) {
        h = hash(h + 0x9E3779B9u);
        return static_cast<float>(h % n);
    };
    used = 3 + static_cast<int>(next(3));
    float x = next(5), y = next(3);
    for (int i = 0; i < used; ++i) {
        // Horizontal, vertical or diagonal steps: the angular look of the rain's glyphs.
        float nx = x, ny = y;
        switch (static_cast<int>(next(4))) {
        case 0: nx = next(5); break;
        case 1: ny = std::min(6.0f, y + 2 + next(4)); break;
        case 2: nx = next(5), ny = std::min(6.0f, y + 1 + next(3)); break;
        default: nx = next(5), ny = next(7); break;
        }
        if (nx == x && ny == y) ny = y < 3 ? 6 : 0;
        strokes[static_cast<std::size_t>(i)] = {x, y, nx, ny};
        x = nx, y = ny;
    }
    if ((hash(static_cast<std::uint32_t>(k) + 5u) & 1u) != 0) {
        for (int i = 0; i < used; ++i) {
            strokes[static_cast<std::size_t>(i)].x0 = 4 - strokes[static_cast<std::size_t>(i)].x0;
            strokes[static_cast<std::size_t>(i)].x1 = 4 - strokes[static_cast<std::size_t>(i)].x1;
        }
    }
    return strokes;
}

}  // namespace

std::vector<std::uint8_t> paint_glyph_strip(int width, int count)
{
    const int height = (count - 2) * width;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    const float cell = static_cast<float>(height) / static_cast<float>(count);
    // The glyph sits in the middle of its band with a margin, on a 5 x 7 grid.
    const float grid_x = static_cast<float>(width) * 0.62f / 4.0f, grid_y = cell * 0.72f / 6.0f;
    const float left = static_cast<float>(width) * 0.19f;
    const float pen = static_cast<float>(width) * 0.055f;
    for (int y = 0; y < height; ++y) {
        const int k = std::min(static_cast<int>(static_cast<float>(y) / cell), count - 1);
        int used = 0;
        const auto strokes = glyph_strokes(k, used);
        const float top = static_cast<float>(k) * cell + cell * 0.14f;
        for (int x = 0; x < width; ++x) {
            const float gx = (static_cast<float>(x) + 0.5f - left) / grid_x;
            const float gy = (static_cast<float>(y) + 0.5f - top) / grid_y;
            float d = 1e9f;
            for (int i = 0; i < used; ++i) d = std::min(d, distance_to(strokes[static_cast<std::size_t>(i)], gx, gy) * grid_x);
            const float core = 1.0f - smoothstep(pen - 0.75f, pen + 0.75f, d);
            const float glow = 0.25f * std::exp(-d / (pen * 2.5f));
            rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(clamp01(std::max(core, glow)) * 255.0f));
        }
    }
    return rgba;
}

}  // namespace scenegen
