/*
 * Paints pictures one pixel at a time from noise, gradients and fixed seeds. The painters work in
 * picture coordinates taken at pixel centres, u across and v downwards, and multiply horizontal
 * distances by the aspect ratio so that shapes keep their proportions at other sizes. A pixel
 * starts as a background colour and is then covered or lit by layer after layer, far to near, so
 * the order of the steps decides what hides what. Stars and trees go onto finished pixels in later
 * passes, and the lake reads back rows painted before it. The last two functions return plain grey
 * bytes instead, row by row.
 */
#include "pictures.h"

#include <cmath>

namespace scenegen {
namespace {

// Adds a soft round star at (cx, cy) in pixels.
void splat_star(Picture& p, float cx, float cy, float radius, Rgb colour, float spikes)
{
    // At four radii the round glow has fallen to exp(-8), about 0.0003, so cutting the box there
    // leaves no visible edge. Spikes extend the box by their full length: radius 1.6 with spikes
    // 20 gives ceil(26.4) = 27 pixels.
    const int reach = static_cast<int>(std::ceil(radius * 4 + spikes));
    // The box is clipped to the picture, so a star near an edge is cut off and one wholly outside
    // gives an empty loop.
    const int x0 = std::max(0, static_cast<int>(cx) - reach), x1 = std::min(p.width - 1, static_cast<int>(cx) + reach);
    const int y0 = std::max(0, static_cast<int>(cy) - reach), y1 = std::min(p.height - 1, static_cast<int>(cy) + reach);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            float k = std::exp(-(dx * dx + dy * dy) / (2 * radius * radius));
            if (spikes > 0) {
                const float thin = radius * 0.6f;
                // The horizontal arm: long in x, where it falls by a factor e every quarter of
                // `spikes`, and thin in y. The next line is the same arm turned upright.
                k += 0.6f * std::exp(-std::fabs(dx) / (spikes * 0.25f)) * std::exp(-(dy * dy) / (2 * thin * thin));
                k += 0.6f * std::exp(-std::fabs(dy) / (spikes * 0.25f)) * std::exp(-(dx * dx) / (2 * thin * thin));
            }
            Rgb& px = p.at(x, y);
            // At the centre of a spiked star the glow and both arms add up to as much as 2.2,
            // hence the clamp. Screening adds light to what is already there, so stars may
            // overlap.
            px = screen(px, colour * clamp01(k));
        }
    }
}

// Maps t in 0 to 1 from blue through near-white at 0.5 to orange. Callers pass a uniform hash
// value, so about half the stars fall on the blue side.
Rgb star_colour(float t)
{
    static const Stop stops[] = {{0.0f, hex(0x9bb8ff)}, {0.5f, hex(0xf4f2ff)}, {0.8f, hex(0xfff1d8)}, {1.0f, hex(0xffc890)}};
    return ramp(stops, t);
}

}  // namespace

