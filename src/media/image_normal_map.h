// media/image_normal_map.h: a normal map from a height map, as D3DXComputeNormalMap makes it.
//
// The height is one channel of the source (0..1); slopes are central differences over the
// neighbouring pixels (denominator 2) scaled by the amplitude; the normal
// normalize(-dh/dx, -dh/dy, 1) is stored biased (n * 0.5 + 0.5) in red, green and blue, alpha 1
// unless the occlusion flag asks for the occlusion term. Edges wrap unless a mirror flag is set.
//
// Depends on media/image. Threading: pure function.
#pragma once

#include "media/image.h"

#include <cstdint>
#include <vector>

namespace media {

// Channel flags (values of D3DX_CHANNEL_*).
namespace normal_map_channel {
inline constexpr std::uint32_t red = 1, blue = 2, green = 4, alpha = 8, luminance = 16;
}
// Flags (values of D3DX_NORMALMAP_*: they sit in the high half of the word, as the filter
// mirror bits do).
namespace normal_map_flags {
inline constexpr std::uint32_t mirror_u = 1u << 16, mirror_v = 2u << 16, mirror = 3u << 16, invert_sign = 8u << 16,
                               compute_occlusion = 16u << 16;
}

// The normal map of `level` (in `format`) as BGRA pixels of the same size; empty when the
// level cannot be read.
[[nodiscard]] std::vector<std::uint8_t> compute_normal_map(ImageFormat format, const ImageLevel& level, std::uint32_t flags,
                                                           std::uint32_t channel, float amplitude);

}  // namespace media
