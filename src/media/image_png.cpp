// PNG through libpng's simplified reading interface: it keeps libpng's error handling (its
// own setjmp) inside the library, so a broken file comes back as a failed call with a message.
#include "media/image_codecs.h"

#include <png.h>

#include <cstring>

namespace media {

bool looks_like_png(std::span<const std::uint8_t> bytes) { return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0; }

std::optional<Image> decode_png(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    if (!limits.allows(png.width, png.height)) {
        error = "PNG: " + std::to_string(png.width) + "x" + std::to_string(png.height) + " is beyond the size limit";
        png_image_free(&png);
        return std::nullopt;
    }
    const bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;  // includes a tRNS chunk
    png.format = PNG_FORMAT_BGRA;
    // Without this, 16-bit files that say nothing of their gamma are taken for linear light
    // and brightened on the way to 8 bits; they hold ordinary colours, as 8-bit files do.
    // (Set here: beginning the read clears the flags.)
    png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    Image image = Image::blank(alpha ? ImageFormat::A8R8G8B8 : ImageFormat::X8R8G8B8, png.width, png.height);
    if (!png_image_finish_read(&png, nullptr, image.levels[0].bytes.data(), 0, nullptr)) {
        error = std::string("PNG: ") + png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    png_image_free(&png);
    return image;
}

}  // namespace media
