// JPEG through libjpeg-turbo. The library reports fatal errors by calling error_exit, which
// must not return: ours longjmps back to the one setjmp in run_decoder, a function that holds no
// object with a destructor (neither do the library's frames), so the jump skips no destructor.
// The pixel buffer is sized only after the declared size has passed the limits.
#include "media/image_codecs.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace media {
namespace {

// Progressive files can ask for thousands of scans over a large picture; decoding them all is
// a cheap way to make a reader spin. Real pictures use around ten.
constexpr int max_scans = 256;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_fatal_error(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->base.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr, int) {}  // warnings of damaged but readable files stay quiet

struct ScanLimit {
    jpeg_progress_mgr base;
    j_decompress_ptr owner;
};

void on_progress(j_common_ptr info)
{
    auto* limit = reinterpret_cast<ScanLimit*>(info->progress);
    if (limit->owner->input_scan_number > max_scans) {
        info->err->msg_code = JERR_NOTIMPL;
        info->err->error_exit(info);
    }
}

}  // namespace

bool looks_like_jpeg(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

namespace {

enum class Outcome { decoded, library_error, too_large };

// Sized here, outside the function that calls setjmp, so no C++ object lives in that frame.
[[gnu::noinline]] std::uint8_t* allocate_bgra(Image& image, std::uint32_t width, std::uint32_t height)
{
    image = Image::blank(ImageFormat::X8R8G8B8, width, height);
    return image.levels[0].bytes.data();
}

// Everything libjpeg may jump out of. Only trivially destructible locals live here.
Outcome run_decoder(jpeg_decompress_struct& info, ErrorManager& errors, ScanLimit& scan_limit, std::span<const std::uint8_t> bytes,
                    const ImageLimits& limits, Image& image)
{
    if (setjmp(errors.jump)) return Outcome::library_error;
    jpeg_create_decompress(&info);
    scan_limit.base.progress_monitor = on_progress;
    scan_limit.owner = &info;
    info.progress = &scan_limit.base;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    if (!limits.allows(info.image_width, info.image_height)) return Outcome::too_large;
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    const std::uint32_t width = info.output_width;
    std::uint8_t* pixels = allocate_bgra(image, width, info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(info.output_scanline) * width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return Outcome::decoded;
}

}  // namespace

std::optional<Image> decode_jpeg(std::span<const std::uint8_t> bytes, std::string& error, const ImageLimits& limits)
{
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    ScanLimit scan_limit{};
    Image image;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_fatal_error;
    errors.base.emit_message = on_message;
    const Outcome outcome = run_decoder(info, errors, scan_limit, bytes, limits, image);
    jpeg_destroy_decompress(&info);
    switch (outcome) {
    case Outcome::decoded: return image;
    case Outcome::library_error: error = std::string("JPEG: ") + errors.message; break;
    case Outcome::too_large:
        error = "JPEG: " + std::to_string(info.image_width) + "x" + std::to_string(info.image_height) + " is beyond the size limit";
        break;
    }
    return std::nullopt;
}

}  // namespace media
