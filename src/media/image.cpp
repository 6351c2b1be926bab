/*
 * Describes how pixels of each format are laid out in memory and converts single levels to and
 * from BGRA bytes. The size functions build on one another: level_size multiplies row_pitch by
 * row_count, and Image::blank and both converters rely on it for buffer sizes. The converters
 * visit pixels one at a time at packed offsets, so a row has no padding to skip, and they signal
 * refusal with an empty vector. No state is kept between calls.
 */
#include "media/image.h"

#include "media/image_dxt.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace media {

std::string_view format_name(ImageFormat format)
{
    switch (format) {
    case ImageFormat::A8R8G8B8: return "A8R8G8B8";
    case ImageFormat::X8R8G8B8: return "X8R8G8B8";
    case ImageFormat::R5G6B5: return "R5G6B5";
    case ImageFormat::X1R5G5B5: return "X1R5G5B5";
    case ImageFormat::A1R5G5B5: return "A1R5G5B5";
    case ImageFormat::A4R4G4B4: return "A4R4G4B4";
    case ImageFormat::A8: return "A8";
    case ImageFormat::L8: return "L8";
    case ImageFormat::V8U8: return "V8U8";
    case ImageFormat::V16U16: return "V16U16";
    case ImageFormat::Dxt1: return "DXT1";
    case ImageFormat::Dxt3: return "DXT3";
    case ImageFormat::Dxt5: return "DXT5";
    case ImageFormat::Unknown: break;
    }
    return "unknown";
}

bool is_compressed(ImageFormat format) { return format == ImageFormat::Dxt1 || format == ImageFormat::Dxt3 || format == ImageFormat::Dxt5; }

unsigned bits_per_pixel(ImageFormat format)
{
    switch (format) {
    case ImageFormat::A8R8G8B8:
    case ImageFormat::X8R8G8B8:
    case ImageFormat::V16U16: return 32;
    case ImageFormat::R5G6B5:
    case ImageFormat::X1R5G5B5:
    case ImageFormat::A1R5G5B5:
    case ImageFormat::A4R4G4B4:
    case ImageFormat::V8U8: return 16;
    case ImageFormat::A8:
    case ImageFormat::L8:
    // The DXT figures are averages: a 4x4 block of 16 bytes covers 16 pixels, giving 8 bits each,
    // and the 8-byte Dxt1 block gives 4. row_pitch does not use them, because partial blocks are
    // stored whole.
    case ImageFormat::Dxt3:
    case ImageFormat::Dxt5: return 8;
    case ImageFormat::Dxt1: return 4;
    case ImageFormat::Unknown: break;
    }
    return 0;
}

bool has_alpha(ImageFormat format)
{
    switch (format) {
    case ImageFormat::A8R8G8B8:
    case ImageFormat::A1R5G5B5:
    case ImageFormat::A4R4G4B4:
    case ImageFormat::A8:
    // Dxt1 counts because its blocks can encode transparent pixels, whether or not a given picture
    // uses them.
    case ImageFormat::Dxt1:
    case ImageFormat::Dxt3:
    case ImageFormat::Dxt5: return true;
    default: return false;
    }
}

std::uint64_t row_pitch(ImageFormat format, std::uint32_t width)
{
    if (is_compressed(format)) {
        const std::uint64_t block_bytes = format == ImageFormat::Dxt1 ? 8 : 16;
        // Rounds up to whole blocks: width 5 gives (5 + 3) / 4 = 2 blocks, so 16 bytes for Dxt1
        // and 32 for the others. Widening to 64 bits before adding 3 stops a width near the 32-bit
        // limit from wrapping. Even width 0 occupies one block.
        return std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(width) + 3) / 4) * block_bytes;
    }
    // Unknown has 0 bits per pixel, and 7 / 8 truncates to 0, which makes level_size 0 as well.
    return (static_cast<std::uint64_t>(width) * bits_per_pixel(format) + 7) / 8;
}

std::uint64_t row_count(ImageFormat format, std::uint32_t height)
{
    return is_compressed(format) ? std::max<std::uint64_t>(1, (static_cast<std::uint64_t>(height) + 3) / 4) : height;
}

