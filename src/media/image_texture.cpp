// Index
//   1. Moving levels between textures and main memory
//   2. Building the levels a texture is created with
//   3. The D3DX-style entry points
#include "media/image_texture.h"

#include "media/dds.h"
#include "media/image_normal_map.h"
#include "media/image_resample.h"
#include "core/diagnostics.h"
#include "media/media_result.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace media {
namespace {

using platform::Result;
namespace results = platform::results;

// 256 MiB, checked against the file's size before a buffer of that size is allocated.
constexpr std::uintmax_t max_picture_file_bytes = 256u << 20;

// The two enums are converted by number alone, so a format has to carry the same value in both.
ImageFormat image_format(gfx::Format format) { return static_cast<ImageFormat>(format); }
gfx::Format device_format(ImageFormat format) { return static_cast<gfx::Format>(format); }

// One mode serves both axes: any bit of the mirror mask turns on mirroring in both directions.
EdgeMode edges_of(std::uint32_t filter) { return (filter & image_filter::mirror) != 0 ? EdgeMode::Mirror : EdgeMode::Wrap; }

// --- 1. Levels in and out ----------------------------------------------------------------------

Result write_level(gfx::Texture& texture, std::uint32_t level, const ImageLevel& bytes)
{
    // The format comes from the texture and not from the caller, so the bytes must already be in
    // it, with packed rows. Nothing here converts or checks their length.
    const ImageFormat format = image_format(texture.format());
    gfx::LockedRect locked;
    if (const Result r = texture.lock_rect(level, locked); platform::failed(r)) return r;
    const auto pitch = static_cast<std::size_t>(row_pitch(format, bytes.width));
    const auto rows = row_count(format, bytes.height);
    auto* out = static_cast<std::uint8_t*>(locked.bits);
    // The locked rows lie locked.pitch apart while the source rows are packed, so a single copy of
    // the whole level would shear the picture wherever the two differ.
    for (std::uint64_t row = 0; row < rows; ++row)
        std::memcpy(out + row * static_cast<std::size_t>(locked.pitch), bytes.bytes.data() + row * pitch, pitch);
    return texture.unlock_rect(level);
}

// Reads a surface into main memory in its own format, or as A8R8G8B8 when it is a render
// target (those can only be read back through the device).
Result read_level(gfx::Device& device, gfx::Surface& surface, ImageFormat& format, ImageLevel& out)
{
    gfx::Texture* texture = surface.container().get();
    // Surfaces without a texture, as well as render targets, take the device path below.
    if (texture && (texture->usage() & gfx::usage::render_target) == 0) {
        format = image_format(texture->format());
        gfx::LockedRect locked;
        // Locked for reading only, since the level is just copied out. Rows are packed on the way,
        // so that out.bytes has the layout the conversions expect.
        if (const Result r = texture->lock_rect(surface.level(), locked, nullptr, gfx::lock::read_only); platform::failed(r)) return r;
        out.width = surface.width();
        out.height = surface.height();
        const auto pitch = static_cast<std::size_t>(row_pitch(format, out.width));
        const auto rows = row_count(format, out.height);
        out.bytes.resize(pitch * rows);
        const auto* in = static_cast<const std::uint8_t*>(locked.bits);
        for (std::uint64_t row = 0; row < rows; ++row)
            std::memcpy(out.bytes.data() + row * pitch, in + row * static_cast<std::size_t>(locked.pitch), pitch);
        return texture->unlock_rect(surface.level());
    }
    gfx::PixelImage pixels;
    if (const Result r = device.read_pixels(&surface, pixels); platform::failed(r)) return r;
    // The caller learns the format through this parameter, because on this path it need not be the
    // surface's own.
    format = ImageFormat::A8R8G8B8;
    out.width = pixels.width;
    out.height = pixels.height;
    out.bytes.resize(pixels.pixels.size() * 4);
    for (std::size_t i = 0; i < pixels.pixels.size(); ++i) {  // 0xAARRGGBB words to B, G, R, A bytes
        const gfx::Color c = pixels.pixels[i];
        out.bytes[i * 4 + 0] = static_cast<std::uint8_t>(c);
        out.bytes[i * 4 + 1] = static_cast<std::uint8_t>(c >> 8);
        out.bytes[i * 4 + 2] = static_cast<std::uint8_t>(c >> 16);
        out.bytes[i * 4 + 3] = static_cast<std::uint8_t>(c >> 24);
    }
    return results::ok;
}

// --- 2. Building the levels ----------------------------------------------------------------------

// BGRA pixels brought to w x h as `filter` asks: None copies the picture's top-left part
// without scaling (black beyond), every other filter is the triangle filter.
std::vector<std::uint8_t> sized_as_filtered(const std::vector<std::uint8_t>& bgra, std::uint32_t src_w, std::uint32_t src_h,
                                            std::uint32_t w, std::uint32_t h, std::uint32_t filter)
{
    // The low byte holds the kind of filter. It is masked out before the comparison so that mirror
    // bits higher up do not hide a request for none.
    if ((filter & 0xFF) != image_filter::none) return resample_bgra(bgra, src_w, src_h, w, h, edges_of(filter));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4, 0);
    // Clips the copy to the smaller picture on both axes. Bringing 8x8 to 4x16 copies four pixels
    // from each of eight rows and leaves the last eight rows zero, alpha included.
    const std::uint32_t copy_w = std::min(w, src_w);
    for (std::uint32_t y = 0; y < std::min(h, src_h); ++y)
        std::memcpy(&out[static_cast<std::size_t>(y) * w * 4], &bgra[static_cast<std::size_t>(y) * src_w * 4], copy_w * 4);
    return out;
}