// Precomputes the hill skylines, then builds each pixel as sky, sun, clouds, stars and finally the
// hills, which therefore hide everything behind them.
Picture paint_dusk_hills(int width, int height)
{
    Picture p(width, height);
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    static const Stop sky[] = {{0.00f, hex(0x141642)}, {0.30f, hex(0x3b2f6e)}, {0.48f, hex(0x8a3f7e)},
                               {0.60f, hex(0xd9607a)}, {0.70f, hex(0xf7995a)}, {0.78f, hex(0xffd48e)}};
    const float sun_x = 0.63f, sun_y = 0.575f;

    // Ridge lines of five hill layers, far to near: base height, relief, frequency and colour.
    struct Hill {
        float base, relief, frequency;
        Rgb colour;
        std::uint32_t seed;
    };
    // The order matters, since later entries are painted over earlier ones. With noise between -1
    // and 1 a ridge lies between base - relief and base, for the first layer 0.56 to 0.64. These
    // ranges overlap, so a nearer ridge can rise above a farther one.
    const Hill hills[] = {{0.64f, 0.08f, 1.6f, hex(0xa4607e), 11},
                          {0.70f, 0.10f, 2.2f, hex(0x6e3a66), 12},
                          {0.77f, 0.10f, 2.8f, hex(0x42234f), 13},
                          {0.85f, 0.09f, 3.4f, hex(0x24143a), 14},
                          {0.94f, 0.08f, 4.0f, hex(0x0e0a1a), 15}};
    constexpr std::size_t hill_count = std::size(hills);
    // The ridges depend on the column only.
    std::vector<float> ridges(hill_count * static_cast<std::size_t>(width));
    // Stored layer by layer, at index layer * width + column, so the noise is evaluated once for
    // each column instead of once for each pixel.
    for (int x = 0; x < width; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / fw;
        // The 3.7 * i offset and the separate seeds keep the layers from repeating one another's
        // outline.
        for (std::size_t i = 0; i < hill_count; ++i)
            ridges[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                hills[i].base -
                hills[i].relief * (0.5f + 0.5f * fbm1(u * hills[i].frequency * aspect + 3.7f * static_cast<float>(i), hills[i].seed, 7));
    }

    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            Rgb c = ramp(sky, v);
            // Sun glow and disc.
            const float dx = (u - sun_x) * aspect, dy = v - sun_y;
            // Squared distance from the sun in picture heights. Without the aspect factor in dx
            // the disc would be an ellipse in a wide picture.
            const float d2 = dx * dx + dy * dy;
            c = screen(c, hex(0xffb070) * (0.7f * std::exp(-d2 / 0.02f)));
            c = screen(c, hex(0xff8a60) * (0.25f * std::exp(-d2 / 0.2f)));
            // The edges are given high to low, so the result is 1 inside and 0 outside. The square
            // roots give a radius of about 0.028 to 0.033 picture heights, with a soft rim between
            // them.
            c = screen(c, hex(0xfff0c8) * (0.9f * smoothstep(0.0011f, 0.0008f, d2)));
            // Thin clouds lit from below by the sun.
            const float band = smoothstep(0.12f, 0.30f, v) * smoothstep(0.66f, 0.45f, v);
            // The band is zero for v up to 0.12 and from 0.66 on, so the noise is not computed
            // there.
            if (band > 0) {
                // The noise runs 6.4 times faster down the picture than across it (16 against 2.5
                // per picture height), which draws the clouds out into long flat streaks.
                const float n = fbm(u * 2.5f * aspect, v * 16.0f, 3, 6);
                const float cloud = smoothstep(0.05f, 0.45f, n) * band;
                // The clouds turn from violet to orange lower down, and more strongly near the
                // sun's column.
                const Rgb lit = mix(hex(0x3a2856), hex(0xff9a6e), smoothstep(0.25f, 0.62f, v) * (0.5f + 0.5f * std::exp(-dx * dx / 0.15f)));
                c = mix(c, lit, cloud * 0.75f);
            }
            // Faint stars high up.
            const std::uint32_t h = hash2(x, y, 21);
            // Eleven zero bits select about one pixel in 2048. The brightness hashes h again
            // because its low bits are known to be zero here. The limit falls with v, from 0.8 at
            // the top to 0 at 0.4, so no row shows where the stars stop.
            if (v < 0.4f && (h & 0x7ff) == 0) c = screen(c, hex(0xffffff) * (unit(hash(h)) * (0.4f - v) * 2.0f));

            // Far to near, each layer covering the ones before it.
            for (std::size_t i = 0; i < hill_count; ++i) {
                const Hill& hill = hills[i];
                const float ridge = ridges[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
                // A transition 1.2 pixels high centred on the ridge smooths the outline at any
                // picture size.
                const float edge = smoothstep(ridge - 0.6f / fh, ridge + 0.6f / fh, v);
                // Must go on to the next layer rather than stop, as a nearer ridge may be higher
                // in this column.
                if (edge <= 0) continue;
                // Each layer is lighter at its crest (haze) and catches a rim of sunlight.
                const float depth = clamp01((v - ridge) * 6.0f);
                // At the crest 15% of the low sky's colour is mixed in. The layer then darkens to
                // 0.7 of its own colour at a sixth of the picture height below the ridge.
                Rgb layer = mix(mix(hill.colour, ramp(sky, 0.74f), 0.15f), hill.colour * 0.7f, depth);
                // Measured in pixels, so the rim stays equally thin at any size: it falls by a
                // factor e every 2.5 pixels below the ridge, and also sideways with distance from
                // the sun.
                const float rim = std::exp(-(v - ridge) * fh / 2.5f) * std::exp(-dx * dx / 0.25f) * 0.3f;
                layer = screen(layer, hex(0xffb080) * rim);
                c = mix(c, layer, edge);
                // Mist pooled in the valley behind the next layer.
                if (i + 1 < hill_count) {
                    // Fades by a factor e every 0.04 picture heights below the ridge. The nearer
                    // layers are painted afterwards and cover its lower part.
                    const float mist = std::exp(-(v - ridge) * 25.0f) * 0.10f * (0.6f + 0.4f * fbm(u * 6, v * 30, 40 + hill.seed, 3));
                    c = mix(c, hex(0xf0a8a0), clamp01(mist) * edge);
                }
            }
            p.at(x, y) = c;
        }
    }
    return p;
}

