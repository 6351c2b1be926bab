#include "layer_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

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

// The rain's script: katakana-like signs, written mirrored, and digits, as polylines on the
// 5 x 7 grid (x 0..4 across, y 0..6 down); "x,y x,y ..." joins its points, "|" starts a new
// line. Drawn by hand so that every glyph reads as a sign, not as scattered strokes.
constexpr std::array<const char*, 42> kGlyphs{{
    "0,0 4,0 3,2|2,1.5 2,3.5 0.5,6",                        // a
    "4,0 0,3|2.5,1.5 2.5,6",                                // i
    "2,0 2,1|0,2.5 0,1 4,1 4,3 1.5,6",                      // u
    "0,1.5 4,1.5 4,6 3,5.5|2,0 2,3 0,6",                    // ka
    "0,1.5 4,1|0,3.5 4,3|1.5,0 2.5,6",                      // ki
    "1.5,0 0,2|1,1 4,1 3.5,3 1,6",                          // ku
    "1,0 0,2.5|0.7,1.2 4,1.2|2.5,1.2 2.5,3 1,6",            // ke
    "0,1 4,1 4,5.5 0,5.5",                                  // ko
    "0,2 4,2|1,0.5 1,3.5|3,0.5 3,4 1.5,6",                  // sa
    "0.5,0.5 1.2,1.2|0,2.2 0.8,2.9|0.5,6 4,2",              // shi
    "0.5,0.8 3.5,0.8 0,6|2,3.2 4,6",                        // su
    "0,2.5 4,2 3,3.5|1.5,0 1.5,5.5 4,5.5",                  // se
    "0,0.8 1,2.3|4,0.5 3,3.5 1,6",                          // so
    "1.5,0 0,2|1,1 4,1 3,4 1,6|0.8,2.8 3.4,3.8",            // ta
    "3.5,0 0.5,1|0,2.5 4,2.5|2,1 2,4 1,6",                  // chi
    "0,0.5 0.6,1.8|1.8,0.2 2.3,1.5|4,0.5 3,4 1,6",          // tsu
    "0.5,0.5 3.5,0.5|0,2.2 4,2.2|2,2.2 2,4 1,6",            // te
    "1.5,0 1.5,6|1.5,2.5 3.8,3.8",                          // to
    "0,2 4,2|2.5,0 2.5,4 1,6",                              // na
    "0.5,0.8 3.5,0.8 0.5,6|1,3 3.8,5.5",                    // nu
    "3.5,0.5 3,3.5 0.5,6",                                  // no
    "1.3,1.5 0,5.5|2.7,1.5 4,5.5",                          // ha
    "0.5,0 0.5,5.5 4,5.5|0.5,2.5 3.5,1.5",                  // hi
    "0,1 4,1 3.5,3.5 1,6",                                  // fu
    "0,1 4,1 1.8,4|1.2,3 3,5.8",                            // ma
    "0.8,0.5 3.2,1.3|1,2.5 3,3.3|0.5,4.5 3.5,5.8",          // mi
    "3.5,0 0.5,6|0.8,2 3.8,5",                              // me
    "0.5,1 3.5,1|0,3 4,3|1.8,1 1.8,5.5 4,5.5",              // mo
    "0.5,1.5 3.2,1.5 3.2,5.5|0,5.5 4,5.5",                  // yu
    "0.5,0.5 3.5,0.5|0,2.2 4,2.2 3.5,4 1,6",                // ra
    "0.8,0.5 0.8,3.5|3.2,0 3.2,3.5 1.5,6",                  // ri
    "0.8,0 0.8,5.8 4,3.2",                                  // re
    "0,3 0,1 4,1 3.5,3.5 1.5,6",                            // wa
    "0.5,1 1.5,2|0.5,6 4,2",                                // n
    "1,1.2 2.2,0 2.2,6",                                    // 1
    "0,1 1,0 3,0 4,1 4,2.5 0,6 4,6",                        // 2
    "0,0 4,0 2,2.5 4,3.8 4,5 3,6 0,6",                      // 3
    "3,6 3,0 0,4 4,4",                                      // 4
    "4,0 0,0 0,2.5 3,2.5 4,3.5 4,5 3,6 0,6",                // 5
    "0,0 4,0 1.5,6",                                        // 7
    "1,0 3,0 4,1 4,2 0,4 0,5 1,6 3,6 4,5 4,4 0,2 0,1 1,0",  // 8
    "4,3 1,3 0,2 0,1 1,0 3,0 4,1 4,6",                      // 9
}};
constexpr int kFirstDigit = 34;  // digits are written as they are; the signs mirrored

