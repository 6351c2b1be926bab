// media/image.h: a picture in main memory: pixel format, size and mip levels, plus the
// conversions between our pixel formats and 32-bit BGRA that the picture services need.
//
// This is the common currency of the decoders (PNG, JPEG, BMP/TGA/GIF, DDS), the resampler,
// the normal-map builder and the DDS writer. It holds no GL object and knows nothing of the
// device; the texture loader copies an Image into a device texture.
//
// Formats keep the numeric values of Direct3D 9's D3DFORMAT so that files, logs and the
// device's own format enum read the same. Rows are tightly packed (no padding); a compressed
// format stores rows of 4x4 blocks.
//
// Depends on nothing but the standard library. Threading: plain values, no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace media {

enum class ImageFormat : std::uint32_t {
    Unknown = 0,
    A8R8G8B8 = 21,  // bytes B, G, R, A
    X8R8G8B8 = 22,  // bytes B, G, R, (unused, written 0xFF)
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A8 = 28,
    L8 = 50,
    V8U8 = 60,           // signed: byte U, byte V
    V16U16 = 64,         // signed: 16-bit U, 16-bit V
    Dxt1 = 0x31545844u,  // 'DXT1'
    Dxt3 = 0x33545844u,  // 'DXT3'
    Dxt5 = 0x35545844u,  // 'DXT5'
};

[[nodiscard]] std::string_view format_name(ImageFormat format);
[[nodiscard]] bool is_compressed(ImageFormat format);
// Bits per pixel of an uncompressed format (4 or 8 for the DXT formats, 0 for Unknown).
[[nodiscard]] unsigned bits_per_pixel(ImageFormat format);
[[nodiscard]] bool has_alpha(ImageFormat format);
// Bytes of one level of the given size, rows tightly packed; 0 for an unknown format.
[[nodiscard]] std::uint64_t level_size(ImageFormat format, std::uint32_t width, std::uint32_t height);
// Bytes of one row (of blocks, for a compressed format).
[[nodiscard]] std::uint64_t row_pitch(ImageFormat format, std::uint32_t width);
// Rows of one level: its height, or its rows of 4x4 blocks for a compressed format.
[[nodiscard]] std::uint64_t row_count(ImageFormat format, std::uint32_t height);
// Number of levels of a full mip chain down to 1x1.
[[nodiscard]] std::uint32_t full_mip_count(std::uint32_t width, std::uint32_t height);

// Largest picture any reader accepts: no side above max_side pixels and no more than
// max_pixels in the top level. Checked against the declared size before anything is allocated.
struct ImageLimits {
    std::uint32_t max_side = 16384;         // pixels
    std::uint64_t max_pixels = 1ull << 26;  // 64 Mi pixels (8192 x 8192), 256 MiB as BGRA
    [[nodiscard]] bool allows(std::uint64_t width, std::uint64_t height) const
    {
        return width > 0 && height > 0 && width <= max_side && height <= max_side && width * height <= max_pixels;
    }
};

struct ImageLevel {
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // pixels
    std::vector<std::uint8_t> bytes;
};

struct Image {
    ImageFormat format = ImageFormat::Unknown;
    std::vector<ImageLevel> levels;  // level 0 is the largest

    [[nodiscard]] bool empty() const { return levels.empty(); }
    [[nodiscard]] std::uint32_t width() const { return levels.empty() ? 0 : levels[0].width; }
    [[nodiscard]] std::uint32_t height() const { return levels.empty() ? 0 : levels[0].height; }

    // One level of the given size, filled with zero bytes.
    static Image blank(ImageFormat format, std::uint32_t width, std::uint32_t height);
};

// One level converted to 32-bit BGRA (A8R8G8B8 byte order). Signed formats map -1..1 onto
// 0..255 (x * 0.5 + 0.5), as when a bump map is viewed as colour; formats without alpha give
// alpha 255; L8 fills red, green and blue; A8 gives black with that alpha.
[[nodiscard]] std::vector<std::uint8_t> to_bgra(ImageFormat format, const ImageLevel& level);
// The inverse: BGRA pixels written as `format`. Unsigned colour channels going to a signed
// format expand 0..255 onto -1..1 (x * 2 - 1), so a normal map becomes a du/dv map with red as
// u and green as v. Compressed targets are not supported (returns an empty vector).
[[nodiscard]] std::vector<std::uint8_t> from_bgra(ImageFormat format, std::span<const std::uint8_t> bgra, std::uint32_t width,
                                                  std::uint32_t height);

}  // namespace media
