/*
 * Paints two backgrounds and six sprites from formulas and writes them as image files. Painters
 * work on u and v, a pixel's centre as fractions of width and height, with v growing downwards.
 * The backgrounds layer colours from back to front into a float Picture, which write_jpeg dithers
 * down to bytes; the sprites hand a lambda to rgba, which rounds straight to bytes for write_png.
 * Nothing is kept between calls, so the painters can run in any order.
 */
#include "family_pictures.h"

#include <algorithm>
#include <cmath>

#include "noise.h"

namespace scenegen {
namespace {

constexpr float kPi = 3.14159265f;

// The tree line's top edge across the meadow picture (fraction of the height), shared by the
// picture and the mask that moves it.
float tree_line(float u) { return 0.56f - 0.05f * (0.5f + 0.5f * fbm1(u * 9.0f, 71, 5)) - 0.035f * std::fabs(fbm1(u * 40.0f, 72, 3)); }

// RGBA bytes with every pixel from `paint` (colour and alpha in [0, 1]).
template <class Paint>
std::vector<std::uint8_t> rgba(int width, int height, Paint paint)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            Rgb c;
            float a = 0;
            paint(u, v, c, a);
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
            // Clamping first lets painters overshoot: 1.2 still gives 255, and 0.5 gives 127.5,
            // rounded to 128.
            out[i + 0] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255.0f));
            out[i + 1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255.0f));
            out[i + 2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255.0f));
            out[i + 3] = static_cast<std::uint8_t>(std::lround(clamp01(a) * 255.0f));
        }
    }
    return out;
}

}  // namespace