// The strokes of glyph `k` (of any count: the script repeats).
std::vector<Stroke> glyph_strokes(int k)
{
    const int index = k % static_cast<int>(kGlyphs.size());
    const bool mirrored = index < kFirstDigit;
    std::vector<Stroke> strokes;
    std::string_view text = kGlyphs[static_cast<std::size_t>(index)];
    while (!text.empty()) {
        const std::size_t bar = text.find('|');
        std::string_view line = text.substr(0, bar);
        text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
        float px = 0, py = 0;
        bool first = true;
        while (!line.empty()) {
            const std::size_t space = line.find(' ');
            const std::string point{line.substr(0, space)};
            line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
            float x = std::stof(point), y = std::stof(point.substr(point.find(',') + 1));
            if (mirrored) x = 4 - x;
            if (!first) strokes.push_back({px, py, x, y});
            px = x, py = y, first = false;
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
    std::vector<std::vector<Stroke>> glyphs;
    for (int k = 0; k < count; ++k) glyphs.push_back(glyph_strokes(k));
    // The glyph sits in the middle of its band with a margin, on a 5 x 7 grid.
    const float grid_x = static_cast<float>(width) * 0.62f / 4.0f, grid_y = cell * 0.72f / 6.0f;
    const float left = static_cast<float>(width) * 0.19f;
    const float pen = static_cast<float>(width) * 0.055f;
    for (int y = 0; y < height; ++y) {
        const int k = std::min(static_cast<int>(static_cast<float>(y) / cell), count - 1);
        const std::vector<Stroke>& strokes = glyphs[static_cast<std::size_t>(k)];
        const float top = static_cast<float>(k) * cell + cell * 0.14f;
        for (int x = 0; x < width; ++x) {
            const float gx = (static_cast<float>(x) + 0.5f - left) / grid_x;
            const float gy = (static_cast<float>(y) + 0.5f - top) / grid_y;
            float d = 1e9f;
            for (const Stroke& stroke : strokes) d = std::min(d, distance_to(stroke, gx, gy) * grid_x);
            const float core = 1.0f - smoothstep(pen - 0.75f, pen + 0.75f, d);
            const float glow = 0.25f * std::exp(-d / (pen * 2.5f));
            rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(clamp01(std::max(core, glow)) * 255.0f));
        }
    }
    return rgba;
}

// The two nearest of the jittered cell centres around (x, y), one per unit cell, each at
// `margin` to 1 - `margin` of its cell: distances, the nearest's hash and the offset from it.
struct NearestCells {
    float d1 = 1e9f, d2 = 1e9f;
    std::uint32_t nearest = 0;
    float ox = 0, oy = 0;
};

NearestCells nearest_cells(float x, float y, std::uint32_t seed, float margin)
{
    NearestCells n;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            const std::uint32_t h = hash2(cx + i, cy + j, seed);
            const float sx = static_cast<float>(cx + i) + margin + (1.0f - 2.0f * margin) * unit(h),
                        sy = static_cast<float>(cy + j) + margin + (1.0f - 2.0f * margin) * unit(hash(h));
            const float d = std::hypot(x - sx, y - sy);
            if (d < n.d1) {
                n.d2 = n.d1, n.d1 = d, n.nearest = h, n.ox = x - sx, n.oy = y - sy;
            } else if (d < n.d2) {
                n.d2 = d;
            }
        }
    }
    return n;
}