// Works in two stages: the first loop assigns every pixel its cloud colour, then stars are
// splatted on top. The stars must come second, or the assignment would erase them.
Picture paint_starfield_nebula(int width, int height)
{
    Picture p(width, height);
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    // Strength of the diagonal band: 1 on a line from v = 0.345 at the left edge to 0.695 at the
    // right, and 1/e about 0.21 away from it. Clouds and stars both use it, so they thicken in the
    // same place.
    auto band_of = [&](float u, float v) {
        const float off = v - 0.52f - 0.35f * (u - 0.5f);
        return std::exp(-off * off / 0.045f);
    };
    for (int y = 0; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            const float px = u * aspect * 2.2f, py = v * 2.2f;
            const float ru = u - 0.5f, rv = v - 0.5f;
            // Darkens towards the edges. The darker colour is reached at distance 1 / 1.6 = 0.625
            // from the centre, just short of the corners at 0.707.
            Rgb c = mix(hex(0x0b1230), hex(0x020309), clamp01(std::sqrt(ru * ru + rv * rv) * 1.6f));
            // Domain-warped clouds, strongest along a diagonal band.
            const float qx = fbm(px, py, 51, 5), qy = fbm(px + 5.2f, py + 1.3f, 52, 5);
            // Two noise fields shift the point at which a third is sampled, which bends round
            // blobs into wisps. Both shifts are used again for the hue, so the colours follow the
            // same folds.
            const float n = fbm(px + 2.4f * qx, py + 2.4f * qy, 53, 6);
            const float band = band_of(u, v);
            // A quarter of the density remains far from the band, so the nebula thins out instead
            // of ending.
            const float density = smoothstep(-0.25f, 0.65f, n) * (0.25f + 0.75f * band);
            const Rgb hue =
                mix(mix(hex(0x1fa0b8), hex(0xc2307a), smoothstep(-0.4f, 0.5f, qx)), hex(0xf0a050), smoothstep(0.3f, 0.8f, qy) * 0.6f);
            c = screen(c, hue * (density * 1.1f));
            // Bright core where the clouds are thickest.
            c = screen(c, hex(0xfff2e6) * (std::pow(clamp01(n * 1.4f), 3.0f) * band * 0.6f));
            // Dark dust lanes.
            const float dust = smoothstep(0.05f, 0.5f, fbm(px * 1.8f + 9.1f, py * 1.8f, 54, 5)) * band;
            // Comes after the glows so that the lanes darken them as well, by up to 75%. The stars
            // are added later and are not dimmed.
            c = c * (1.0f - 0.75f * dust);
            p.at(x, y) = c;
        }
    }
    // Stars: many faint ones, denser in the band, and a few bright ones with spikes.
    const int count = width * height / 350;
    // The candidates scale with the area: 1920 by 1080 gives 5924, of which some are dropped
    // below.
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::uint32_t>(i);
        // Each candidate hashes its own three numbers (1, 2, 3 for the first, 4, 5, 6 for the
        // second), so position and selection are not shared between stars.
        const float u = unit(hash(k * 3 + 1)), v = unit(hash(k * 3 + 2));
        // A candidate is kept with a chance of about 25% far from the band, rising to 100% on its
        // centre line.
        if (unit(hash(k * 3 + 3)) > 0.25f + 0.75f * band_of(u, v)) continue;
        // The sixth power makes nearly all stars faint: 0.5 becomes about 0.016 and 0.9 about
        // 0.53. The value then drives both size and intensity.
        const float brightness = std::pow(unit(hash(k + 900001)), 6.0f);
        splat_star(p, u * fw, v * fh, 0.55f + 1.1f * brightness, star_colour(unit(hash(k + 700001))) * (0.25f + 0.75f * brightness), 0);
    }
    // A fixed number at any size, with spikes of 1.5% to 4.5% of the picture height, about 16 to
    // 49 pixels at 1080.
    for (std::uint32_t k = 0; k < 24; ++k) {
        const float u = unit(hash(k + 5000)), v = unit(hash(k + 6000));
        splat_star(p, u * fw, v * fh, 1.6f, star_colour(unit(hash(k + 7000))), fh * 0.03f * (0.5f + unit(hash(k + 8000))));
    }
    return p;
}

