/*
 * Looks up how a pixel format is stored and sized, and expands DXT images into 32-bit colour
 * words. The lookup hands out rows of one constant table; the pitch and row-count helpers take
 * such a row and treat a non-zero block size as the sign of a 4x4 block format. Decoding goes
 * block by block: it builds sixteen texels from the colour part, overlays the alpha part for DXT3
 * and DXT5, then copies the texels that fall inside the image.
 */
#include "gfx/format.h"

#include <epoxy/gl.h>

#include <array>
#include <cstring>

namespace gfx::detail {

namespace {

// One row per supported format. 8-bit-per-channel formats upload as GL_BGRA bytes, which is
// the memory order of a little-endian 0xAARRGGBB word.
const std::array<FormatInfo, 20> formats = {{
    {Format::A8R8G8B8, 4, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {}, false, false, true, false},
    {Format::X8R8G8B8, 4, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}, false, false, true, true},
    {Format::R5G6B5, 2, 0, GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {}, false, false, true, false},
    {Format::X1R5G5B5,
     2,
     0,
     GL_RGB8,
     GL_BGRA,
     GL_UNSIGNED_SHORT_1_5_5_5_REV,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
     false,
     false,
     true,
     true},
    {Format::A1R5G5B5, 2, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {}, false, false, true, false},
    {Format::A4R4G4B4, 2, 0, GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {}, false, false, true, false},
    {Format::X4R4G4B4,
     2,
     0,
     GL_RGBA8,
     GL_BGRA,
     GL_UNSIGNED_SHORT_4_4_4_4_REV,
     {GL_RED, GL_GREEN, GL_BLUE, GL_ONE},
     false,
     false,
     true,
     true},
    {Format::A8, 1, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}, false, false, false, false},
    {Format::L8, 1, 0, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}, false, false, false, false},
    {Format::A8L8, 2, 0, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}, false, false, false, false},
    {Format::V8U8, 2, 0, GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}, false, false, false, false},
    {Format::V16U16, 4, 0, GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}, false, false, false, false},
    {Format::DXT1, 0, 8, GL_RGBA8, 0, 0, {}, false, false, false, false},
    {Format::DXT3, 0, 16, GL_RGBA8, 0, 0, {}, false, false, false, false},
    {Format::DXT5, 0, 16, GL_RGBA8, 0, 0, {}, false, false, false, false},
    {Format::D16, 2, 0, GL_DEPTH_COMPONENT16, 0, 0, {}, true, false, false, false},
    {Format::D24X8, 4, 0, GL_DEPTH_COMPONENT24, 0, 0, {}, true, false, false, false},
    {Format::D24S8, 4, 0, GL_DEPTH24_STENCIL8, 0, 0, {}, true, true, false, false},
    {Format::D32, 4, 0, GL_DEPTH_COMPONENT32F, 0, 0, {}, true, false, false, false},
    {Format::D15S1, 4, 0, GL_DEPTH24_STENCIL8, 0, 0, {}, true, true, false, false},
}};

// Scales each field with integer division, so 0 stays 0 and the largest value (31 or 63) becomes
// exactly 255. A five-bit 16 gives 16 * 255 / 31 = 131.
void unpack_565(std::uint16_t c, std::uint32_t& r, std::uint32_t& g, std::uint32_t& b)
{
    r = ((c >> 11) & 31u) * 255u / 31u;
    g = ((c >> 5) & 63u) * 255u / 63u;
    b = (c & 31u) * 255u / 31u;
}

std::uint16_t read16(const std::byte* p)
{
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) | (std::to_integer<unsigned>(p[1]) << 8));
}

