/*
 * Paints two night scenes, the alpha masks that go over them and a set of sprites, by evaluating a
 * formula at each point (u, v), with v growing downwards. The two scenes loop over pixel centres
 * and layer colours from back to front, so the order of those steps decides what hides what; the
 * masks and sprites hand a lambda to paint_mask or paint_rgba instead. Masks line up with their
 * scenes because both use the same position constants and, for the coast, the same cliff_top.
 * Where a shape must stay round, u distances are multiplied by the aspect ratio, which measures
 * them in picture heights. Noise seeds are fixed and nothing is kept between calls but constant
 * colour stops, so the functions can run in any order.
 */
#include "night_pictures.h"

#include <cmath>

#include "rgba.h"

namespace scenegen {
namespace {

float sq(float v) { return v * v; }

// Height (v) of the coast's land at column u: a cliff on the left carrying the lighthouse,
// falling into the sea; below the horizon (no land) elsewhere.
float cliff_top(float u)
{
    // The third argument is the octave count; the result moves the edge by roughly 0.012 of the
    // height at most.
    const float ragged = 0.012f * fbm1(u * 30.0f, 211, 4);
    const float plateau = 0.47f + ragged;
    // Past u = 0.48 the edge lies near 1.07, below the bottom row, so no pixel there counts as
    // land. At u = 0.4 the step is half done and the edge is near 0.77.
    return plateau + smoothstep(0.32f, 0.48f, u) * 0.6f;
}

// Tests the tower, lamp room and roof as stacked v ranges that don't overlap. Writes colour only
// when it returns true; on false the caller's value is untouched.
bool in_lighthouse(float u, float v, float aspect, Rgb& colour)
{
    const float du = std::fabs(u - kLampU) * aspect;
    if (v > 0.30f && v < 0.475f) {
        // The tower widens downwards: half-width 0.0125 at the top, about 0.020 at v = 0.475, in
        // picture heights.
        const float half = 0.0125f + (v - 0.30f) * 0.045f;
        if (du > half) return false;
        // Red and white bands, dim in the night, lit from the left by the lamp's spill.
        const bool red = static_cast<int>((v - 0.30f) / 0.035f) % 2 == 0;
        // du has no sign, so both sides shade alike: 1.3 times the band colour on the axis, 0.8
        // times at the edges.
        colour = (red ? hex(0x3a1816) : hex(0x34363c)) * (0.8f + 0.5f * (1.0f - du / half));
        return true;
    }
    if (v > 0.283f && v <= 0.30f && du < 0.012f) {  // the lamp room
        colour = mix(hex(0xfff2c0), hex(0xffd27a), du / 0.012f);
        return true;
    }
    // The half-width shrinks linearly from 0.015 at v = 0.283 to nothing at 0.268, which makes a
    // pointed cap.
    if (v > 0.268f && v <= 0.283f && du < 0.015f * (v - 0.268f) / 0.015f) {  // the roof
        colour = hex(0x141418);
        return true;
    }
    return false;
}

// Pine silhouettes of the forest: the top of the tree line at column u.
float treeline(float u, float aspect)
{
    const float spacing = 0.028f;
    const float base = 0.6f + 0.02f * fbm1(u * 6.0f, 301, 3);
    float top = base;
    const int cell = static_cast<int>(u / spacing);
    // Each cell holds one tree at a random place, and its neighbours may overlap this column. The
    // widest tree reaches 0.34 * 0.28 / aspect, about 0.095 / aspect, and three cells cover 0.084,
    // so the search suffices for aspects above about 1.14; taller trees or closer spacing need a
    // wider search.
    for (int k = cell - 3; k <= cell + 3; ++k) {
        const std::uint32_t h = hash2(k, 1, 302);
        const float centre = (static_cast<float>(k) + unit(h)) * spacing;
        // Hashing h again keeps a tree's height independent of its position within the cell.
        const float tall = 0.14f + 0.2f * unit(hash(h));
        const float half_width = tall * 0.28f / aspect;
        // Smaller v is higher up, so min keeps the tallest silhouette. Each tree is a triangle
        // that falls to the base line at half_width.
        top = std::min(top, base - tall * clamp01(1.0f - std::fabs(u - centre) / half_width));
    }
    return top;
}

}  // namespace

Picture paint_stormy_coast(int width, int height)
{
    Picture p(width, height);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height), aspect = fw / fh;
    static const Stop sky[] = {{0.0f, hex(0x06080e)}, {0.35f, hex(0x111827)}, {0.6f, hex(0x1f2a3a)}};
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            const float moon = std::exp(-(sq((u - kMoonU) * aspect) + sq(v - kMoonV)) / 0.02f);
            Rgb c;
            if (v < kCoastHorizon) {
                // Heavy clouds, their thin parts lit silver by the moon behind them.
                c = ramp(sky, v);
                const float cloud = fbm(u * aspect * 1.4f + v * 0.8f, v * 4.5f, 201, 6);
                // With its edges given in reverse, smoothstep falls instead of rising: 1 for cloud
                // at or below -0.2, 0 from 0.25 up. The same form is used throughout for fades.
                const float thin = smoothstep(0.25f, -0.2f, cloud);
                c = mix(c, hex(0x07090e), smoothstep(-0.1f, 0.5f, cloud) * 0.8f);
                c = screen(c, hex(0xb8c4d8) * (moon * (0.25f + 0.75f * thin) * 0.7f));
                c = screen(c, hex(0x5a6a80) * (thin * smoothstep(0.6f, 0.3f, v) * 0.18f));
            } else {
                // The sea: dark swells, a broken path of moonlight under the moon.
                const float depth = (v - kCoastHorizon) / (1.0f - kCoastHorizon);
                // Dividing by depth packs the swells together towards the horizon: the second
                // noise coordinate runs from 120 at depth 0 to about 33 at the bottom, changing
                // fastest near the horizon.
                const float swell = fbm(u * aspect * 3.0f, v * 40.0f / (0.2f + depth), 221, 5);
                c = mix(hex(0x1a2432), hex(0x05080c), clamp01(depth * 1.3f));
                c = c * (0.85f + 0.35f * swell);
                // The divisor grows from 0.002 to 0.052, so the path widens from about 0.045 to
                // 0.23 heights to each side as it nears the viewer.
                const float path = std::exp(-sq((u - kMoonU) * aspect) / (0.002f + 0.05f * depth));
                const float glint = smoothstep(0.2f, 0.6f, fbm(u * aspect * 50.0f, v * 320.0f, 222, 3));
                c = screen(c, hex(0xc8d4e6) * (path * glint * (0.9f - 0.5f * depth)));
                c = screen(c, hex(0x3a4658) * (std::exp(-depth * 14.0f) * 0.5f));  // haze on the horizon
            }
            // The cliff and its lighthouse, with the lamp's warm spill on the rock.
            const float top = cliff_top(u);
            // Painted after sky and sea because the plateau stands above the horizon and must
            // cover both.
            if (v > top) {
                // The rim light fades over about three pixels whatever the picture's height, so it
                // is relatively thinner in larger pictures.
                const float rim = std::exp(-(v - top) * fh / 3.0f);
                c = mix(hex(0x0a0c10), hex(0x05060a), clamp01((v - top) * 6.0f));
                c = screen(c, hex(0x4c5668) * (rim * 0.5f));
            }
            Rgb tower;
            if (in_lighthouse(u, v, aspect, tower)) c = tower;
            // Added after the tower, so the glow falls on tower, rock and sky alike. Its centre, v
            // = 0.292, lies inside the lamp room's range in in_lighthouse; move them together.
            const float spill = std::exp(-(sq((u - kLampU) * aspect) + sq(v - kLampV)) / 0.004f);
            c = screen(c, hex(0xffc870) * (spill * 0.35f));
            p.at(x, y) = c;
        }
    }
    return p;
}