Picture paint_riverbed(int width, int height)
{
    Picture picture(width, height);
    const float scale = 7.0f / static_cast<float>(height);  // about seven pebbles down the picture
    const Rgb sand = hex(0xB59B72), stones[] = {hex(0x6F6A63), hex(0x8A7A66), hex(0x4E5A58), hex(0xA08F7C), hex(0x5E4C42), hex(0x7D8079)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float px = static_cast<float>(x) * scale, py = static_cast<float>(y) * scale;
            // The nearest pebble centre and the distance to the second nearest give each pebble
            // its outline; a little noise keeps them from looking cut.
            const float wx = px + 0.25f * fbm(px * 0.8f, py * 0.8f, 41, 3), wy = py + 0.25f * fbm(px * 0.8f, py * 0.8f, 43, 3);
            const auto [d1, d2, nearest, ox, oy] = nearest_cells(wx, wy, 977, 0.2f);
            const float gap = d2 - d1;  // 0 on the border between two pebbles
            // Round stones of their own size, with sand between them where they do not touch.
            const float radius = 0.36f + 0.12f * unit(hash(nearest + 7u));
            const float inside = smoothstep(radius, radius - 0.04f, d1) * smoothstep(0.02f, 0.07f, gap);
            // Wet and rounded, lit from the upper left: brighter on that side, a glint near the
            // top, dark towards the rim, speckled with grains.
            const float rx = ox / radius, ry = oy / radius;
            const float dome = std::sqrt(clamp01(1.0f - rx * rx - ry * ry));
            const float light = clamp01(0.35f + 0.45f * dome - 0.4f * (rx + ry));
            const float glint = std::pow(clamp01(1.0f - std::hypot(rx + 0.4f, ry + 0.4f) / 0.3f), 2.0f);
            const float grain = 0.86f + 0.14f * fbm(px * 24.0f, py * 24.0f, nearest, 2) + 0.08f * fbm(px * 70.0f, py * 70.0f, 71, 1);
            const Rgb stone = stones[nearest % 6] * (0.5f + 0.8f * light) * grain + hex(0xF4F0E6) * (0.3f * glint);
            // Sand, rippled and grainy, in the stones' shadow towards the lower right.
            const float shadow = smoothstep(radius + 0.12f, radius - 0.02f, std::hypot(ox - 0.06f, oy - 0.06f));
            const float sand_grain = 0.8f + 0.12f * std::sin((px * 0.6f + py * 2.2f + fbm(px, py, 59, 2)) * 6.0f) +
                                     0.1f * fbm(px * 4.0f, py * 4.0f, 53, 3) + 0.1f * fbm(px * 60.0f, py * 60.0f, 57, 1);
            const Rgb ground = sand * sand_grain * (1.0f - 0.45f * shadow);
            Rgb c = mix(ground, stone, inside);
            // Caustics: the bright net that the ripples focus sunlight into, the borders of
            // smaller warped cells.
            const float qx = px * 2.6f + 0.5f * fbm(px * 1.3f, py * 1.3f, 63, 3), qy = py * 2.6f + 0.5f * fbm(px * 1.3f, py * 1.3f, 67, 3);
            const NearestCells net = nearest_cells(qx, qy, 881, 0.0f);
            const float caustic =
                std::pow(1.0f - smoothstep(0.0f, 0.1f, net.d2 - net.d1), 2.0f) * (0.12f + 0.14f * fbm(px * 0.7f, py * 0.7f, 69, 2));
            c = c + hex(0xFFF6D8) * caustic;
            // The water's own colour, a little deeper towards the top.
            const float depth = 0.12f + 0.16f * (1.0f - static_cast<float>(y) / static_cast<float>(height));
            picture.at(x, y) = mix(c, hex(0x2E6F73), depth);
        }
    }
    return picture;
}

namespace {

void put(std::vector<std::uint8_t>& rgba, int width, int x, int y, Rgb c, float alpha)
{
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    rgba[i + 0] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255.0f));
    rgba[i + 1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255.0f));
    rgba[i + 2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255.0f));
    rgba[i + 3] = static_cast<std::uint8_t>(std::lround(clamp01(alpha) * 255.0f));
}

