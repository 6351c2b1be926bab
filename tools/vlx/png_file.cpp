/*
 * Encodes RGBA pixels as PNG through libpng into a byte vector, then writes that vector to disk in
 * one call. libpng hands its output to a callback that appends to the vector, so an encoding error
 * is thrown before the target file is touched.
 */
#include "png_file.h"

#include <png.h>

#include <stdexcept>

#include "platform/file_io.h"

namespace vlx {

namespace {

extern "C" void append_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::byte>*>(png_get_io_ptr(png));
    const auto* bytes = reinterpret_cast<const std::byte*>(data);
    out->insert(out->end(), bytes, bytes + length);
}

// libpng's default flush would treat the vector pointer as a FILE*, so an empty one is given.
extern "C" void flush_nothing(png_structp) {}

}  // namespace

std::vector<std::byte> encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba)
{
    // The cast makes the product 64 bits wide on 64-bit platforms; in 32 bits, 65536 x 16384 x 4
    // would wrap to 0.
    if (width == 0 || height == 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        throw std::runtime_error("the frame read back has no pixels or the wrong size");
    std::vector<std::byte> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero. A null
    // png leaves info null, so the jump buffer of a null struct is never touched.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode the frame as PNG");
    }
    png_set_write_fn(png, &out, append_to_vector, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

void write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba)
{
    const std::vector<std::byte> encoded = encode_png(width, height, rgba);
    platform::write_file(path, {encoded});
}

}  // namespace vlx