std::uint64_t level_size(ImageFormat format, std::uint32_t width, std::uint32_t height)
{
    return row_pitch(format, width) * row_count(format, height);
}

std::uint32_t full_mip_count(std::uint32_t width, std::uint32_t height)
{
    // The larger side decides the length of the chain: 300x200 has bit_width(300) = 9 levels, 300
    // halving down to 1. The 1u makes an empty size count as one level.
    const std::uint32_t side = std::max({width, height, 1u});
    return static_cast<std::uint32_t>(std::bit_width(side));
}

Image Image::blank(ImageFormat format, std::uint32_t width, std::uint32_t height)
{
    Image image;
    image.format = format;
    image.levels.push_back({width, height, std::vector<std::uint8_t>(level_size(format, width, height))});
    return image;
}

namespace {

// Scales a field of the given width to 0..255, rounding to nearest, so that the field's maximum
// becomes exactly 255. With 5 bits, 16 gives (4080 + 15) / 31 = 132. The value must already be
// masked to its field.
std::uint8_t expand_bits(unsigned value, unsigned bits)
{
    const unsigned max = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + max / 2) / max);
}

// Rounds to nearest as well, so expanded values return to their field: 132 in 5 bits gives (4092 +
// 127) / 255 = 16.
unsigned pack_bits(std::uint8_t value, unsigned bits)
{
    const unsigned max = (1u << bits) - 1;
    return (value * max + 127) / 255;
}

std::uint8_t signed_to_unorm(float s)  // -1..1 to 0..255
{
    // The clamp matters for the most negative integer: -128 / 127 is slightly below -1 and would
    // otherwise fall under 0. Zero lands on 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(s * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f));
}

float unorm_to_signed(std::uint8_t v) { return static_cast<float>(v) / 255.0f * 2.0f - 1.0f; }

// Builds the word from single bytes, low byte first, so the result does not depend on the host's
// byte order or on the alignment of p.
std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void write16(std::uint8_t* p, unsigned v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

std::vector<std::uint8_t> to_bgra(ImageFormat format, const ImageLevel& level)
{
    const std::size_t count = static_cast<std::size_t>(level.width) * level.height;
    // Must come before any read of the level, including the DXT path. Surplus bytes are accepted
    // and ignored.
    if (level.bytes.size() < level_size(format, level.width, level.height)) return {};
    if (is_compressed(format)) return decompress_dxt(format, level.bytes, level.width, level.height);
    // Unknown needs its own test, since its level_size of 0 lets it pass the check above.
    if (format == ImageFormat::Unknown) return {};
    std::vector<std::uint8_t> out(count * 4);
    const std::uint8_t* in = level.bytes.data();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* o = &out[i * 4];
        switch (format) {
        case ImageFormat::A8R8G8B8: std::memcpy(o, in + i * 4, 4); break;
        case ImageFormat::X8R8G8B8:
            std::memcpy(o, in + i * 4, 3);
            o[3] = 255;
            break;
        case ImageFormat::R5G6B5: {
            const unsigned c = read16(in + i * 2);
            // Blue is in the lowest bits and red in the highest, with the sixth bit going to
            // green: 0xF800 becomes 0, 0, 255, 255.
            o[0] = expand_bits(c & 31, 5);
            o[1] = expand_bits((c >> 5) & 63, 6);
            o[2] = expand_bits(c >> 11, 5);
            o[3] = 255;
            break;
        }
        case ImageFormat::X1R5G5B5:
        case ImageFormat::A1R5G5B5: {
            const unsigned c = read16(in + i * 2);
            o[0] = expand_bits(c & 31, 5);
            o[1] = expand_bits((c >> 5) & 31, 5);
            o[2] = expand_bits((c >> 10) & 31, 5);
            o[3] = format == ImageFormat::A1R5G5B5 ? ((c >> 15) ? 255 : 0) : 255;
            break;
        }
        case ImageFormat::A4R4G4B4: {
            const unsigned c = read16(in + i * 2);
            o[0] = expand_bits(c & 15, 4);
            o[1] = expand_bits((c >> 4) & 15, 4);
            o[2] = expand_bits((c >> 8) & 15, 4);
            o[3] = expand_bits(c >> 12, 4);
            break;
        }
        case ImageFormat::A8:
            o[0] = o[1] = o[2] = 0;
            o[3] = in[i];
            break;
        case ImageFormat::L8:
            o[0] = o[1] = o[2] = in[i];
            o[3] = 255;
            break;
        case ImageFormat::V8U8:
            // U goes to red and V to green. The int8_t cast restores the sign before scaling: byte
            // 0x81 is -127 and gives 0, while 0x7F gives 255.
            o[2] = signed_to_unorm(static_cast<float>(static_cast<std::int8_t>(in[i * 2])) / 127.0f);
            o[1] = signed_to_unorm(static_cast<float>(static_cast<std::int8_t>(in[i * 2 + 1])) / 127.0f);
            o[0] = 255;
            o[3] = 255;
            break;
        case ImageFormat::V16U16:
            o[2] = signed_to_unorm(static_cast<float>(static_cast<std::int16_t>(read16(in + i * 4))) / 32767.0f);
            o[1] = signed_to_unorm(static_cast<float>(static_cast<std::int16_t>(read16(in + i * 4 + 2))) / 32767.0f);
            o[0] = 255;
            o[3] = 255;
            break;
        default: return {};
        }
    }
    return out;
}

