// File layout: "DDS ", a 124-byte header holding a 32-byte pixel format, then the levels from
// the largest down, rows tightly packed.
#include "media/dds.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace media {
namespace {

// Converts between the bytes of a DDS file and an Image that owns a copy of its levels. Reading
// checks the header, picks the format from the four-character code or the channel masks, adds up
// the bytes the levels need and only then copies them. Writing checks the level sizes first, fills
// the header and appends the levels. Both directions share mask_table and level_size, so a change
// to either affects reading and writing together. Header offsets count from after the magic in
// read_dds but from the start of the file in write_dds, where they are 4 larger.
constexpr std::uint32_t magic = 0x20534444u;  // "DDS "
constexpr std::size_t header_size = 124;
constexpr std::size_t pixel_format_size = 32;

// Header flags.
constexpr std::uint32_t flag_caps = 0x1, flag_height = 0x2, flag_width = 0x4, flag_pitch = 0x8, flag_pixel_format = 0x1000,
                        flag_mip_count = 0x20000, flag_linear_size = 0x80000;
// Pixel-format flags.
constexpr std::uint32_t pf_alpha_pixels = 0x1, pf_alpha = 0x2, pf_fourcc = 0x4, pf_rgb = 0x40, pf_luminance = 0x20000,
                        pf_bump_dudv = 0x80000;
// Caps.
constexpr std::uint32_t caps_complex = 0x8, caps_texture = 0x1000, caps_mipmap = 0x400000;
constexpr std::uint32_t caps2_cubemap = 0x200, caps2_volume = 0x200000;
constexpr std::uint32_t fourcc_dx10 = 0x30315844u;  // "DX10"

// A row serves both directions: from_masks compares a header with it and write_dds copies it out.
// L8 keeps its single channel in r, and the bump formats keep their two components in r and g.
struct Masks {
    ImageFormat format;
    std::uint32_t flags, bits, r, g, b, a;
};

// How each uncompressed format is written, and the masks a reader matches.
constexpr std::array<Masks, 10> mask_table{{
    {ImageFormat::A8R8G8B8, pf_rgb | pf_alpha_pixels, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
    {ImageFormat::X8R8G8B8, pf_rgb, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {ImageFormat::R5G6B5, pf_rgb, 16, 0xF800, 0x07E0, 0x001F, 0},
    {ImageFormat::A1R5G5B5, pf_rgb | pf_alpha_pixels, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
    {ImageFormat::X1R5G5B5, pf_rgb, 16, 0x7C00, 0x03E0, 0x001F, 0},
    {ImageFormat::A4R4G4B4, pf_rgb | pf_alpha_pixels, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    {ImageFormat::A8, pf_alpha, 8, 0, 0, 0, 0xFF},
    {ImageFormat::L8, pf_luminance, 8, 0xFF, 0, 0, 0},
    {ImageFormat::V8U8, pf_bump_dudv, 16, 0x00FF, 0xFF00, 0, 0},
    {ImageFormat::V16U16, pf_bump_dudv, 32, 0x0000FFFF, 0xFFFF0000, 0, 0},
}};

// Builds the value from the lowest byte up, so neither the host's byte order nor the alignment of
// p matters. The top byte is widened to unsigned first, because shifting 0x80 or more by 24 would
// not fit an int. The caller guarantees four readable bytes.
std::uint32_t read32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }

// Overwrites four bytes in place, lowest first, and does not grow the vector: at + 4 must not
// exceed out.size().
void write32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The ImageFormat values double as the codes stored in the file, and write_dds depends on the same
// equality when it casts the format. Renumbering the enum would break both.
ImageFormat from_fourcc(std::uint32_t code)
{
    switch (code) {
    case static_cast<std::uint32_t>(ImageFormat::Dxt1): return ImageFormat::Dxt1;
    case static_cast<std::uint32_t>(ImageFormat::Dxt3): return ImageFormat::Dxt3;
    case static_cast<std::uint32_t>(ImageFormat::Dxt5): return ImageFormat::Dxt5;
    default: break;
    }
    // The numeric codes are accepted just for formats that have a row in mask_table.
    for (const Masks& m : mask_table) {
        if (static_cast<std::uint32_t>(m.format) == code) return m.format;
    }
    return ImageFormat::Unknown;
}

ImageFormat from_masks(const std::uint8_t* pf)
{
    const std::uint32_t flags = read32(pf + 4);
    const std::uint32_t bits = read32(pf + 12);
    const std::uint32_t r = read32(pf + 16), g = read32(pf + 20), b = read32(pf + 24), a = read32(pf + 28);
    // The alpha-pixels bit is left out of the kind, since alpha is compared through its mask
    // below. Other unrelated flag bits are ignored too.
    const std::uint32_t kind = flags & (pf_rgb | pf_alpha | pf_luminance | pf_bump_dudv);
    for (const Masks& m : mask_table) {
        const std::uint32_t m_kind = m.flags & ~pf_alpha_pixels;
        // The alpha mask counts only when the flags announce alpha, so a leftover mask does no
        // harm: 32-bit RGB with a = 0xFF000000 but no alpha flag gives alpha_mask 0, misses the
        // A8R8G8B8 row and matches X8R8G8B8. A8 is the exception, as its row carries pf_alpha
        // instead of the alpha-pixels flag.
        const bool alpha = (flags & pf_alpha_pixels) != 0 || m.format == ImageFormat::A8;
        const std::uint32_t alpha_mask = alpha ? a : 0;
        if (kind == m_kind && bits == m.bits && r == m.r && g == m.g && b == m.b && alpha_mask == m.a) return m.format;
    }
    return ImageFormat::Unknown;
}

}  // namespace

bool looks_like_dds(std::span<const std::uint8_t> bytes) { return bytes.size() >= 4 && read32(bytes.data()) == magic; }

std::optional<Image> read_dds(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits)
{
    // The smallest header takes 4 + 124 = 128 bytes. This test makes the fixed-offset reads below
    // stay inside the buffer.
    if (!looks_like_dds(bytes) || bytes.size() < 4 + header_size) {
        error = "DDS: not a DDS file or header truncated";
        return std::nullopt;
    }
    const std::uint8_t* h = bytes.data() + 4;
    if (read32(h) != header_size || read32(h + 72) != pixel_format_size) {
        error = "DDS: bad header size";
        return std::nullopt;
    }
    const std::uint32_t height = read32(h + 8);
    const std::uint32_t width = read32(h + 12);
    const std::uint32_t flags = read32(h + 4);
    const std::uint32_t caps2 = read32(h + 108);
    const std::uint8_t* pf = h + 72;
    if ((caps2 & (caps2_cubemap | caps2_volume)) != 0) {
        error = "DDS: cube maps and volume textures are not supported";
        return std::nullopt;
    }
    // Comes before the mip count and byte totals, which are worked out from these two numbers.
    if (!limits.allows(width, height)) {
        error = "DDS: " + std::to_string(width) + "x" + std::to_string(height) + " is beyond the size limit";
        return std::nullopt;
    }
    ImageFormat format = ImageFormat::Unknown;
    // The four-character code wins over the masks: when its flag is set the masks are not looked
    // at.
    if ((read32(pf + 4) & pf_fourcc) != 0) {
        const std::uint32_t code = read32(pf + 8);
        if (code == fourcc_dx10) {
            error = "DDS: the DX10 header is not supported";
            return std::nullopt;
        }
        format = from_fourcc(code);
    } else {
        format = from_masks(pf);
    }
    if (format == ImageFormat::Unknown) {
        error = "DDS: pixel format not supported";
        return std::nullopt;
    }
    std::uint32_t levels = 1;
    // The count is read only when its flag is set, and a stored 0 is taken as one level.
    if ((flags & flag_mip_count) != 0) levels = std::max<std::uint32_t>(1, read32(h + 24));
    if (levels > full_mip_count(width, height)) {
        error = "DDS: more mip levels than the size allows";
        return std::nullopt;
    }
    // Check that every level is there before allocating any of them.
    std::uint64_t needed = 0;
    // Halving rounds down and stops at 1, so 8x2 goes 8x2, 4x1, 2x1, 1x1. The copying loop below
    // must step in the same way, or the total checked here would not cover what it reads.
    for (std::uint32_t i = 0, w = width, hgt = height; i < levels; ++i, w = std::max(1u, w / 2), hgt = std::max(1u, hgt / 2))
        needed += level_size(format, w, hgt);
    // Cannot wrap below zero, because the size was checked against 4 + header_size at the top.
    const std::uint64_t available = bytes.size() - 4 - header_size;
    if (needed > available) {
        error = "DDS: file truncated (" + std::to_string(available) + " of " + std::to_string(needed) + " bytes)";
        return std::nullopt;
    }
    Image image;
    image.format = format;
    // The levels follow the header without gaps. Bytes left over after the last level are ignored.
    const std::uint8_t* data = h + header_size;
    for (std::uint32_t i = 0, w = width, hgt = height; i < levels; ++i, w = std::max(1u, w / 2), hgt = std::max(1u, hgt / 2)) {
        const auto size = static_cast<std::size_t>(level_size(format, w, hgt));
        image.levels.push_back({w, hgt, std::vector<std::uint8_t>(data, data + size)});
        data += size;
    }
    return image;
}

std::vector<std::uint8_t> write_dds(const Image& image)
{
    if (image.empty() || bits_per_pixel(image.format) == 0) return {};
    std::uint64_t total = 4 + header_size;
    for (const ImageLevel& level : image.levels) {
        // A reader derives each level's length from its size alone, so a level with a different
        // byte count would shift the ones after it.
        if (level.bytes.size() != level_size(image.format, level.width, level.height)) return {};
        total += level.bytes.size();
    }
    // The header starts out zeroed, so fields not written below stay 0. The reserve lets the
    // levels be appended at the end without reallocating.
    std::vector<std::uint8_t> out(4 + header_size);
    out.reserve(static_cast<std::size_t>(total));
    const auto levels = static_cast<std::uint32_t>(image.levels.size());
    const bool compressed = is_compressed(image.format);
    write32(out, 0, magic);
    write32(out, 4, header_size);
    write32(out, 8,
            flag_caps | flag_height | flag_width | flag_pixel_format | (compressed ? flag_linear_size : flag_pitch) |
                (levels > 1 ? flag_mip_count : 0));
    write32(out, 12, image.height());
    write32(out, 16, image.width());
    // The flag chosen above tells which meaning this field has: the byte count of the largest
    // level for compressed formats, the bytes in one row otherwise.
    write32(out, 20, static_cast<std::uint32_t>(compressed ? image.levels[0].bytes.size() : row_pitch(image.format, image.width())));
    write32(out, 28, levels);
    const std::size_t pf = 4 + 72;
    write32(out, pf, pixel_format_size);
    if (compressed) {
        write32(out, pf + 4, pf_fourcc);
        write32(out, pf + 8, static_cast<std::uint32_t>(image.format));
    } else {
        // Copies the row that from_masks compares against, so the file reads back as the same
        // format.
        for (const Masks& m : mask_table) {
            if (m.format != image.format) continue;
            write32(out, pf + 4, m.flags);
            write32(out, pf + 12, m.bits);
            write32(out, pf + 16, m.r);
            write32(out, pf + 20, m.g);
            write32(out, pf + 24, m.b);
            write32(out, pf + 28, m.a);
        }
    }
    write32(out, 4 + 104, caps_texture | (levels > 1 ? caps_complex | caps_mipmap : 0));
    for (const ImageLevel& level : image.levels) out.insert(out.end(), level.bytes.begin(), level.bytes.end());
    return out;
}

}  // namespace media