// Colour part of a DXT block: four palette entries and sixteen 2-bit indices. DXT1 blocks whose
// first endpoint is not above the second use three colours and transparent black.
void decode_color_block(const std::byte* block, bool dxt1, std::uint32_t out[16])
{
    const std::uint16_t c0 = read16(block);
    const std::uint16_t c1 = read16(block + 2);
    std::uint32_t r[4];
    std::uint32_t g[4];
    std::uint32_t b[4];
    std::uint32_t a[4] = {255, 255, 255, 255};
    unpack_565(c0, r[0], g[0], b[0]);
    unpack_565(c1, r[1], g[1], b[1]);
    // The packed 16-bit words are compared, not the expanded colours, because their order selects
    // the mode. With reds 255 and 0 this branch adds 170 and 85, the other one 127. DXT3 and DXT5
    // come here whatever the order.
    if (!dxt1 || c0 > c1) {
        r[2] = (2 * r[0] + r[1]) / 3;
        g[2] = (2 * g[0] + g[1]) / 3;
        b[2] = (2 * b[0] + b[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3;
        g[3] = (g[0] + 2 * g[1]) / 3;
        b[3] = (b[0] + 2 * b[1]) / 3;
    } else {
        r[2] = (r[0] + r[1]) / 2;
        g[2] = (g[0] + g[1]) / 2;
        b[2] = (b[0] + b[1]) / 2;
        r[3] = g[3] = b[3] = a[3] = 0;
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, block + 4, 4);
    // Texel 0 has the lowest two bits. Texels run left to right, then down, so i = 5 is the second
    // texel of the second row.
    for (int i = 0; i < 16; ++i) {
        const unsigned k = (bits >> (2 * i)) & 3u;
        out[i] = argb(a[k], r[k], g[k], b[k]);
    }
}

void set_alpha(std::uint32_t& pixel, std::uint32_t alpha) { pixel = (pixel & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace

const FormatInfo* format_info(Format format)
{
    for (const FormatInfo& info : formats) {
        if (info.format == format) return &info;
    }
    return nullptr;
}

// Partial blocks count as whole ones: a DXT1 level 5 pixels wide has (5 + 3) / 4 = 2 blocks, 16
// bytes per row.
std::uint32_t row_pitch(const FormatInfo& info, std::uint32_t width)
{
    if (info.block_bytes != 0) return ((width + 3) / 4) * info.block_bytes;
    return width * info.bytes_per_pixel;
}

std::uint32_t row_count(const FormatInfo& info, std::uint32_t height) { return info.block_bytes != 0 ? (height + 3) / 4 : height; }

// The caller must supply blocks_x * blocks_y whole blocks and room for width * height words;
// neither size is checked here. A format other than the three DXT ones would be read as 16-byte
// blocks with opaque alpha.
void decode_dxt(Format format, const std::byte* blocks, std::uint32_t width, std::uint32_t height, std::uint32_t* out)
{
    const std::uint32_t block_bytes = format == Format::DXT1 ? 8 : 16;
    const std::uint32_t blocks_x = (width + 3) / 4;
    const std::uint32_t blocks_y = (height + 3) / 4;
    for (std::uint32_t by = 0; by < blocks_y; ++by) {
        for (std::uint32_t bx = 0; bx < blocks_x; ++bx) {
            const std::byte* block = blocks + (by * blocks_x + bx) * block_bytes;
            std::uint32_t texels[16];
            decode_color_block(format == Format::DXT1 ? block : block + 8, format == Format::DXT1, texels);
            if (format == Format::DXT3) {
                for (int i = 0; i < 16; ++i) {
                    // Two texels share a byte, the even one in the low half. Multiplying by 17
                    // maps 0..15 onto 0..255 exactly: 8 becomes 136, 15 becomes 255.
                    const unsigned nibble = (std::to_integer<unsigned>(block[i / 2]) >> ((i % 2) * 4)) & 15u;
                    set_alpha(texels[i], nibble * 17u);
                }
            } else if (format == Format::DXT5) {
                std::uint32_t alpha[8];
                alpha[0] = std::to_integer<unsigned>(block[0]);
                alpha[1] = std::to_integer<unsigned>(block[1]);
                // The order of the endpoints selects the palette. Endpoints 70 and 0 get six steps
                // between them: 60, 50, 40, 30, 20, 10. Endpoints 0 and 50 get four, 10, 20, 30,
                // 40, which leaves two entries for the fixed values 0 and 255.
                if (alpha[0] > alpha[1]) {
                    for (std::uint32_t i = 1; i < 7; ++i) alpha[i + 1] = ((7 - i) * alpha[0] + i * alpha[1]) / 7;
                } else {
                    for (std::uint32_t i = 1; i < 5; ++i) alpha[i + 1] = ((5 - i) * alpha[0] + i * alpha[1]) / 5;
                    alpha[6] = 0;
                    alpha[7] = 255;
                }
                std::uint64_t bits = 0;
                // The 3-bit indices straddle byte boundaries, so the six bytes are first joined
                // into one integer, lowest byte first.
                for (int i = 0; i < 6; ++i) bits |= static_cast<std::uint64_t>(std::to_integer<unsigned>(block[2 + i])) << (8 * i);
                for (int i = 0; i < 16; ++i) set_alpha(texels[i], alpha[(bits >> (3 * i)) & 7u]);
            }
            for (std::uint32_t y = 0; y < 4; ++y) {
                for (std::uint32_t x = 0; x < 4; ++x) {
                    const std::uint32_t px = bx * 4 + x;
                    const std::uint32_t py = by * 4 + y;
                    // Blocks at the right and bottom edges may reach past the image. At a width of
                    // 5 the second block contributes only its first column; without this test the
                    // rest would spill into the next row or past the end of out.
                    if (px < width && py < height) out[py * width + px] = texels[y * 4 + x];
                }
            }
        }
    }
}

}  // namespace gfx::detail