// Hands paint_picture a function that finds one pixel's colour from u and v alone: sky, glow and
// clouds first, then the mountain, then the foothills over its foot.
Picture paint_alpine_dawn(int width, int height)
{
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    static const Stop sky[] = {{0.00f, hex(0x1c2a52)}, {0.22f, hex(0x44548a)}, {0.42f, hex(0xc98e9a)}, {0.58f, hex(0xf6c49a)}};
    // Peaks: ridged noise, sharp at the top, with one great summit left of the middle.
    const auto peak_top = [aspect](float u) {
        // Folding the noise with 1 - |n| makes a sharp crest wherever it crosses zero.
        const float ridged = 1.0f - std::fabs(fbm1(u * aspect * 1.6f + 3.0f, 91, 6));
        const float summit = std::exp(-std::pow((u - 0.38f) * 4.0f, 2.0f));
        // A smaller v is higher up. For noise within -1 to 1 the skyline stays between 0.5 and
        // 0.18, the latter where a crest meets the summit bump centred on u = 0.38.
        return 0.5f - 0.12f * ridged * ridged - 0.2f * summit;
    };
    // Lies between 0.525 and 0.56 for noise within -1 to 1, always lower than the mountain's
    // skyline, so a strip of mountain shows in every column.
    const auto foothill_top = [aspect](float u) { return 0.56f - 0.035f * (0.5f + 0.5f * fbm1(u * aspect * 3.0f + 11.0f, 93, 5)); };
    return paint_picture(width, height, [&](float u, float v) {
        // The cap is the last stop's position, so everything below it starts from the final sky
        // colour.
        Rgb c = ramp(sky, std::min(v, 0.58f));
        // The sun about to rise behind the right shoulder warms the sky there.
        const float dx = (u - 0.78f) * aspect, dy = v - 0.5f;
        c = screen(c, hex(0xffd8a8) * (0.45f * std::exp(-(dx * dx + dy * dy) / 0.05f)));
        // Thin high clouds, lit pink from below.
        const float cloud = smoothstep(0.1f, 0.6f, fbm(u * aspect * 1.2f, v * 6.0f, 95, 5)) * smoothstep(0.35f, 0.12f, v);
        c = mix(c, hex(0xf2b8b0), cloud * 0.55f);
        const float top = peak_top(u);
        if (v > top) {
            // The mountain: gullies and ridges of 2D ridged noise, lit pink-gold on their
            // right-facing sides and in blue shadow on the others; snow near the tops and
            // on the ridges, rock in the gullies.
            const auto ridges = [aspect](float uu, float vv) { return 1.0f - std::fabs(fbm(uu * aspect * 7.0f, vv * 5.0f, 97, 5)); };
            const float e = 2.0f / fw;
            // Compares the ridges two pixels to either side. Dividing by 2 * e turns the
            // difference into a slope, so the light does not depend on the pixel size; a level
            // spot gives 0.5.
            const float lit = clamp01(0.5f + 0.035f * (ridges(u + e, v) - ridges(u - e, v)) / (2 * e));
            // The lower the point, the sharper the ridge must be to hold snow. Full snow takes a
            // ridge value of 0.2 at the skyline, 0.5 at 0.1 below it and 0.8 at 0.2 below it.
            const float snow = smoothstep(0.5f, 0.6f, ridges(u * 2.0f, v * 2.0f) - 3.0f * (v - top) + 0.4f);
            const Rgb rock = mix(hex(0x2a3048), hex(0x6a5a6a), lit);
            const Rgb white = mix(hex(0x8a98c8), hex(0xffd6c2), lit);
            Rgb m = mix(rock, white, snow);
            // Haze thickens towards the valley.
            m = mix(m, hex(0xb89aa8), smoothstep(top, 0.58f, v) * 0.45f);
            // The blend starts at the skyline itself, not half a pixel above, because the branch
            // is entered only below it; a centred one would begin with a jump.
            c = mix(c, m, smoothstep(top, top + 1.2f / fh, v));
        }
        // Dark forested foothills along the shore.
        const float hill = foothill_top(u);
        if (v > hill) {
            const float pines = 0.5f + 0.5f * std::sin(u * fw * 0.9f + 3.0f * fbm1(u * 40.0f, 101, 2));
            const float edge = hill - 0.008f * pines;
            c = mix(c, mix(hex(0x1a2430), hex(0x0e151c), clamp01((v - hill) * 20.0f)), smoothstep(edge, edge + 1.2f / fh, v));
        }
        return c;
    });
}

