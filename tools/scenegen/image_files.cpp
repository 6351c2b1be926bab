/*
 * Turns pixels into files through libjpeg and libpng, one row at a time from the top. The JPEG
 * path takes a float Picture and dithers it to bytes; the PNG path takes finished bytes and stores
 * them unchanged. Both hold the file in a File, so it is closed on return and when an exception is
 * thrown.
 */
#include "image_files.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace scenegen {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_for_writing(const std::filesystem::path& path)
{
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) throw std::runtime_error("cannot write " + path.string());
    return file;
}

std::uint8_t to_byte(float v, std::uint32_t noise)
{
    // Triangular dither of one step keeps gradients free of bands after quantising.
    const float dither = (unit(noise) - unit(hash(noise))) * 1.0f;
    // Adding 0.5 before the cast truncates makes it round. The clamp comes after the dither
    // because black can go negative: 0 + 0.5 - 0.8 is -0.3.
    return static_cast<std::uint8_t>(std::clamp(v * 255.0f + 0.5f + dither, 0.0f, 255.0f));
}

}  // namespace

void write_jpeg(const std::filesystem::path& path, const Picture& picture, int quality)
{
    File file = open_for_writing(path);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    // The error handler has to be in place before jpeg_create_compress, which already reports
    // through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Rgb& p =
                picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)];
            // The pixel's position and a fixed seed choose the noise, so a picture dithers alike
            // on every run; n + 1 and n + 2 give the other channels their own.
            const std::uint32_t n = hash2(x, y, 7);
            row[static_cast<std::size_t>(x) * 3 + 0] = to_byte(p.r, n);
            row[static_cast<std::size_t>(x) * 3 + 1] = to_byte(p.g, n + 1);
            row[static_cast<std::size_t>(x) * 3 + 2] = to_byte(p.b, n + 2);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // FileCloser drops the result of fclose, so a failed flush has to be caught here.
    if (std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path.string());
}

void write_png(const std::filesystem::path& path, int width, int height, int channels, const std::vector<std::uint8_t>& bytes)
{
    const int colour_type = channels == 1 ? PNG_COLOR_TYPE_GRAY : channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    const auto row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Checked before opening, so a mismatch leaves an existing file untouched: 128 x 64 with 4
    // channels needs 32768 bytes.
    if (bytes.size() != row_bytes * static_cast<std::size_t>(height) || (channels != 1 && channels != 3 && channels != 4))
        throw std::runtime_error("cannot write " + path.string() + ": the pixels do not fit its size");
    File file = open_for_writing(path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot write " + path.string());
    }
    // A libpng error in the calls below jumps back here with a nonzero value. The jump skips
    // destructors, so create no objects that need them after this point; file exists already and
    // is closed by the throw.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, bytes.data() + static_cast<std::size_t>(y) * row_bytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace scenegen