std::vector<std::uint8_t> paint_coast_sea_mask(int width, int height)
{
    return paint_mask(width, height, [](float u, float v) {
        // The second factor is 0 on land and reaches 1 at 0.01 above the cliff edge; 0.005 above
        // it gives 0.5. A change to cliff_top therefore moves picture and mask together.
        return smoothstep(kCoastHorizon, kCoastHorizon + 0.02f, v) * smoothstep(0.0f, -0.01f, v - cliff_top(u));
    });
}

std::vector<std::uint8_t> paint_lamp_mask(int width, int height)
{
    // The aspect comes from the mask's own size, so the glow is round on the scene only if both
    // have the same proportions.
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    return paint_mask(width, height,
                      [aspect](float u, float v) { return std::exp(-(sq((u - kLampU) * aspect) + sq(v - kLampV)) / 0.006f); });
}

Picture paint_campfire_clearing(int width, int height)
{
    Picture p(width, height);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height), aspect = fw / fh;
    static const Stop sky[] = {{0.0f, hex(0x03050c)}, {0.4f, hex(0x0b1226)}, {0.6f, hex(0x18203a)}};
    std::vector<float> trees(static_cast<std::size_t>(width));
    // The tree line depends on the column alone, so it is worked out once per column rather than
    // for every pixel.
    for (int x = 0; x < width; ++x) trees[static_cast<std::size_t>(x)] = treeline((static_cast<float>(x) + 0.5f) / fw, aspect);
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            // Scaling v by 1.6 flattens the glow: it drops to 1/e at about 0.22 heights sideways
            // but 0.14 up or down.
            const float d2 = sq((u - kFireU) * aspect) + sq((v - kFireBaseV) * 1.6f);
            const float firelight = std::exp(-d2 / 0.05f);
            Rgb c = ramp(sky, v);
            // Stars: one in a few hundred cells, a little twinkle of colour.
            const std::uint32_t h = hash2(x / 3, y / 3, 311);
            // Dividing x and y by 3 makes each star a 3 by 3 pixel block. The test needs the low
            // nine bits of h to be zero, but unit() drops the lowest eight, so brightness still
            // varies between 0.4 and 1.
            if (v < 0.55f && (h & 511u) == 0u) c = screen(c, mix(hex(0x9bb8ff), hex(0xffe8c8), unit(hash(h))) * (0.4f + 0.6f * unit(h)));
            const float tree_top = trees[static_cast<std::size_t>(x)];
            if (v > tree_top) {
                c = mix(hex(0x050806), hex(0x0a0f0a), fbm(u * 60.0f, v * 30.0f, 312, 3) * 0.5f + 0.5f);
                c = screen(c, hex(0xff9a40) * (firelight * 0.25f));
            }
            // The base of the tree line lies near 0.6, so the ground fades in over the dark trees
            // rather than over open sky.
            if (v > 0.62f) {
                // The clearing's ground, warm where the fire lights it.
                const float grit = 0.5f + 0.5f * fbm(u * aspect * 40.0f, v * 60.0f, 313, 4);
                const Rgb ground = mix(hex(0x0c0a08), hex(0x17120c), grit);
                c = mix(c, ground, smoothstep(0.62f, 0.68f, v));
                c = screen(c, hex(0xff8a30) * (firelight * (0.55f + 0.2f * grit)));
                // A ring of stones and the logs the fire stands on.
                const float ring = std::fabs(std::sqrt(sq((u - kFireU) * aspect * 0.9f) + sq((v - kFireBaseV) * 3.2f)) - 0.085f);
                if (ring < 0.012f && fbm(u * 300.0f, v * 300.0f, 314, 2) > -0.3f)
                    c = mix(hex(0x3a3532), hex(0xb08060), firelight * 0.8f) * (1.0f - ring / 0.02f);
                const float lu = (u - kFireU) * aspect, lv = (v - kFireBaseV) * 1.0f;
                // Two crossed logs, one for each slope, reaching 0.07 heights to either side; the
                // second is painted over the first where they meet.
                for (const float slope : {0.22f, -0.22f}) {
                    const float across = std::fabs(lv + 0.004f - lu * slope);
                    if (std::fabs(lu) < 0.07f && across < 0.008f)
                        c = mix(hex(0x1e120a), hex(0xe07020), smoothstep(0.008f, 0.0f, across) * 0.6f);
                }
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

std::vector<std::uint8_t> paint_campfire_flame_mask(int width, int height)
{
    return paint_mask(width, height, [](float u, float v) {
        const float up = (kFireBaseV - v) / 0.34f;  // 0 at the logs, 1 at the tallest tips
        if (up < -0.05f || up > 1.0f) return 0.0f;
        // up may be as low as -0.05, so the clamp holds the width at its base value of 0.065.
        // Halfway up, at v = 0.63, it is about 0.044. This is measured in u without the aspect, so
        // it scales with the picture's width.
        const float half_width = 0.01f + 0.055f * std::pow(clamp01(1.0f - up), 0.7f);
        return (1.0f - smoothstep(0.55f, 1.0f, std::fabs(u - kFireU) / half_width)) * smoothstep(1.0f, 0.7f, up) *
               smoothstep(-0.05f, 0.02f, up);
    });
}

std::vector<std::uint8_t> paint_firelight_mask(int width, int height)
{
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    return paint_mask(width, height, [aspect](float u, float v) {
        // The centre sits 0.08 above the logs, at v = 0.72, so the light surrounds the flames
        // rather than their foot.
        return std::exp(-(sq((u - kFireU) * aspect) + sq((v - kFireBaseV + 0.08f) * 1.3f)) / 0.06f);
    });
}

std::vector<std::uint8_t> paint_raindrop(int width, int height)
{
    return paint_rgba(width, height, [](float u, float v) {
        const float across = (u - 0.5f) * 2.0f;
        // Opacity grows with v to the power 1.5, giving a faint tail above a bright head: about
        // 0.11 at v = 0.25 and 0.9 at the bottom, on the axis.
        return Rgba{hex(0xdfe8f4), std::exp(-across * across * 10.0f) * std::pow(v, 1.5f) * 0.9f};
    });
}

std::vector<std::uint8_t> paint_fog_puff(int size)
{
    return paint_rgba(size, size, [](float u, float v) {
        // r is 1 at the middle of each side, where the opacity reaches 0, so the square's outline
        // doesn't show.
        const float r = std::sqrt(sq(u - 0.5f) + sq(v - 0.5f)) * 2.0f;
        const float billow = 0.55f + 0.45f * fbm(u * 4.0f, v * 4.0f, 401, 5);
        return Rgba{{1, 1, 1}, smoothstep(1.0f, 0.2f, r) * billow};
    });
}

std::vector<std::uint8_t> paint_lightning_bolt(int width, int height)
{
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    return paint_rgba(width, height, [aspect](float u, float v) {
        // The main channel wanders down the middle; a branch leaves it a third of the way down
        // and thins out to the right.
        const float main_x = 0.5f + 0.16f * fbm1(v * 3.0f, 411, 3) + 0.05f * fbm1(v * 14.0f, 412, 3);
        float d = std::fabs(u - main_x) * aspect;
        float weight = 1.0f;
        if (v > 0.33f && v < 0.75f) {
            const float t = (v - 0.33f) / 0.42f;
            // Repeats the main_x formula with v held at 0.33, so the branch starts close to the
            // channel and then drifts right by 0.3 of the width. Seeds and factors must match
            // those of main_x.
            const float branch_x = 0.5f + 0.16f * fbm1(0.33f * 3.0f, 411, 3) + 0.05f * fbm1(0.33f * 14.0f, 412, 3) + t * 0.3f +
                                   0.04f * fbm1(v * 18.0f, 413, 3);
            const float db = std::fabs(u - branch_x) * aspect;
            // The branch takes a pixel only when it is nearer by a clear margin, which leaves the
            // main channel whole around the fork. Scaling its distance by 1 + t then narrows it to
            // half width at its end, while weight falls from 1 to 0.2.
            if (db * (1.6f + t) < d) {
                d = db * (1.0f + t);
                weight = 1.0f - t * 0.8f;
            }
        }
        const float core = std::exp(-sq(d / 0.006f)), halo = std::exp(-sq(d / 0.05f));
        const float fade = smoothstep(1.0f, 0.85f, v);
        return Rgba{mix(hex(0x8090ff), hex(0xffffff), core), clamp01((core + halo * 0.45f) * weight * fade)};
    });
}

std::vector<std::uint8_t> paint_moon(int size)
{
    return paint_rgba(size, size, [](float u, float v) {
        const float x = (u - 0.5f) * 2.0f, y = (v - 0.5f) * 2.0f, r = std::sqrt(x * x + y * y);
        const float disc_r = 0.62f;
        if (r < disc_r) {
            // Maria and craters from noise; a little darker towards the limb.
            const float maria = smoothstep(0.1f, 0.5f, fbm(x * 1.6f + 3.0f, y * 1.6f, 421, 4));
            const float craters = smoothstep(0.35f, 0.6f, fbm(x * 7.0f, y * 7.0f, 422, 3)) * 0.25f;
            const float limb = 1.0f - 0.25f * sq(r / disc_r);
            const Rgb surface = mix(hex(0xf4efde), hex(0xa9a595), maria * 0.6f + craters);
            return Rgba{surface * limb, smoothstep(disc_r, disc_r - 0.02f, r)};
        }
        // The halo has almost died out at r = 1, with an opacity near 0.002, so the sprite's sides
        // stay invisible.
        return Rgba{hex(0xd8e2f0), std::exp(-sq((r - disc_r) / 0.17f)) * 0.35f};
    });
}

std::vector<std::uint8_t> paint_spark(int size)
{
    return paint_rgba(size, size, [](float u, float v) {
        const float r2 = sq(u - 0.5f) + sq(v - 0.5f);
        // The colour falls off faster than the opacity, which leaves a small pale core inside a
        // wider orange glow.
        return Rgba{mix(hex(0xff8020), hex(0xfff0b0), std::exp(-r2 / 0.004f)), std::exp(-r2 / 0.02f)};
    });
}

std::vector<std::uint8_t> paint_autumn_leaf(int size)
{
    return paint_rgba(size, size, [](float u, float v) {
        // Along the leaf t runs 0 at the stalk (bottom) to 1 at the tip; the blade is widest
        // a third of the way up, with a notched edge.
        const float t = 1.0f - (v - 0.08f) / 0.86f;
        const float x = u - 0.5f;
        // These early returns also keep t within 0 to 1 for the fractional powers below, where a
        // negative base would give NaN.
        if (t < -0.08f || t > 1.0f) return Rgba{};
        if (t < 0.0f) return Rgba{hex(0x5a3010), std::fabs(x) < 0.02f ? 1.0f : 0.0f};  // the stalk
        // The sine peaks where t to the power 0.75 is 0.5, near t = 0.4. The constant is slightly
        // below pi, so the sine stays positive at the tip and pow remains defined.
        const float half =
            0.26f * std::pow(std::sin(3.14159f * std::pow(t, 0.75f)), 0.9f) * (1.0f - 0.12f * std::fabs(std::sin(t * 28.0f)));
        const float edge = smoothstep(half, half - 0.02f, std::fabs(x));
        // A midrib at x = 0 plus one mirrored pair of side veins along |x| = 0.5t - 0.1, which
        // leave the midrib at t = 0.2 and fade towards the tip.
        const float vein =
            std::exp(-x * x / 0.0004f) + 0.5f * std::exp(-sq(std::fabs(x) - t * 0.5f + 0.1f) / 0.0006f) * smoothstep(0.9f, 0.3f, t);
        Rgb colour = mix(hex(0xd8781c), hex(0xb8321a), smoothstep(0.2f, 0.9f, t + 0.3f * fbm(u * 6.0f, v * 6.0f, 431, 3)));
        colour = mix(colour, hex(0xf0c040), 0.35f * smoothstep(0.3f, 0.0f, std::fabs(x)));
        colour = mix(colour, hex(0x6a2a10), clamp01(vein) * 0.5f);
        return Rgba{colour, edge};
    });
}

std::vector<std::uint8_t> paint_flower(int width, int height)
{
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    return paint_rgba(width, height, [aspect](float u, float v) {
        const float x = (u - 0.5f) * aspect;  // across, in heights
        // The bloom: five round petals about a golden centre, high on the stem.
        const float bx = x - 0.02f * std::sin(v * 6.0f), by = v - 0.2f;
        const float r = std::sqrt(bx * bx + by * by), a = std::atan2(by, bx);
        // The absolute cosine repeats every 72 degrees, hence the factor 2.5 for five petals.
        // Their outline swings between about 0.10 and 0.16 heights, and matches where atan2 jumps
        // from pi to -pi.
        const float petal_r = 0.16f * (0.62f + 0.38f * std::fabs(std::cos(a * 2.5f)));
        if (r < 0.035f) return Rgba{mix(hex(0xffd040), hex(0xc07010), r / 0.035f), 1.0f};
        if (r < petal_r) {
            const float shade = 0.75f + 0.25f * std::fabs(std::cos(a * 2.5f)) - 0.2f * (r / petal_r);
            return Rgba{mix(hex(0xffe4f0), hex(0xe05a90), r / petal_r) * shade, smoothstep(petal_r, petal_r - 0.008f, r)};
        }
        // The stem curves gently down to the base, with one leaf.
        const float stem_x = 0.015f * std::sin((v - 0.2f) * 5.0f);
        // Tested after the bloom, so petals hide the top of the stem.
        if (v > 0.2f && std::fabs(x - stem_x) < 0.009f) return Rgba{mix(hex(0x4c8a3a), hex(0x2c5a22), (v - 0.2f) / 0.8f), 1.0f};
        // lx = -0.06 lies on the stem, so the leaf begins there; the 0.8 slope makes it rise to
        // the right, and it narrows to a point at lx = 0.07.
        const float lx = x - stem_x - 0.06f, ly = v - 0.62f + lx * 0.8f;
        if (lx > -0.06f && lx < 0.07f && std::fabs(ly) < 0.025f * (1.0f - sq(lx / 0.07f))) return Rgba{hex(0x3d7a30), 1.0f};
        return Rgba{};
    });
}

}  // namespace scenegen