// Paints sky, aurora and snow in one pass, then the stars, then the trees, which come last so that
// they hide the stars behind them.
Picture paint_aurora_forest(int width, int height)
{
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    Picture p = paint_picture(width, height, [&](float u, float v) {
        Rgb c = mix(hex(0x040814), hex(0x0c2030), smoothstep(0.0f, 0.75f, v));
        // Two curtains of the aurora: a wavy lower hem, rays rising from it that fade
        // upwards, green at the hem and violet at the top.
        for (int k = 0; k < 2; ++k) {
            const float fk = static_cast<float>(k);
            const float hem =
                0.42f + 0.1f * fk + 0.08f * std::sin(u * 5.0f + fk * 2.0f) + 0.05f * fbm1(u * aspect * 1.5f + fk * 7.0f, 111 + k, 4);
            // Positive above the hem, negative below it, in picture heights.
            const float above = hem - v;
            // The same limit at which the smoothstep in `fade` reaches zero, so skipping here
            // saves the noise without leaving an edge. Change the two together.
            if (above < -0.05f) continue;
            // The second noise coordinate does not depend on v, so a ray keeps its brightness
            // along its height and appears as an upright streak.
            const float rays = 0.55f + 0.45f * fbm(u * aspect * 40.0f, fk * 3.0f, 113 + k, 3);
            // Above the hem the light falls by a factor e every 0.18 picture heights, or 0.13 for
            // the second curtain. The max stops the exponential from growing below the hem, where
            // the smoothstep ends the light instead.
            const float fade = std::exp(-std::max(above, 0.0f) / (0.18f - 0.05f * fk)) * smoothstep(-0.05f, 0.0f, above);
            const Rgb hue = mix(hex(0x40f0a0), hex(0xa050e0), smoothstep(0.05f, 0.3f, above));
            c = screen(c, hue * (fade * rays * (0.75f - 0.3f * fk)));
        }
        // Snow under the trees, catching the aurora's green.
        const float ground = 0.8f + 0.03f * fbm1(u * aspect * 2.0f, 115, 4);
        if (v > ground)
            c = mix(hex(0x9ab8c8), hex(0x5a7a90), clamp01((v - ground) * 4.0f)) * (0.8f + 0.1f * fbm(u * 60.0f, v * 60.0f, 117, 2));
        return c;
    });
    // Stars, fainter where the aurora shines.
    const int count = width * height / 900;
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::uint32_t>(i);
        // The factor 0.8 keeps the star centres in the upper part of the picture, off most of the
        // snow.
        const float u = unit(hash(k * 5 + 11)), v = unit(hash(k * 5 + 12)) * 0.8f;
        const float brightness = std::pow(unit(hash(k + 300001)), 5.0f);
        splat_star(p, u * fw, v * fh, 0.5f + 0.9f * brightness, star_colour(unit(hash(k + 400001))) * (0.2f + 0.6f * brightness), 0);
    }
    // Spruces: narrow dark cones of tiers standing on the snow, taller towards the sides.
    for (int i = 0; i < 70; ++i) {
        const auto k = static_cast<std::uint32_t>(i);
        const float cu = unit(hash(k + 5101));
        // 0 in the middle of the picture and 1 at either side; squared below, so the middle stays
        // open.
        const float side = std::fabs(cu - 0.5f) * 2.0f;
        const float base = 0.82f + 0.14f * unit(hash(k + 5201));
        // The last factor grows as the foot moves down the picture, from 0.675 at base 0.82 to 1.2
        // at 0.96, so trees that stand nearer are larger.
        const float tall = (0.12f + 0.22f * side * side + 0.08f * unit(hash(k + 5301))) * (0.6f + 0.6f * (base - 0.8f) / 0.16f);
        // A width of 16% of the height to each side, divided by the aspect ratio because u counts
        // picture widths.
        const float half = tall * 0.16f / aspect;
        const int x0 = std::max(0, static_cast<int>((cu - half) * fw)), x1 = std::min(width - 1, static_cast<int>((cu + half) * fw));
        const int y0 = std::max(0, static_cast<int>((base - tall) * fh)), y1 = std::min(height - 1, static_cast<int>(base * fh));
        for (int y = y0; y <= y1; ++y) {
            const float t = ((static_cast<float>(y) + 0.5f) / fh - (base - tall)) / tall;  // 0 at the tip, 1 at the base
            // A sawtooth makes seven tiers: the outline widens from 0.75 to 1 within a tier and
            // snaps back at the next. At t = 0.1 it is 0.925, just past 1/7 it is 0.75 again.
            const float tier = 0.75f + 0.25f * (t * 7.0f - std::floor(t * 7.0f));
            const float reach = half * t * tier;
            for (int x = x0; x <= x1; ++x) {
                const float d = std::fabs((static_cast<float>(x) + 0.5f) / fw - cu);
                // Fades from 1 to 0 across two pixels at the outline. All trees share one colour,
                // so the order in which they are drawn does not matter.
                const float cover = smoothstep(reach + 1.0f / fw, reach - 1.0f / fw, d);
                p.at(x, y) = mix(p.at(x, y), hex(0x03070a), cover);
            }
        }
    }
    return p;
}

