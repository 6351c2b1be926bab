// The one translation unit that compiles stb_image, restricted to the formats we hand it
// (BMP, TGA, GIF) and to in-memory input, with its own dimension cap matching ImageLimits.
#include "media/image_codecs.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

#include <cstring>
#include <limits>
#include <memory>

namespace media {

// Reads the header first, applies the caller's limits, and only then decodes the pixels into a
// single blank image. Each failure sets `error` and returns nothing.
std::optional<Image> decode_with_stb(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits)
{
    // stb_image takes the length as an int, so a larger size must be refused before the cast
    // below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "picture file too large";
        return std::nullopt;
    }
    const auto* data = bytes.data();
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Only the header is parsed here, so an oversized picture is turned away before memory for its
    // pixels is allocated.
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) {
        error = std::string("not a picture file this program reads (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    if (!limits.allows(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
        error = std::to_string(width) + "x" + std::to_string(height) + " picture is beyond the size limit";
        return std::nullopt;
    }
    // The final 4 asks for RGBA output whatever the file holds, while `channels` still reports the
    // file's own count. The pointer releases the buffer through stb_image's own function on every
    // return path.
    const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(stbi_load_from_memory(data, size, &width, &height, &channels, 4),
                                                                    &stbi_image_free);
    if (!rgba) {
        error = std::string("picture file could not be decoded (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    // Two channels mean grey with alpha and four mean colour with alpha; one and three have none.
    const bool alpha = channels == 2 || channels == 4;
    Image image = Image::blank(alpha ? ImageFormat::A8R8G8B8 : ImageFormat::X8R8G8B8, static_cast<std::uint32_t>(width),
                               static_cast<std::uint32_t>(height));
    std::uint8_t* out = image.levels[0].bytes.data();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i) {  // RGBA to BGRA
        out[i * 4 + 0] = rgba.get()[i * 4 + 2];
        out[i * 4 + 1] = rgba.get()[i * 4 + 1];
        out[i * 4 + 2] = rgba.get()[i * 4 + 0];
        // Without alpha in the file the fourth byte is set to 255. An opaque red pixel 255, 0, 0,
        // 255 is stored as 0, 0, 255, 255.
        out[i * 4 + 3] = alpha ? rgba.get()[i * 4 + 3] : 255;
    }
    return image;
}

}  // namespace media
