// media/image_resample.h: resizing pictures with a triangle (tent) filter, and mip chains.
//
// The triangle filter weights every source pixel under a tent as wide as the scale factor,
// so a reduction averages every source pixel (none is skipped) and an enlargement is
// bilinear. Edges wrap by default, as D3DX's filters do unless told to mirror or clamp.
// Work is done on 32-bit BGRA; any readable format goes in, any writable format comes out.
//
// Depends on media/image. Threading: pure functions.
#pragma once

#include "media/image.h"

#include <cstdint>
#include <span>
#include <vector>

namespace media {

enum class EdgeMode { Wrap, Mirror, Clamp };

// Resizes BGRA pixels from src_width x src_height to dst_width x dst_height.
[[nodiscard]] std::vector<std::uint8_t> resample_bgra(std::span<const std::uint8_t> bgra, std::uint32_t src_width, std::uint32_t src_height,
                                                      std::uint32_t dst_width, std::uint32_t dst_height, EdgeMode edges = EdgeMode::Wrap);

// Resizes one level of `format` into a level of `dst_format` (not compressed). Returns an
// empty level when the source cannot be read or the target written.
[[nodiscard]] ImageLevel resample_level(ImageFormat format, const ImageLevel& src, ImageFormat dst_format, std::uint32_t dst_width,
                                        std::uint32_t dst_height, EdgeMode edges = EdgeMode::Wrap);

// Fills `image` (one level, uncompressed) down to `levels` levels (0: the full chain), each
// level the triangle-filtered half of the one above. Compressed images are left as they are.
void build_mip_chain(Image& image, std::uint32_t levels);

}  // namespace media
