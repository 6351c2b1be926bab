// media/dds.h: reading and writing DirectDraw Surface files (2D textures with their mip chain).
//
// Formats: A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, A8, L8, V8U8, V16U16 and
// DXT1/3/5, described by the legacy pixel-format masks or a four-character code (a D3DFORMAT
// number as the code is accepted too). Cube maps, volumes and the DX10 extension header are
// refused. A file that declares more levels than its size allows, or more bytes than it
// holds, is refused before anything is allocated.
//
// Depends on media/image. Threading: reentrant.
#pragma once

#include "media/image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace media {

[[nodiscard]] bool looks_like_dds(std::span<const std::uint8_t> bytes);

// Reads every level the file holds. On failure returns nothing and sets `error`.
[[nodiscard]] std::optional<Image> read_dds(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits = {});

// Writes the image with all its levels. Returns an empty vector for an image that has no
// levels, an unknown format or levels whose byte counts do not match their sizes.
[[nodiscard]] std::vector<std::uint8_t> write_dds(const Image& image);

}  // namespace media
