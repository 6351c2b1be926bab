/*
 * Turns picture bytes or files into managed textures, and offers the same work in two steps,
 * preparing and refilling, for a texture that already exists. The settings come from options_for
 * on both routes, so a single-level picture is refilled with the options it was loaded with.
 * Failure shows as an empty picture or as false.
 */
#include "resources/picture_loader.h"

#include "media/image_decode.h"
#include "media/image_texture.h"

namespace resources {
namespace {

// The size is passed on only together with a texture, so a picture whose header was read but whose
// texture failed does not report a size.
LoadedPicture result_of(platform::Result r, std::shared_ptr<gfx::Texture> texture, const media::ImageInfo& info)
{
    if (platform::failed(r) || !texture) return {};
    return {std::move(texture), info.width, info.height};
}

media::TextureLoadOptions options_for(MipChain mips)
{
    media::TextureLoadOptions options;
    options.format = gfx::Format::Unknown;
    // Managed textures survive a device reset, which is why the manager's reset handlers deal with
    // effects alone.
    options.pool = gfx::Pool::Managed;
    if (mips == MipChain::Single) {
        // Document pictures: one level, triangle filtering.
        options.levels = 1;
        options.filter = media::image_filter::triangle;
        options.mip_filter = media::image_filter::none;
    } else {
        // The program's own pictures: the full chain, no filtering of the top level.
        options.levels = media::d3dx_default;
        options.filter = media::image_filter::none;
        options.mip_filter = media::d3dx_default;
    }
    return options;
}

}  // namespace

LoadedPicture load_picture(gfx::Device* device, std::span<const std::byte> bytes, MipChain mips)
{
    if (device == nullptr || bytes.empty()) return {};
    std::shared_ptr<gfx::Texture> texture;
    media::ImageInfo info;
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const platform::Result r = media::create_texture_from_file_in_memory(*device, data, options_for(mips), texture, &info);
    return result_of(r, std::move(texture), info);
}

LoadedPicture load_picture_file(gfx::Device* device, const std::filesystem::path& path)
{
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing; a
    // directory is turned down too.
    if (device == nullptr || !std::filesystem::is_regular_file(path, ec)) return {};
    std::shared_ptr<gfx::Texture> texture;
    media::ImageInfo info;
    const platform::Result r = media::create_texture_from_file(*device, path, options_for(MipChain::Single), texture, &info);
    return result_of(r, std::move(texture), info);
}

// Needs only the device's caps, not the device itself.
bool prepare_picture(std::span<const std::byte> bytes, const gfx::Caps& caps, media::PreparedTexture& out)
{
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return !bytes.empty() && platform::succeeded(media::prepare_texture(data, options_for(MipChain::Single), caps, out));
}

// Takes the prepared data over, so callers should treat it as spent afterwards.
bool refill_picture(gfx::Texture& texture, media::PreparedTexture&& prepared)
{
    return platform::succeeded(media::refill_texture(texture, std::move(prepared)));
}

bool begin_refill_picture(gfx::Texture& texture, media::PreparedTexture&& prepared)
{
    return platform::succeeded(media::begin_refill_texture(texture, std::move(prepared)));
}

std::string picture_problem(std::span<const std::byte> bytes)
{
    if (bytes.empty()) return "the file is empty";
    std::string error;
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (media::decode_image(data, error)) return {};
    // An empty string means that decoding worked, so a failure without a message needs a text of
    // its own.
    return error.empty() ? "it cannot be decoded" : error;
}

}  // namespace resources