// Returns a v between 0.32 and 0.44 for noise within -1 to 1. It is public and paint_misty_lake
// calls it too, so a caller given the picture's aspect ratio gets the painted skyline.
float misty_lake_far_ridge(float u, float aspect) { return 0.44f - 0.12f * (0.5f + 0.5f * fbm1(u * aspect * 1.2f + 1.0f, 62, 7)); }

// Runs in three steps that depend on each other: skylines for each column, the rows above the
// horizon from them, and then the lake, which samples those finished rows.
Picture paint_misty_lake(int width, int height)
{
    Picture p(width, height);
    const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float aspect = fw / fh;
    const float horizon = 0.58f;
    const int horizon_row = static_cast<int>(horizon * fh);
    static const Stop sky[] = {{0.00f, hex(0x5a7598)}, {0.25f, hex(0x93a6bf)}, {0.45f, hex(0xd5cdd2)}, {0.58f, hex(0xf4dcc4)}};
    const float sun_x = 0.32f, sun_y = 0.42f;

    // Skylines depend on the column only: two mountain ridges and a pine treeline, a cone per
    // tree over a rolling base.
    struct Shore {
        float far_ridge, mid_ridge, tree_top;
    };
    std::vector<Shore> shore(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / fw;
        Shore& col = shore[static_cast<std::size_t>(x)];
        col.far_ridge = misty_lake_far_ridge(u, aspect);
        col.mid_ridge = 0.50f - 0.09f * (0.5f + 0.5f * fbm1(u * aspect * 2.0f + 7.0f, 63, 7));
        const float base = horizon - 0.025f - 0.015f * (0.5f + 0.5f * fbm1(u * 5.0f, 65, 3));
        // One tree for every nine pixels of width, whatever the size of the picture.
        const float spacing = 9.0f / fw;
        col.tree_top = base;
        const int cell = static_cast<int>(u / spacing);
        // A tree stands anywhere inside its cell and its cone can be wider than the cell, so trees
        // of the neighbouring cells may reach into this column.
        for (int k = cell - 2; k <= cell + 2; ++k) {
            // Depends on the cell alone, so each column that looks at this tree finds it in the
            // same place with the same height.
            const std::uint32_t h = hash2(k, 0, 66);
            const float centre = (static_cast<float>(k) + unit(h)) * spacing;
            const float tall = 0.02f + 0.05f * unit(hash(h)) * (0.5f + 0.5f * fbm1(centre * 3.0f, 67, 2));
            const float half_width = tall * 0.22f / aspect;
            // The clamp makes a cone's height zero outside its width, leaving the base line. The
            // minimum keeps the highest of the overlapping cones, as smaller v is higher.
            col.tree_top = std::min(col.tree_top, base - tall * clamp01(1.0f - std::fabs(u - centre) / half_width));
        }
    }

    for (int y = 0; y < horizon_row; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            Rgb c = ramp(sky, v);
            const float dx = (u - sun_x) * aspect, dy = v - sun_y;
            c = screen(c, hex(0xfff0d8) * (0.5f * std::exp(-(dx * dx + dy * dy) / 0.03f)));
            // Soft high clouds.
            const float cloud_band = smoothstep(0.45f, 0.1f, v);
            if (cloud_band > 0)
                c = mix(c, hex(0xe8e2e6), smoothstep(0.0f, 0.6f, fbm(u * aspect * 1.5f, v * 7.0f, 61, 6)) * cloud_band * 0.5f);
            const Shore& col = shore[static_cast<std::size_t>(x)];
            const float far_ridge = col.far_ridge, mid_ridge = col.mid_ridge, tree_top = col.tree_top;
            // Far and middle mountains, paler with distance.
            const float far_edge = smoothstep(far_ridge - 0.6f / fh, far_ridge + 0.6f / fh, v);
            c = mix(c, mix(hex(0x8e9cb2), hex(0x7a889e), clamp01((v - far_ridge) * 5)), far_edge);
            const float mid_edge = smoothstep(mid_ridge - 0.6f / fh, mid_ridge + 0.6f / fh, v);
            c = mix(c, mix(hex(0x5e6d82), hex(0x4a586a), clamp01((v - mid_ridge) * 5)), mid_edge);
            // Mist in the valleys.
            const float mist_n = 0.6f + 0.4f * fbm(u * aspect * 3.0f, v * 24.0f, 64, 4);
            // Laid over both mountains but before the trees, so these stand out dark against it.
            // It begins at v = 0.40 and is thickest at the horizon.
            c = mix(c, hex(0xe9e4e4), clamp01(smoothstep(0.40f, horizon, v) * mist_n * 0.75f));
            const float tree_edge = smoothstep(tree_top - 0.6f / fh, tree_top + 0.6f / fh, v);
            c = mix(c, mix(hex(0x2b3a3e), hex(0x1a2426), clamp01((v - tree_top) * 30)), tree_edge);
            // A last veil of mist over the shore.
            c = mix(c, hex(0xdcd8da), smoothstep(horizon - 0.05f, horizon, v) * 0.35f * mist_n);
            p.at(x, y) = c;
        }
    }
    // The lake mirrors the rows above the horizon, rippled more towards the viewer.
    for (int y = horizon_row; y < height; ++y) {
        const float v = (static_cast<float>(y) + 0.5f) / fh;
        // About 0 at the horizon and 1 at the bottom edge, standing for nearness to the viewer.
        const float depth = (v - horizon) / (1.0f - horizon);
        for (int x = 0; x < width; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / fw;
            // The divisor packs the ripples tightly at the horizon and stretches them towards the
            // viewer, by about nineteen times at the bottom edge.
            const float ripple = fbm(u * aspect * 4.0f, v * 90.0f / (0.3f + depth), 71, 4);
            // Reflects v about the horizon, so 0.68 reads from 0.48, then shifts by the ripple, in
            // pixels. The clamp holds the source in the finished rows; beyond them are lake rows
            // that may not be painted yet.
            const float src_y =
                std::clamp((2.0f * horizon - v) * fh + ripple * (2.0f + 30.0f * depth), 0.0f, static_cast<float>(horizon_row - 1));
            const float src_x = std::clamp(static_cast<float>(x) + ripple * 6.0f * depth, 0.0f, fw - 1);
            const int sy = static_cast<int>(src_y), sx = static_cast<int>(src_x);
            const float ty = src_y - static_cast<float>(sy);
            // Blends two neighbouring rows so that the shifted reflection does not break into
            // steps; the second row is capped at the last one above the lake.
            const Rgb a = p.at(sx, sy), b = p.at(sx, std::min(sy + 1, horizon_row - 1));
            Rgb c = mix(a, b, ty);
            c = mix(c * 0.85f, hex(0x2c3c4c), clamp01(depth * 0.8f));
            // Glints of sky on the wave crests.
            c = screen(c, hex(0xf8e8d8) * (smoothstep(0.35f, 0.7f, ripple) * (1.0f - depth) * 0.25f));
            p.at(x, y) = c;
        }
    }
    return p;
}