// Each block covers or tints what the earlier ones left in c: water, light, specks, sand, rocks,
// then weed in front. Moving a block changes what hides what.
Picture paint_underwater(int width, int height)
{
    Picture p(width, height);
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            // Deeper is darker and bluer; the surface glows pale green above.
            Rgb c = mix(hex(0x3fa6a8), hex(0x06263f), smoothstep(0.0f, 0.85f, v));
            c = c + hex(0x9fe0d0) * (0.35f * std::exp(-v * 9.0f));
            // Caustic shimmer near the surface.
            const float caustic = std::fabs(fbm(u * 10.0f * aspect, v * 14.0f, 31, 4));
            // The net of light lies where the noise crosses zero: smoothstep with its edges in
            // falling order gives 1 there and 0 from 0.08 outwards.
            c = c + hex(0xbff5e8) * (0.10f * smoothstep(0.08f, 0.0f, caustic) * std::exp(-v * 9.0f));
            // Drifting specks.
            const std::uint32_t h = hash2(x, y, 33);
            // Ten low bits clear picks about one pixel in 1024. Those bits are then known to be
            // zero, so the brightness comes from hashing h again.
            if ((h & 0x3ff) == 0) c = c + hex(0xa0d8d0) * (0.25f * unit(hash(h)) * (1.0f - v));
            // Sand rises in dunes; weed and rocks stand dark against the water.
            const float floor = 0.82f - 0.05f * fbm1(u * 3.0f * aspect, 35, 5);
            if (v > floor) {
                const float depth = clamp01((v - floor) * 8.0f);
                const Rgb sand = mix(hex(0x6d7a62), hex(0x3a4437), depth) * (0.85f + 0.15f * fbm(u * 80.0f, v * 80.0f, 36, 3));
                c = mix(c, sand, smoothstep(floor, floor + 1.5f / fh, v));
            }
            // The rocks' tops reach v = 0.83 at u = 0.18 and 0.87 at u = 0.82; elsewhere the level
            // is 0.95, so a dark strip also runs along the bottom.
            const float rock =
                0.95f - 0.12f * smoothstep(0.08f, 0.0f, std::fabs(u - 0.18f)) - 0.08f * smoothstep(0.06f, 0.0f, std::fabs(u - 0.82f));
            if (v > rock + 0.02f * fbm1(u * 30.0f, 37, 4)) c = mix(c, hex(0x0f2a2e), 0.85f);
            for (int w = 0; w < 9; ++w) {
                const float base = 0.05f + 0.11f * static_cast<float>(w) + 0.03f * unit(hash(static_cast<std::uint32_t>(w) + 900));
                const float tall = 0.18f + 0.14f * unit(hash(static_cast<std::uint32_t>(w) + 910));
                const float sway = 0.015f * std::sin((1.0f - v) * 14.0f + static_cast<float>(w));
                const float top = 0.92f - tall;
                // Sway is scaled by 0 at v = 0.92 and by 1 at the tip, which keeps the root in
                // place. The half width grows from 0.0016 at the tip to 0.0056 at v = 0.92.
                // Nothing bounds v below, so a strand runs on to the bottom edge.
                if (v > top && std::fabs(u - base - sway * (0.92f - v) / tall) < 0.004f * (0.4f + (v - top) / tall)) {
                    c = mix(c, hex(0x123f2c), 0.9f);
                }
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

Picture paint_dusk_meadow(int width, int height)
{
    Picture p(width, height);
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            // Sky: deep blue above, amber at the horizon where the sun has just set.
            Rgb c = mix(hex(0x1b2350), hex(0x8c5a7a), smoothstep(0.0f, 0.38f, v));
            c = mix(c, hex(0xf2a25c), smoothstep(0.30f, 0.55f, v));
            // With aspect, dx is a distance in picture heights; the exponential fades the glow
            // sideways to 1/e at a dx of about 0.28.
            const float dx = (u - 0.3f) * aspect;
            c = c + hex(0xffc27a) * (0.35f * std::exp(-(dx * dx) / 0.08f) * smoothstep(0.25f, 0.55f, v));
            const float wisps =
                smoothstep(0.1f, 0.5f, fbm(u * 3.0f * aspect, v * 18.0f, 61, 5)) * smoothstep(0.05f, 0.2f, v) * smoothstep(0.45f, 0.3f, v);
            c = mix(c, hex(0xe08a78), wisps * 0.5f);
            const std::uint32_t h = hash2(x, y, 62);
            if (v < 0.25f && (h & 0xfff) == 0) c = c + hex(0xffffff) * (unit(hash(h)) * (0.25f - v) * 3.0f);
            // Tree line, then the meadow rolling towards us.
            const float trees = tree_line(u);
            // This darkens everything down to the bottom edge, and the meadow then covers the
            // lower part, so the trees must come first.
            if (v > trees) c = mix(c, hex(0x141a22), smoothstep(trees, trees + 1.0f / fh, v));
            const float meadow = 0.62f - 0.02f * fbm1(u * 2.0f * aspect, 63, 4);
            if (v > meadow) {
                const float near = clamp01((v - meadow) / (1.0f - meadow));
                Rgb grass = mix(hex(0x3a4a2e), hex(0x141c12), near);
                grass = grass * (0.8f + 0.25f * fbm(u * 200.0f, v * 12.0f, 64, 3));
                grass = grass + hex(0xf2a25c) * (0.12f * (1.0f - near));
                c = mix(c, grass, smoothstep(meadow, meadow + 1.5f / fh, v));
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

std::vector<std::uint8_t> paint_fish(int width, int height)
{
    return rgba(width, height, [](float u, float v, Rgb& c, float& a) {
        // Body: an ellipse from u 0.22 to 0.98; tail: a fan behind it.
        const float bx = (u - 0.6f) / 0.38f, by = (v - 0.5f) / 0.36f;
        // Positive inside the ellipse, 0 on its outline, negative outside; tail and fin follow the
        // same sign rule, so the largest of the three is their union.
        const float body = 1.0f - (bx * bx + by * by);
        const float tx = (0.26f - u) / 0.24f, ty = std::fabs(v - 0.5f);
        const float tail = (tx > 0 && tx < 1) ? (0.1f + 0.32f * tx) - ty : -1.0f;
        const float fin = (u > 0.45f && u < 0.7f) ? (0.22f - v) - (u - 0.45f) * 0.4f + 0.06f : -1.0f;
        const float shape = std::max({body * 0.5f, tail, fin * 0.6f});
        a = smoothstep(0.0f, 0.03f, shape);
        const bool stripe = std::fabs(u - 0.55f) < 0.05f || std::fabs(u - 0.78f) < 0.035f;
        c = stripe ? hex(0xf4f0e8) : mix(hex(0xff9a2a), hex(0xd0501a), v);
        if (tail > -1.0f && body <= 0) c = hex(0xe06a20);
        // Doubling the u offset makes the eye round on a picture twice as wide as high, such as
        // the 128 x 64 one; its radius is 0.06 of the height.
        const float ex = (u - 0.86f) * 2.0f, ey = v - 0.42f;
        if (ex * ex + ey * ey < 0.0036f) c = hex(0x101010);
    });
}

std::vector<std::uint8_t> paint_bird(int frames, int width, int height)
{
    return rgba(width * frames, height, [frames](float strip_u, float v, Rgb& c, float& a) {
        // One wing beat in `frames` pictures side by side: wings raised in a shallow V, level,
        // lowered below the body and up again. Body along the middle, head at the right.
        const float slot = strip_u * static_cast<float>(frames);
        const int frame = std::min(static_cast<int>(slot), frames - 1);
        const float u = slot - static_cast<float>(frame);
        // With six frames lift goes 0.62, 0.41, -0.01, -0.22, -0.01, 0.41: the full turn is
        // divided by frames, so the last picture leads back into the first without a repeat.
        const float lift = 0.2f + 0.42f * std::cos(2.0f * kPi * static_cast<float>(frame) / static_cast<float>(frames));
        const float bx = (u - 0.55f) / 0.28f, by = (v - 0.62f) / 0.09f;
        const float body = 1.0f - (bx * bx + by * by);
        const float hx = (u - 0.84f) / 0.07f, hy = (v - 0.57f) / 0.08f;
        const float head = 1.0f - (hx * hx + hy * hy);
        // Wings end 0.02 short of each side and no other part reaches further, so neighbouring
        // pictures in the strip do not touch.
        const float span = std::fabs(u - 0.5f) / 0.48f;  // 0 at the root, 1 at a tip
        const float wing_y = 0.62f - lift * span + 0.12f * span * span;
        const float wing = span < 1 ? (0.07f * (1.0f - span) + 0.01f) - std::fabs(v - wing_y) : -1.0f;
        const float tail = (u < 0.3f && u > 0.18f) ? 0.05f - std::fabs(v - 0.64f) - (0.3f - u) * 0.1f : -1.0f;
        const float shape = std::max({body * 0.08f, head * 0.05f, wing, tail});
        a = smoothstep(0.0f, 0.01f, shape);
        c = hex(0x1a1418);
    });
}

std::vector<std::uint8_t> paint_grass_blade(int width, int height)
{
    return rgba(width, height, [](float u, float v, Rgb& c, float& a) {
        // Wide at the foot, a point at the top, curving a little.
        const float centre = 0.5f + 0.18f * (1.0f - v) * (1.0f - v);
        const float half = 0.42f * std::pow(v, 0.8f);
        // The edge softens inwards over 0.08, so near the tip, where half is smaller than that,
        // the blade turns translucent: with half at 0.04 its middle has alpha 0.5.
        a = smoothstep(half, half - 0.08f, std::fabs(u - centre)) * smoothstep(0.0f, 0.04f, v);
        c = mix(hex(0x4e6a2c), hex(0x1a2812), v);
        c = c + hex(0xf2a25c) * (0.15f * (1.0f - v) * (u < centre ? 1.0f : 0.3f));
    });
}

std::vector<std::uint8_t> paint_sparkle(int size)
{
    return rgba(size, size, [](float u, float v, Rgb& c, float& a) {
        const float dx = std::fabs(u - 0.5f) * 2.0f, dy = std::fabs(v - 0.5f) * 2.0f;
        const float core = std::exp(-(dx * dx + dy * dy) * 18.0f);
        const float rays = std::exp(-dy * 30.0f) * (1.0f - dx) + std::exp(-dx * 30.0f) * (1.0f - dy);
        const float halo = 0.35f * std::exp(-(dx * dx + dy * dy) * 5.0f);
        // At the centre both rays are 1 and sum to 2, so the inner clamp holds them to 1 before
        // they are weighted; the outer clamp caps the total.
        a = clamp01(core + 0.8f * clamp01(rays) + halo);
        c = hex(0xffffff);
    });
}

std::vector<std::uint8_t> paint_god_ray(int width, int height)
{
    return rgba(width, height, [](float u, float v, Rgb& c, float& a) {
        const float across = std::exp(-std::pow((u - 0.5f) * 3.2f, 2.0f));
        // Full down to v = 0.15 and gone at the bottom; the sine runs three and a half cycles
        // across, varying the strength between 0.70 and 1.
        a = across * (1.0f - smoothstep(0.15f, 1.0f, v)) * (0.85f + 0.15f * std::sin(u * kPi * 7.0f));
        c = hex(0xffffff);
    });
}

std::vector<std::uint8_t> paint_tree_line_mask(int width, int height)
{
    return rgba(width, height, [](float u, float v, Rgb& c, float& a) {
        // The tree tops and a little sky above them, fading out below.
        const float top = tree_line(u);
        // tree_line depends on u alone, not on the aspect, so this mask lines up with the meadow
        // picture whatever the two sizes are.
        a = smoothstep(top - 0.03f, top + 0.005f, v) * smoothstep(0.62f, 0.56f, v);
        c = hex(0xffffff);
    });
}

}  // namespace scenegen

namespace scenegen {

// Backgrounds take the given size; sprites have fixed ones. The folder must already exist, since
// nothing here creates it, and a file that cannot be opened throws, leaving those written before
// it.
void write_family_pictures(const std::filesystem::path& out, int width, int height, int quality)
{
    write_jpeg(out / "underwater.jpg", paint_underwater(width, height), quality);
    write_jpeg(out / "dusk_meadow.jpg", paint_dusk_meadow(width, height), quality);
    write_png(out / "fish.png", 128, 64, 4, paint_fish(128, 64));
    write_png(out / "bird.png", 128 * kBirdFrames, 64, 4, paint_bird(kBirdFrames, 128, 64));
    write_png(out / "grass_blade.png", 32, 256, 4, paint_grass_blade(32, 256));
    write_png(out / "sparkle.png", 64, 64, 4, paint_sparkle(64));
    write_png(out / "god_ray.png", 64, 256, 4, paint_god_ray(64, 256));
    write_png(out / "tree_line_mask.png", 480, 270, 4, paint_tree_line_mask(480, 270));
}

}  // namespace scenegen
