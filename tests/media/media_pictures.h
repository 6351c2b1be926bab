// media/media_pictures.h: small pictures made on the fly for the picture tests, encoded by an
// independent encoder (stb_image_write) or written byte by byte, so the decoders are checked
// against files they did not produce.
#pragma once

#include <cstdint>
#include <vector>

namespace media_test {

// A width x height picture whose pixel (x, y) is RGBA (x * 40, y * 40, 200, alpha).
std::vector<std::uint8_t> rgba_pattern(int width, int height, std::uint8_t alpha = 255);

std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, int width, int height, int channels);
std::vector<std::uint8_t> encode_jpeg(const std::vector<std::uint8_t>& rgba, int width, int height, int quality);
std::vector<std::uint8_t> encode_bmp(const std::vector<std::uint8_t>& rgba, int width, int height);
std::vector<std::uint8_t> encode_tga(const std::vector<std::uint8_t>& rgba, int width, int height);
// A GIF with a four-colour palette; `indices` holds one palette index per pixel.
std::vector<std::uint8_t> encode_gif(const std::vector<std::uint8_t>& indices, int width, int height, const std::uint8_t palette_rgb[12]);

}  // namespace media_test
