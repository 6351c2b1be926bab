// Separable: rows first into a float buffer, then columns. The weights of each output
// coordinate are computed once per axis, so the inner loops only multiply and add.
#include "media/image_resample.h"

#include <algorithm>
#include <cmath>

namespace media {
namespace {

// One source pixel's share in an output pixel; index has already passed through edge_index, so it
// can be used without a range check.
struct Tap {
    std::uint32_t index;
    float weight;
};

// The taps of all output coordinates lie in one array; those of coordinate o are the count[o]
// entries starting at first[o].
struct AxisWeights {
    std::vector<std::uint32_t> first;  // per output coordinate: index of its first tap
    std::vector<std::uint32_t> count;  // per output coordinate: number of taps
    std::vector<Tap> taps;
};

std::uint32_t edge_index(std::int64_t i, std::uint32_t size, EdgeMode edges)
{
    const auto n = static_cast<std::int64_t>(size);
    switch (edges) {
    case EdgeMode::Clamp: return static_cast<std::uint32_t>(std::clamp<std::int64_t>(i, 0, n - 1));
    case EdgeMode::Mirror: {
        const std::int64_t period = 2 * n;
        // The remainder of a negative number is negative in C++, hence the second step. For n = 4,
        // i = -1 gives m = 7 and so pixel 0, while i = 4 gives m = 4 and so pixel 3.
        std::int64_t m = ((i % period) + period) % period;
        return static_cast<std::uint32_t>(m < n ? m : period - 1 - m);
    }
    case EdgeMode::Wrap: break;
    }
    return static_cast<std::uint32_t>(((i % n) + n) % n);
}

AxisWeights axis_weights(std::uint32_t src, std::uint32_t dst, EdgeMode edges)
{
    AxisWeights w;
    w.first.resize(dst);
    w.count.resize(dst);
    const double scale = static_cast<double>(src) / dst;
    // A reduction widens the tent with the scale, while an enlargement keeps a half-width of 1 and
    // blends at most two neighbours.
    const double radius = std::max(1.0, scale);  // tent half-width in source pixels
    for (std::uint32_t o = 0; o < dst; ++o) {
        const double centre = (o + 0.5) * scale - 0.5;  // output pixel centre in source pixel coordinates
        // Pixels exactly on the tent's rim weigh nothing and are left out. Going from 4 pixels to
        // 2, output 0 has its centre at 0.5 and a radius of 2, so i runs from -1 to 2 with weights
        // 0.25, 0.75, 0.75, 0.25.
        const auto lo = static_cast<std::int64_t>(std::floor(centre - radius)) + 1;
        const auto hi = static_cast<std::int64_t>(std::ceil(centre + radius)) - 1;
        w.first[o] = static_cast<std::uint32_t>(w.taps.size());
        double total = 0;
        for (std::int64_t i = lo; i <= hi; ++i) {
            const double weight = 1.0 - std::abs(static_cast<double>(i) - centre) / radius;
            if (weight <= 0) continue;
            w.taps.push_back({edge_index(i, src, edges), static_cast<float>(weight)});
            total += weight;
        }
        // Guarantees at least one tap; a count of 0 would leave the output pixel at zero.
        if (w.taps.size() == w.first[o]) {  // centre exactly on a pixel with a tent of width 1
            w.taps.push_back({edge_index(std::llround(centre), src, edges), 1.0f});
            total = 1;
        }
        // Makes the weights sum to 1, so an even area keeps its value; the example above becomes
        // 0.125, 0.375, 0.375, 0.125. Taps that edge_index folded onto the same pixel simply add
        // up.
        for (std::size_t t = w.first[o]; t < w.taps.size(); ++t) w.taps[t].weight /= static_cast<float>(total);
        w.count[o] = static_cast<std::uint32_t>(w.taps.size() - w.first[o]);
    }
    return w;
}

}  // namespace

std::vector<std::uint8_t> resample_bgra(std::span<const std::uint8_t> bgra, std::uint32_t src_width, std::uint32_t src_height,
                                        std::uint32_t dst_width, std::uint32_t dst_height, EdgeMode edges)
{
    if (src_width == 0 || src_height == 0 || dst_width == 0 || dst_height == 0 ||
        bgra.size() < static_cast<std::size_t>(src_width) * src_height * 4)
        return {};
    // An unchanged size needs no filtering; the copy takes just the bytes of the picture, even if
    // the span is longer.
    if (src_width == dst_width && src_height == dst_height)
        return {bgra.begin(), bgra.begin() + static_cast<std::ptrdiff_t>(src_width) * src_height * 4};
    const AxisWeights across = axis_weights(src_width, dst_width, edges);
    const AxisWeights down = axis_weights(src_height, dst_height, edges);
    // Horizontal pass: src_height rows of dst_width float pixels.
    std::vector<float> rows(static_cast<std::size_t>(dst_width) * src_height * 4);
    for (std::uint32_t y = 0; y < src_height; ++y) {
        const std::uint8_t* in = &bgra[static_cast<std::size_t>(y) * src_width * 4];
        float* out = &rows[static_cast<std::size_t>(y) * dst_width * 4];
        for (std::uint32_t x = 0; x < dst_width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (std::uint32_t t = 0; t < across.count[x]; ++t) {
                const Tap& tap = across.taps[across.first[x] + t];
                const std::uint8_t* p = in + static_cast<std::size_t>(tap.index) * 4;
                // All four channels are filtered alike and alpha does not weight the colours. The
                // sums stay in float, so rounding happens once, at the end of the vertical pass.
                for (int c = 0; c < 4; ++c) acc[c] += tap.weight * p[c];
            }
            std::copy(acc, acc + 4, out + static_cast<std::size_t>(x) * 4);
        }
    }
    // Vertical pass.
    std::vector<std::uint8_t> result(static_cast<std::size_t>(dst_width) * dst_height * 4);
    // The vertical pass treats a row as plain floats: position i holds the same column and channel
    // in each row.
    const std::size_t row_floats = static_cast<std::size_t>(dst_width) * 4;
    for (std::uint32_t y = 0; y < dst_height; ++y) {
        std::uint8_t* out = &result[static_cast<std::size_t>(y) * row_floats];
        for (std::size_t i = 0; i < row_floats; ++i) {
            float acc = 0;
            for (std::uint32_t t = 0; t < down.count[y]; ++t) {
                const Tap& tap = down.taps[down.first[y] + t];
                acc += tap.weight * rows[static_cast<std::size_t>(tap.index) * row_floats + i];
            }
            out[i] = static_cast<std::uint8_t>(std::clamp(std::lround(acc), 0L, 255L));
        }
    }
    return result;
}

// Goes through BGRA in three stages, each of which may come back empty: reading the source,
// resizing (also for a zero target size) and writing the target format.
ImageLevel resample_level(ImageFormat format, const ImageLevel& src, ImageFormat dst_format, std::uint32_t dst_width,
                          std::uint32_t dst_height, EdgeMode edges)
{
    const std::vector<std::uint8_t> bgra = to_bgra(format, src);
    if (bgra.empty()) return {};
    const std::vector<std::uint8_t> sized = resample_bgra(bgra, src.width, src.height, dst_width, dst_height, edges);
    if (sized.empty()) return {};
    std::vector<std::uint8_t> bytes = from_bgra(dst_format, sized, dst_width, dst_height);
    if (bytes.empty()) return {};
    return {dst_width, dst_height, std::move(bytes)};
}

void build_mip_chain(Image& image, std::uint32_t levels)
{
    // A picture that already has several levels is left alone too, so callers must pass exactly
    // one to get a chain.
    if (image.levels.size() != 1 || is_compressed(image.format)) return;
    const std::uint32_t full = full_mip_count(image.width(), image.height());
    const std::uint32_t wanted = levels == 0 ? full : std::min(levels, full);
    // The BGRA pixels of the last level are carried along, so each new level is filtered from them
    // and not from bytes already reduced to the image's format.
    std::vector<std::uint8_t> above = to_bgra(image.format, image.levels[0]);
    while (image.levels.size() < wanted && !above.empty()) {
        // This reference dies when push_back reallocates the vector, so it must not be used after
        // that call.
        const ImageLevel& last = image.levels.back();
        // Halves rounding down but never below 1: 5x1 is followed by 2x1 and 1x1.
        const std::uint32_t w = std::max(1u, last.width / 2);
        const std::uint32_t h = std::max(1u, last.height / 2);
        std::vector<std::uint8_t> next = resample_bgra(above, last.width, last.height, w, h, EdgeMode::Clamp);
        std::vector<std::uint8_t> bytes = from_bgra(image.format, next, w, h);
        // Levels finished so far stay in the image when the format cannot be written.
        if (bytes.empty()) return;
        image.levels.push_back({w, h, std::move(bytes)});
        above = std::move(next);
    }
}

}  // namespace media
