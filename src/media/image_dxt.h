// media/image_dxt.h: decompression of the block formats DXT1, DXT3 and DXT5 into 32-bit BGRA.
//
// The software path behind conversions, resampling and normal maps of compressed pictures;
// textures themselves stay compressed on the device. Compression is not offered.
//
// Depends on media/image. Threading: pure functions.
#pragma once

#include "media/image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace media {

// Decodes `blocks` (rows of 4x4 blocks, as level_size() counts them) into width x height BGRA
// pixels. Returns an empty vector when the format is not a DXT format or the data is short.
[[nodiscard]] std::vector<std::uint8_t> decompress_dxt(ImageFormat format, std::span<const std::uint8_t> blocks, std::uint32_t width,
                                                       std::uint32_t height);

}  // namespace media