// Turns a decoded picture into the levels of the texture the options ask for.
std::optional<Image> texture_levels(Image&& picture, const TextureLoadOptions& options, const gfx::Caps& caps, std::string& error)
{
    // Both 0 and d3dx_default mean that the picture's own size is used.
    auto chosen = [](std::uint32_t asked, std::uint32_t own) { return asked == 0 || asked == d3dx_default ? own : asked; };
    std::uint32_t w = chosen(options.width, picture.width());
    std::uint32_t h = chosen(options.height, picture.height());
    // Each axis is limited by itself, so the proportions can change: 4096x1024 under limits of
    // 2048 becomes 2048x1024. A limit of 0 counts as none.
    if (caps.max_texture_width > 0) w = std::min(w, caps.max_texture_width);
    if (caps.max_texture_height > 0) h = std::min(h, caps.max_texture_height);
    ImageFormat format = options.format == gfx::Format::Unknown ? picture.format : image_format(options.format);
    // A format without a known pixel size is replaced before the comparison below, which must see
    // the final format.
    if (bits_per_pixel(format) == 0) format = ImageFormat::A8R8G8B8;
    // When nothing changes, the stored bytes can be passed on unconverted; this is the one way
    // compressed data stays compressed.
    const bool same_shape = w == picture.width() && h == picture.height() && format == picture.format;
    const std::uint32_t full = full_mip_count(w, h);
    const std::uint32_t wanted = options.levels == 0 || options.levels == d3dx_default ? full : std::min(options.levels, full);

    Image result;
    result.format = format;
    if (same_shape) {  // the file's own levels, as many as are wanted
        // The levels are moved out, which is fine because this branch returns without touching the
        // picture again.
        for (std::size_t i = 0; i < std::min<std::size_t>(wanted, picture.levels.size()); ++i)
            result.levels.push_back(std::move(picture.levels[i]));
        // build_mip_chain acts on exactly one level. A file that brings 3 of 10 wanted levels
        // therefore keeps its 3, and the texture is created with that count.
        if (result.levels.size() < wanted) build_mip_chain(result, wanted);  // compressed pictures keep what they have
        return result;
    }
    // Reached when size or format differs. A 512x512 DXT1 picture held to 256x256, for example,
    // ends up as A8R8G8B8. Both variables are set because result.format later steers
    // build_mip_chain.
    if (is_compressed(format)) format = result.format = ImageFormat::A8R8G8B8;  // nothing here compresses
    // Just the top level is used; smaller levels from the file no longer fit the new shape and are
    // rebuilt from the resized top.
    const std::vector<std::uint8_t> bgra = to_bgra(picture.format, picture.levels[0]);
    if (bgra.empty()) {
        error = "picture cannot be converted";
        return std::nullopt;
    }
    const auto sized = sized_as_filtered(bgra, picture.width(), picture.height(), w, h, options.filter);
    ImageLevel top{w, h, from_bgra(format, sized, w, h)};
    // Empty when the pixels could not be resized or the chosen format cannot be written.
    if (top.bytes.empty()) {
        error = "picture cannot be converted";
        return std::nullopt;
    }
    result.levels.push_back(std::move(top));
    build_mip_chain(result, wanted);
    return result;
}

// Every level back to back, rows packed: the layout of a texture's main-memory copy. A level
// holding fewer bytes than its size leaves the rest zero.
std::vector<std::byte> packed_levels(const Image& image)
{
    std::size_t total = 0;
    for (const ImageLevel& level : image.levels) total += static_cast<std::size_t>(level_size(image.format, level.width, level.height));
    std::vector<std::byte> out(total);
    std::size_t at = 0;
    for (const ImageLevel& level : image.levels) {
        const auto size = static_cast<std::size_t>(level_size(image.format, level.width, level.height));
        // The smaller of both sizes is copied, so a level with too many bytes cannot run into its
        // successor. The offset still moves by the full size: a 4x4 picture of 32 bits per pixel
        // has its levels at 0, 64 and 80.
        std::memcpy(out.data() + at, level.bytes.data(), std::min(size, level.bytes.size()));
        at += size;
    }
    return out;
}

}  // namespace

