// media/image_codecs.h: the individual picture decoders behind decode_image (internal to gfx).
//
// Each takes the whole file, checks the declared size against the limits before allocating,
// and returns one BGRA level (A8R8G8B8 or X8R8G8B8) or nothing with `error` set.
//
// Depends on libpng, libjpeg-turbo and stb_image respectively. Threading: reentrant.
#pragma once

#include "media/image.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace media {

[[nodiscard]] bool looks_like_png(std::span<const std::uint8_t> bytes);
[[nodiscard]] bool looks_like_jpeg(std::span<const std::uint8_t> bytes);

[[nodiscard]] std::optional<Image> decode_png(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits);
[[nodiscard]] std::optional<Image> decode_jpeg(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits);
// BMP, TGA and GIF (first frame).
[[nodiscard]] std::optional<Image> decode_with_stb(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits);

}  // namespace media
