/*
 * Produces encoded pictures in memory from raw pixels. The PNG, JPEG, BMP and TGA encoders go
 * through stb_image_write, whose output is gathered into a vector by a callback; all but TGA first
 * reduce the RGBA input to the channels they write. GIF is assembled by hand from palette indices.
 * The stb implementation is compiled into this translation unit with static linkage, so its
 * functions cannot clash with another copy in the program.
 */
#include "media/media_pictures.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace media_test {
namespace {

// Callback for stb_image_write, which may deliver one picture in several pieces; each piece is
// added at the end. The context must point to the output vector.
void append(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Keeps the first `channels` bytes of each 4-byte pixel, so 3 drops alpha. The input length must
// be a multiple of 4 and `channels` at most 4.
std::vector<std::uint8_t> channels_of(const std::vector<std::uint8_t>& rgba, int channels)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < channels; ++c) out.push_back(rgba[i + static_cast<std::size_t>(c)]);
    return out;
}

}  // namespace

// Products wrap at 8 bits: column 6 gives 240, but column 7 gives 280 - 256 = 24. Columns and rows
// are therefore evenly rising only up to 7 of each.
std::vector<std::uint8_t> rgba_pattern(int width, int height, std::uint8_t alpha)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.insert(out.end(), {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40), 200, alpha});
    return out;
}

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, int width, int height, int channels)
{
    std::vector<std::uint8_t> out;
    const auto pixels = channels_of(rgba, channels);
    // The last argument is the row stride; channels_of leaves no padding, so it is just width *
    // channels.
    stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels);
    return out;
}

std::vector<std::uint8_t> encode_jpeg(const std::vector<std::uint8_t>& rgba, int width, int height, int quality)
{
    std::vector<std::uint8_t> out;
    const auto pixels = channels_of(rgba, 3);
    stbi_write_jpg_to_func(append, &out, width, height, 3, pixels.data(), quality);
    return out;
}

std::vector<std::uint8_t> encode_bmp(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::vector<std::uint8_t> out;
    const auto pixels = channels_of(rgba, 3);
    stbi_write_bmp_to_func(append, &out, width, height, 3, pixels.data());
    return out;
}

std::vector<std::uint8_t> encode_tga(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::vector<std::uint8_t> out;
    // The pixels go in with all four channels, so alpha reaches the file.
    stbi_write_tga_to_func(append, &out, width, height, 4, rgba.data());
    return out;
}

// LZW with a minimum code size of 2: every pixel is sent as a literal 3-bit code and a clear
// code follows every second literal, before the code table would grow to 4 bits.
std::vector<std::uint8_t> encode_gif(const std::vector<std::uint8_t>& indices, int width, int height, const std::uint8_t palette_rgb[12])
{
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores 16-bit numbers low byte first: 300 becomes 0x2C, 0x01.
    auto word = [&](int v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    word(width);
    word(height);
    out.insert(out.end(), {0x81, 0, 0});  // global colour table of 4 entries
    out.insert(out.end(), palette_rgb, palette_rgb + 12);
    out.push_back(0x2C);
    word(0);
    word(0);
    word(width);
    word(height);
    out.push_back(0);
    out.push_back(2);  // minimum code size
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int bit_count = 0;
    // Codes are packed from the low bit upwards. Codes 4, 1, 2 build 4 + (1 << 3) + (2 << 6) = 140
    // in 9 bits; the byte 140 is written and one bit stays for the next code.
    auto code = [&](int c) {
        bits |= static_cast<std::uint32_t>(c) << bit_count;
        bit_count += 3;
        while (bit_count >= 8) {
            data.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            bit_count -= 8;
        }
    };
    // With a minimum code size of 2, literals are 0 to 3, 4 is clear and 5 is end. A palette index
    // above 3 would thus be taken for a control code.
    code(4);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        code(indices[i]);
        if (i % 2 == 1) code(4);
    }
    code(5);
    // Bits left over after the end code still need a byte; its unused high bits are zero.
    if (bit_count > 0) data.push_back(static_cast<std::uint8_t>(bits));
    // Each sub-block starts with a one-byte length, so 300 bytes are split into 255 and 45. The
    // zero length written after the loop ends the chain.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

}  // namespace media_test