std::vector<std::uint8_t> from_bgra(ImageFormat format, std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height)
{
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Rejects short input before allocating; the loop reads four bytes for every pixel.
    if (is_compressed(format) || format == ImageFormat::Unknown || bgra.size() < count * 4) return {};
    std::vector<std::uint8_t> out(level_size(format, width, height));
    std::uint8_t* o = out.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &bgra[i * 4];
        const std::uint8_t b = p[0], g = p[1], r = p[2], a = p[3];
        switch (format) {
        case ImageFormat::A8R8G8B8: std::memcpy(o + i * 4, p, 4); break;
        case ImageFormat::X8R8G8B8:
            std::memcpy(o + i * 4, p, 3);
            o[i * 4 + 3] = 255;
            break;
        case ImageFormat::R5G6B5: write16(o + i * 2, pack_bits(b, 5) | (pack_bits(g, 6) << 5) | (pack_bits(r, 5) << 11)); break;
        // The unused top bit is set, so the word also reads as opaque when taken as A1R5G5B5.
        case ImageFormat::X1R5G5B5: write16(o + i * 2, pack_bits(b, 5) | (pack_bits(g, 5) << 5) | (pack_bits(r, 5) << 10) | 0x8000u); break;
        case ImageFormat::A1R5G5B5:
            // One bit of alpha leaves only a threshold: 127 becomes transparent, 128 opaque.
            write16(o + i * 2, pack_bits(b, 5) | (pack_bits(g, 5) << 5) | (pack_bits(r, 5) << 10) | (a >= 128 ? 0x8000u : 0u));
            break;
        case ImageFormat::A4R4G4B4:
            write16(o + i * 2, pack_bits(b, 4) | (pack_bits(g, 4) << 4) | (pack_bits(r, 4) << 8) | (pack_bits(a, 4) << 12));
            break;
        case ImageFormat::A8: o[i] = a; break;
        // The weights add up to 1, so white stays 255 and greys keep their value; pure green gives
        // 182. Alpha is dropped.
        case ImageFormat::L8: o[i] = static_cast<std::uint8_t>(std::lround(0.2125f * r + 0.7154f * g + 0.0721f * b)); break;
        case ImageFormat::V8U8:
            // Red 0 becomes -127, stored as 0x81, and 255 becomes 127; -128 is never written. Both
            // 127 and 128 round to 0, so a neutral normal map gives no offset. Blue and alpha are
            // discarded.
            o[i * 2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(unorm_to_signed(r) * 127.0f)));
            o[i * 2 + 1] = static_cast<std::uint8_t>(static_cast<std::int8_t>(std::lround(unorm_to_signed(g) * 127.0f)));
            break;
        case ImageFormat::V16U16:
            write16(o + i * 4, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(unorm_to_signed(r) * 32767.0f))));
            write16(o + i * 4 + 2, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(unorm_to_signed(g) * 32767.0f))));
            break;
        default: return {};
        }
    }
    return out;
}

}  // namespace media
