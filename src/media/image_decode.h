// media/image_decode.h: turns the bytes of a picture file into an Image, whatever its format.
//
// PNG (libpng) and JPEG (libjpeg-turbo) go through hardened decoders; BMP, TGA and GIF (first
// frame) through stb_image; DDS through our own reader (media/dds.h), which keeps the file's
// format and mip levels. Every other format gives decoded pixels as A8R8G8B8 when the file has
// alpha and X8R8G8B8 otherwise, one level.
//
// The bytes come from strangers: a truncated, malformed or hostile file gives an empty result
// and a readable message, never a crash; a declared size beyond the limits (media/image.h) is
// refused before pixels are allocated.
//
// Depends on media/image, media/dds, libpng, libjpeg-turbo, stb_image. Threading: reentrant.
#pragma once

#include "media/image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace media {

// The kind of file a picture came from (numbered as D3DXIMAGE_FILEFORMAT).
enum class ImageFileFormat : std::uint32_t { Bmp = 0, Jpeg = 1, Tga = 2, Png = 3, Dds = 4, Gif = 100 };

// What the file says about itself, before any resizing for a texture.
struct ImageInfo {
    std::uint32_t width = 0;       // pixels
    std::uint32_t height = 0;      // pixels
    std::uint32_t mip_levels = 1;  // levels stored in the file
    ImageFormat format = ImageFormat::Unknown;
    ImageFileFormat file_format = ImageFileFormat::Bmp;
};

struct DecodedImage {
    Image image;
    ImageInfo info;
};

// Decodes a picture. On failure returns nothing and sets `error` to a one-line reason.
[[nodiscard]] std::optional<DecodedImage> decode_image(std::span<const std::uint8_t> bytes, std::string& error,
                                                       const ImageLimits& limits = {});

}  // namespace media