// Position in the ball: x right, y down, the circle of radius 1 (508 / 512 of the half size).
template <class Paint>
std::vector<std::uint8_t> paint_ball(int size, Paint&& paint)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
    const float half = static_cast<float>(size) * 0.5f, radius = half * 508.0f / 512.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = (static_cast<float>(x) + 0.5f - half) / radius, py = (static_cast<float>(y) + 0.5f - half) / radius;
            const float r = std::sqrt(px * px + py * py);
            if (r > 1.0f) continue;
            Rgb colour{1, 1, 1};
            const float alpha = paint(px, py, r, colour);
            put(rgba, size, x, y, colour, alpha);
        }
    }
    return rgba;
}

}  // namespace

std::vector<std::uint8_t> paint_ball_highlight(int size)
{
    return paint_ball(size, [](float x, float y, float r, Rgb& colour) {
        // A window's reflection: a soft, slightly squashed spot up and to the left.
        const float sx = (x + 0.38f) / 0.26f, sy = (y + 0.45f) / 0.17f;
        const float spot = std::exp(-(sx * sx + sy * sy) * 1.6f);
        // A thin crescent hugging the upper-left rim.
        const float angle = std::atan2(y, x);  // -pi/2 is straight up
        const float along = std::exp(-std::pow((angle + 2.2f) / 0.75f, 2.0f));
        const float crescent = along * smoothstep(0.80f, 0.93f, r) * (1.0f - smoothstep(0.95f, 0.995f, r));
        colour = mix(Rgb{1, 1, 1}, hex(0xDDEBFF), 0.4f);
        return std::max(spot * 0.85f, crescent * 0.7f);
    });
}

std::vector<std::uint8_t> paint_ball_rim(int size)
{
    return paint_ball(size, [](float x, float y, float r, Rgb& colour) {
        // Glass thickens towards the edge as the eye sees it: a bright, slightly blue rim.
        const float rim = std::pow(smoothstep(0.72f, 1.0f, r), 2.2f) * 0.55f;
        // Light gathered low inside the ball, opposite the highlight.
        const float cx = (x - 0.18f) / 0.5f, cy = (y - 0.62f) / 0.22f;
        const float caustic = std::exp(-(cx * cx + cy * cy) * 1.4f) * 0.28f;
        colour = rim > caustic ? hex(0xCFE4FF) : hex(0xFFF4DA);
        return std::max(rim, caustic);
    });
}

std::vector<std::uint8_t> paint_ball_stand(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    const Rgb dark = hex(0x2A1A0C), bronze = hex(0x9A6A32), light = hex(0xF2CF8A);
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        // Half width of the profile at this height: collar, waist, foot.
        float hw = 0.0f;
        if (v < 0.22f)
            hw = 0.46f - 0.10f * smoothstep(0.0f, 0.22f, v);
        else if (v < 0.62f)
            hw = 0.36f - 0.14f * std::sin((v - 0.22f) / 0.40f * 3.14159f);
        else if (v < 0.94f)
            hw = 0.36f + 0.12f * smoothstep(0.62f, 0.90f, v);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 0.5f;
            const float edge = hw - std::fabs(u);
            if (edge <= 0.0f) continue;
            // Turned metal: lit from the upper left, a bright band, dark at the silhouette.
            const float across = u / std::max(hw, 1e-3f);
            float shade = 0.55f - 0.35f * across + 0.5f * std::exp(-std::pow((across + 0.45f) / 0.18f, 2.0f));
            shade *= 1.0f - 0.5f * smoothstep(0.6f, 1.0f, std::fabs(across));
            // Grooves between the parts.
            for (float groove : {0.22f, 0.62f, 0.90f}) shade *= 1.0f - 0.45f * std::exp(-std::pow((v - groove) / 0.012f, 2.0f));
            const Rgb c = shade < 0.5f ? mix(dark, bronze, shade * 2.0f) : mix(bronze, light, (shade - 0.5f) * 2.0f);
            put(rgba, width, x, y, c, smoothstep(0.0f, 0.004f, edge));
        }
    }
    return rgba;
}

}  // namespace scenegen