// --- 3. Entry points ------------------------------------------------------------------------------

Result prepare_texture(std::span<const std::uint8_t> bytes, const TextureLoadOptions& options, const gfx::Caps& caps, PreparedTexture& out)
{
    // Clears what an earlier use left behind, so a failed call does not show old contents.
    out = PreparedTexture{};
    std::string error;
    auto decoded = decode_image(bytes, error);
    if (!decoded) {
        core::report_media_problem("picture", error);
        return invalid_data;
    }
    // Taken before the image is moved away. It describes the file, while width, height, levels and
    // format below describe the texture, which may have been resized or converted. It stays filled
    // if building the levels fails.
    out.info = decoded->info;
    auto levels = texture_levels(std::move(decoded->image), options, caps, error);
    if (!levels) {
        core::report_media_problem("picture", error);
        return invalid_data;
    }
    out.width = levels->width();
    out.height = levels->height();
    out.levels = static_cast<std::uint32_t>(levels->levels.size());
    out.format = device_format(levels->format);
    // Packed in the order and format announced by the fields above; create_prepared_texture and
    // begin_refill_texture hand both on together.
    out.contents = packed_levels(*levels);
    return results::ok;
}

Result create_prepared_texture(gfx::Device& device, PreparedTexture&& prepared, const TextureLoadOptions& options,
                               std::shared_ptr<gfx::Texture>& out)
{
    // The texture is built in a local pointer and handed over at the end, so out is null after any
    // failure.
    out.reset();
    std::shared_ptr<gfx::Texture> texture;
    // Uses the number of levels really prepared, which can be lower than the number asked for in
    // the options.
    Result r =
        device.create_texture(prepared.width, prepared.height, prepared.levels, options.usage, prepared.format, options.pool, texture);
    // Skipped when creation failed, as there is then no texture to fill. The contents are given up
    // by the move, so the caller cannot use them again.
    if (platform::succeeded(r)) r = texture->restore_contents(std::move(prepared.contents));
    if (platform::failed(r)) {
        core::report_media_problem("picture", "the device refused the texture");
        return r;
    }
    out = std::move(texture);
    return results::ok;
}

Result begin_refill_texture(gfx::Texture& texture, PreparedTexture&& prepared)
{
    // The packed bytes carry no sizes of their own, so their layout matches the texture only when
    // all four properties agree. The check comes before the move, which leaves the caller's
    // contents intact after a mismatch.
    if (texture.width() != prepared.width || texture.height() != prepared.height || texture.level_count() != prepared.levels ||
        texture.format() != prepared.format)
        return results::invalid_call;
    return texture.begin_contents(std::move(prepared.contents));
}

Result refill_texture(gfx::Texture& texture, PreparedTexture&& prepared)
{
    const Result r = begin_refill_texture(texture, std::move(prepared));
    // Follows up at once with the largest possible amount, where begin_refill_texture leaves
    // uploading to its caller. The result is dropped, so the return value tells only whether the
    // contents were accepted.
    if (platform::succeeded(r)) (void)texture.upload_more(std::numeric_limits<std::size_t>::max());
    return r;
}

Result create_texture_from_file_in_memory(gfx::Device& device, std::span<const std::uint8_t> bytes, const TextureLoadOptions& options,
                                          std::shared_ptr<gfx::Texture>& out, ImageInfo* info)
{
    out.reset();
    PreparedTexture prepared;
    // Preparation needs the device's limits but not the device, so a broken picture is turned down
    // before any texture is created.
    if (const Result r = prepare_texture(bytes, options, device.caps(), prepared); platform::failed(r)) return r;
    // Written before the texture exists: the caller gets the picture's details even if creation
    // then fails, but nothing if decoding failed.
    if (info) *info = prepared.info;
    return create_prepared_texture(device, std::move(prepared), options, out);
}

Result create_texture_from_file(gfx::Device& device, const std::filesystem::path& path, const TextureLoadOptions& options,
                                std::shared_ptr<gfx::Texture>& out, ImageInfo* info)
{
    out.reset();
    // With an error code the size query reports a missing file through ec instead of throwing.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > max_picture_file_bytes) {
        core::report_media_problem("picture", path.string() + ": " + (ec ? ec.message() : "file too large"));
        // ec decides first because file_size returns the largest value on error, which would also
        // look like a file that is too large.
        return ec ? results::not_available : invalid_data;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // Covers a file that could not be opened as well as one that delivers fewer bytes than its
    // size promised. An empty file passes and is left to the decoder.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        core::report_media_problem("picture", path.string() + ": cannot be read");
        return results::not_available;
    }
    return create_texture_from_file_in_memory(device, bytes, options, out, info);
}

