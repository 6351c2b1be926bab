/*
 * Chooses a decoder from the content of the bytes, testing for DDS, PNG and JPEG in turn and
 * handing whatever is left to decode_with_stb. The first match is final: if its decoder fails, no
 * other is tried and the caller gets that decoder's message.
 */
#include "media/image_decode.h"

#include "media/dds.h"
#include "media/image_codecs.h"

#include <algorithm>

namespace media {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                                                       [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::optional<DecodedImage> decode_image(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits)
{
    if (bytes.empty()) {
        error = "empty picture file";
        return std::nullopt;
    }
    // TGA has no signature, so it is what stb_image is left to recognise after the others.
    ImageFileFormat kind = ImageFileFormat::Tga;
    std::optional<Image> image;
    if (looks_like_dds(bytes)) {
        kind = ImageFileFormat::Dds;
        image = read_dds(bytes, error, limits);
    } else if (looks_like_png(bytes)) {
        kind = ImageFileFormat::Png;
        image = decode_png(bytes, error, limits);
    } else if (looks_like_jpeg(bytes)) {
        kind = ImageFileFormat::Jpeg;
        image = decode_jpeg(bytes, error, limits);
    } else {
        // These tests only choose the reported kind. Bytes matching neither prefix go to the same
        // decoder and stay labelled Tga.
        if (starts_with(bytes, "BM"))
            kind = ImageFileFormat::Bmp;
        else if (starts_with(bytes, "GIF8"))
            kind = ImageFileFormat::Gif;
        image = decode_with_stb(bytes, error, limits);
    }
    if (!image) return std::nullopt;
    DecodedImage result;
    // Filled before the move below, which takes the levels that the size and level count are read
    // from.
    result.info = {image->width(), image->height(), static_cast<std::uint32_t>(image->levels.size()), image->format, kind};
    result.image = std::move(*image);
    return result;
}

}  // namespace media
