// Block decoding follows the published S3TC layout: two RGB565 end points and 2-bit indices
// per texel; DXT3 adds 4-bit explicit alpha, DXT5 two alpha end points with 3-bit indices.
#include "media/image_dxt.h"

#include <array>
#include <cstring>

namespace media {
namespace {

// Members stand in the byte order of the output, so decompress_dxt can copy a whole texel with one
// four-byte memcpy. Reordering them would swap channels in the result, and the brace initialisers
// here rely on the same order.
struct Rgba {
    std::uint8_t b, g, r, a;
};

Rgba expand565(std::uint16_t c)
{
    // Widens by multiplying before the integer division, so 0 and 31 land exactly on 0 and 255;
    // values between are cut off, not rounded: 16 gives 4080 / 31 = 131.
    const auto r = static_cast<std::uint8_t>(((c >> 11) & 31) * 255 / 31);
    const auto g = static_cast<std::uint8_t>(((c >> 5) & 63) * 255 / 63);
    const auto b = static_cast<std::uint8_t>((c & 31) * 255 / 31);
    return {b, g, r, 255};
}

// The weights must add up to div or the result could leave the byte range. mix(255, 0, 2, 1, 3)
// gives 510 / 3 = 170.
std::uint8_t mix(int a, int b, int wa, int wb, int div) { return static_cast<std::uint8_t>((a * wa + b * wb) / div); }

// Colour part of a block (8 bytes). DXT1 blocks with c0 <= c1 have three colours and
// transparent black; the other formats always use the four-colour mode.
std::array<Rgba, 16> colour_block(const std::uint8_t* p, bool dxt1)
{
    const auto c0 = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    const auto c1 = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
    std::array<Rgba, 4> palette{expand565(c0), expand565(c1), {}, {}};
    const Rgba& e0 = palette[0];
    const Rgba& e1 = palette[1];
    // The raw 565 words are compared, not the expanded colours, since their order is what selects
    // the mode.
    if (c0 > c1 || !dxt1) {
        palette[2] = {mix(e0.b, e1.b, 2, 1, 3), mix(e0.g, e1.g, 2, 1, 3), mix(e0.r, e1.r, 2, 1, 3), 255};
        palette[3] = {mix(e0.b, e1.b, 1, 2, 3), mix(e0.g, e1.g, 1, 2, 3), mix(e0.r, e1.r, 1, 2, 3), 255};
    } else {
        palette[2] = {mix(e0.b, e1.b, 1, 1, 2), mix(e0.g, e1.g, 1, 1, 2), mix(e0.r, e1.r, 1, 1, 2), 255};
        palette[3] = {0, 0, 0, 0};
    }
    std::array<Rgba, 16> out{};
    // The top byte is widened before its shift because a value of 128 or more would otherwise
    // reach the sign bit of int. Texel 0 owns the lowest two bits: a first index byte of 0xE4
    // picks entries 0, 1, 2, 3 for the top row.
    const std::uint32_t bits = p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<std::uint32_t>(p[7]) << 24);
    for (int i = 0; i < 16; ++i) out[i] = palette[(bits >> (2 * i)) & 3];
    return out;
}

void explicit_alpha(const std::uint8_t* p, std::array<Rgba, 16>& texels)
{
    // Two texels share a byte, low nibble first. Multiplying by 17 spreads 0..15 over 0..255 (8
    // becomes 136). This replaces the 255 that colour_block stored, so it has to run after it.
    for (int i = 0; i < 16; ++i) {
        const int nibble = (p[i / 2] >> ((i % 2) * 4)) & 15;
        texels[i].a = static_cast<std::uint8_t>(nibble * 17);
    }
}

void interpolated_alpha(const std::uint8_t* p, std::array<Rgba, 16>& texels)
{
    const int a0 = p[0];
    const int a1 = p[1];
    std::array<std::uint8_t, 8> alpha{static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    // The order of the end points selects the table, and equal ones take the else branch. With 255
    // and 0, alpha[2] is 255 * 6 / 7 = 218.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) alpha[i + 1] = static_cast<std::uint8_t>((a0 * (7 - i) + a1 * i) / 7);
    } else {
        for (int i = 1; i < 5; ++i) alpha[i + 1] = static_cast<std::uint8_t>((a0 * (5 - i) + a1 * i) / 5);
        alpha[6] = 0;
        alpha[7] = 255;
    }
    std::uint64_t bits = 0;
    // Sixteen 3-bit indices fill 48 bits and cross byte borders (texel 2 uses bits 6 to 8), so the
    // six bytes are joined first.
    for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) texels[i].a = alpha[(bits >> (3 * i)) & 7];
}

}  // namespace

std::vector<std::uint8_t> decompress_dxt(ImageFormat format, std::span<const std::uint8_t> blocks, std::uint32_t width,
                                         std::uint32_t height)
{
    if (format != ImageFormat::Dxt1 && format != ImageFormat::Dxt3 && format != ImageFormat::Dxt5) return {};
    if (blocks.size() < level_size(format, width, height)) return {};
    const std::size_t block_bytes = format == ImageFormat::Dxt1 ? 8 : 16;
    // Rounds up, as a partly covered block is still stored whole: a width of 5 needs two blocks.
    const std::uint32_t blocks_x = (width + 3) / 4;
    const std::uint32_t blocks_y = (height + 3) / 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    const std::uint8_t* block = blocks.data();
    for (std::uint32_t by = 0; by < blocks_y; ++by) {
        for (std::uint32_t bx = 0; bx < blocks_x; ++bx, block += block_bytes) {
            std::array<Rgba, 16> texels{};
            if (format == ImageFormat::Dxt1) {
                texels = colour_block(block, true);
            } else {
                // The alpha half comes first in these 16-byte blocks, the colour half second.
                texels = colour_block(block + 8, false);
                if (format == ImageFormat::Dxt3)
                    explicit_alpha(block, texels);
                else
                    interpolated_alpha(block, texels);
            }
            for (std::uint32_t ty = 0; ty < 4; ++ty) {
                const std::uint32_t y = by * 4 + ty;
                if (y >= height) break;
                for (std::uint32_t tx = 0; tx < 4; ++tx) {
                    const std::uint32_t x = bx * 4 + tx;
                    // Crops texels past the picture's edge; at width 5 the second block supplies
                    // one column.
                    if (x >= width) break;
                    std::memcpy(&out[(static_cast<std::size_t>(y) * width + x) * 4], &texels[ty * 4 + tx], 4);
                }
            }
        }
    }
    return out;
}

}  // namespace media