std::vector<std::uint8_t> paint_cloud_noise(int size)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const int cells = 8;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size) * cells;
            const float v = static_cast<float>(y) / static_cast<float>(size) * cells;
            // The final argument makes the noise repeat after 8 cells, and x = size would land
            // exactly on 8, so opposite edges join when the picture is tiled. Keep it equal to the
            // scale of u and v.
            const float n = fbm(u, v, 81, 6, 0.55f, cells);
            // Noise 0 gives mid-grey 128 and 0.5 gives 203. Values such as 0.9 would give 263,
            // past a byte, hence the clamp.
            grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::clamp(128.0f + n * 150.0f, 0.0f, 255.0f));
        }
    }
    return grey;
}

std::vector<std::uint8_t> paint_discharge_segment(int width, int height, DischargeLook look)
{
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // With an odd height the last row belongs to neither variant and stays black from the vector's
    // zero fill.
    const int half = height / 2;
    const bool soft = look == DischargeLook::soft;
    const float core = soft ? 0.09f : 0.04f, halo = soft ? 0.45f : 0.3f;  // of a variant's height
    for (int variant = 0; variant < 2; ++variant) {
        for (int x = 0; x < width; ++x) {
            // Times 6 this spans exactly one period of the noise below, so the arc leaves the
            // right edge at the height at which it enters the left, and segments can be joined.
            // The look plays no part in the path, which lets the glow lie on the arc.
            const float u = static_cast<float>(x) / static_cast<float>(width);
            // The arc wanders about the middle; noise of two scales makes it jagged.
            const float wander =
                0.18f * fbm(u * 6.0f, 0.5f + static_cast<float>(variant) * 3.0f, static_cast<std::uint32_t>(17 + variant), 3, 0.6f, 6);
            for (int y = 0; y < half; ++y) {
                const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(half);
                const float d = std::fabs(v - 0.5f - wander);
                float bright = 0;
                if (look == DischargeLook::glow) {
                    // A wide soft band about the arc that dies out before the variant's edges,
                    // so that the segments' rectangles never show in the glow.
                    bright = std::exp(-(d * d) / (0.2f * 0.2f)) * smoothstep(0.5f, 0.3f, std::fabs(v - 0.5f));
                } else {
                    // A bright core plus a wider halo at 35%. On the arc they add up to 1.35,
                    // which the clamp below turns into full white.
                    bright = std::exp(-(d * d) / (core * core)) + 0.35f * std::exp(-(d * d) / (halo * halo * 0.1f));
                }
                grey[static_cast<std::size_t>(variant * half + y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>(std::clamp(bright * 255.0f, 0.0f, 255.0f));
            }
        }
    }
    return grey;
}

}  // namespace scenegen