Result create_texture(gfx::Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage_flags,
                      gfx::Format format, gfx::Pool pool, std::shared_ptr<gfx::Texture>& out)
{
    // An unspecified side becomes 256, because there is no picture here to take a size from.
    auto size = [](std::uint32_t asked) { return asked == 0 || asked == d3dx_default ? 256u : asked; };
    // Both spellings of an unspecified level count reach the device as 0.
    if (levels == d3dx_default) levels = 0;
    return device.create_texture(size(width), size(height), levels, usage_flags,
                                 format == gfx::Format::Unknown ? gfx::Format::A8R8G8B8 : format, pool, out);
}

Result load_surface_from_surface(gfx::Device& device, gfx::Surface& destination, gfx::Surface& source, std::uint32_t filter)
{
    gfx::Texture* target = destination.container().get();
    // The target is written through its texture and nothing here compresses, so both conditions
    // are tested before the work of reading the source.
    if (!target || is_compressed(image_format(destination.format()))) return results::invalid_call;
    ImageFormat format = ImageFormat::Unknown;
    ImageLevel level;
    // The source is copied out and unlocked before the target is locked, so the two locks never
    // overlap, even within one texture.
    if (const Result r = read_level(device, source, format, level); platform::failed(r)) return r;
    const std::vector<std::uint8_t> bgra = to_bgra(format, level);
    if (bgra.empty()) return results::invalid_call;
    const std::uint32_t w = destination.width(), h = destination.height();
    // The source is brought to the target's size and format, whatever its own were; an empty
    // result means that format cannot be written.
    ImageLevel out{w, h,
                   from_bgra(image_format(destination.format()), sized_as_filtered(bgra, level.width, level.height, w, h, filter), w, h)};
    if (out.bytes.empty()) return results::invalid_call;
    return write_level(*target, destination.level(), out);
}

Result compute_normal_map(gfx::Device& device, gfx::Texture& destination, gfx::Texture& source, std::uint32_t flags, std::uint32_t channel,
                          float amplitude)
{
    const auto source_top = source.surface_level(0);
    if (!source_top || is_compressed(image_format(destination.format()))) return results::invalid_call;
    ImageFormat format = ImageFormat::Unknown;
    ImageLevel level;
    if (const Result r = read_level(device, *source_top, format, level); platform::failed(r)) return r;
    // This overload works on a level in main memory; the surrounding function adds reading,
    // resizing and writing back.
    const std::vector<std::uint8_t> normals = media::compute_normal_map(format, level, flags, channel, amplitude);
    if (normals.empty()) return results::invalid_call;
    Image image;
    image.format = image_format(destination.format());
    // Normals are computed at the source's size, then resized to the destination with the default
    // Wrap edges. Equal sizes pass through resample_bgra as a plain copy.
    image.levels.push_back(
        {destination.width(), destination.height(),
         from_bgra(image.format, resample_bgra(normals, level.width, level.height, destination.width(), destination.height()),
                   destination.width(), destination.height())});
    if (image.levels[0].bytes.empty()) return results::invalid_call;
    // The smaller levels are filtered from the finished normals, not computed anew from smaller
    // height maps.
    build_mip_chain(image, destination.level_count());
    // Levels are written from the top down, and a failure returns at once with the earlier ones
    // already replaced.
    for (std::uint32_t i = 0; i < image.levels.size(); ++i)
        if (const Result r = write_level(destination, i, image.levels[i]); platform::failed(r)) return r;
    return results::ok;
}

Result save_texture_to_dds(gfx::Device& device, gfx::Texture& texture, std::vector<std::uint8_t>& out)
{
    // Emptied first, so a failure on the way leaves no bytes of an earlier call.
    out.clear();
    Image image;
    const bool render_target = (texture.usage() & gfx::usage::render_target) != 0;
    const std::uint32_t levels = render_target ? 1 : texture.level_count();  // a target is read back whole, top level
    for (std::uint32_t i = 0; i < levels; ++i) {
        const auto surface = texture.surface_level(i);
        if (!surface) return results::invalid_call;
        ImageLevel level;
        // read_level sets the image's format on each pass. The value stays the same, as all levels
        // come from one texture and take the same path; for a render target it is A8R8G8B8.
        if (const Result r = read_level(device, *surface, image.format, level); platform::failed(r)) return r;
        image.levels.push_back(std::move(level));
    }
    out = write_dds(image);
    // An empty file from write_dds is the sign that the image could not be stored.
    return out.empty() ? results::invalid_call : results::ok;
}

}  // namespace media
