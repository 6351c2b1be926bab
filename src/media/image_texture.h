// media/image_texture.h: the D3DX texture services on the device: textures from picture files
// (bytes or a path), resampling one surface into another, normal maps, saving as DDS.
//
// Creation reports the source picture's own width and height (ImageInfo), whatever size the
// texture gets. Textures keep the picture's size when asked for the default size (GL needs no
// power-of-two rounding), so a picture is never resampled on the way in unless a size is
// given. Filters: None copies without scaling (the rest black), every other filter is the
// triangle filter; the filter's mirror bits choose mirrored edges, otherwise edges wrap.
//
// Everything here reads files and pictures from strangers: failures give a failed result, no
// texture, and (with VISTALOOM_VERBOSE) a line on stderr; nothing throws.
//
// Depends on gfx/device and its resources, media/image_decode, media/image_resample,
// media/image_normal_map, media/dds. Threading: the device's thread.
#pragma once

#include "gfx/device.h"
#include "media/image_decode.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace media {

// D3DX_DEFAULT: "take it from the file" for sizes and formats, "full chain" for levels.
inline constexpr std::uint32_t d3dx_default = 0xFFFFFFFFu;

// Filter values (D3DX_FILTER_*), with optional mirror bits.
namespace image_filter {
inline constexpr std::uint32_t none = 1, point = 2, linear = 3, triangle = 4, box = 5;
inline constexpr std::uint32_t mirror_u = 0x10000, mirror_v = 0x20000, mirror = 0x70000;
}  // namespace image_filter

struct TextureLoadOptions {
    std::uint32_t width = d3dx_default;   // pixels; d3dx_default or 0: the picture's
    std::uint32_t height = d3dx_default;  // pixels; d3dx_default or 0: the picture's
    std::uint32_t levels = d3dx_default;  // d3dx_default or 0: full chain; 1: top level only
    std::uint32_t usage = 0;
    gfx::Format format = gfx::Format::Unknown;  // Unknown: the picture's own format
    gfx::Pool pool = gfx::Pool::Managed;
    std::uint32_t filter = image_filter::triangle;      // top level, when resized
    std::uint32_t mip_filter = image_filter::triangle;  // building the other levels
};

// D3DXCreateTextureFromFileInMemoryEx. `info` (optional) receives the picture's description.
platform::Result create_texture_from_file_in_memory(gfx::Device& device, std::span<const std::uint8_t> bytes,
                                                    const TextureLoadOptions& options, std::shared_ptr<gfx::Texture>& out,
                                                    ImageInfo* info = nullptr);
// A picture decoded and brought to the levels of its texture, in main memory: what
// create_texture_from_file_in_memory does before it touches the device, so that it can run on
// another thread (decoding and resampling are the slow part; the upload is a copy).
struct PreparedTexture {
    ImageInfo info;           // the picture's own description
    std::uint32_t width = 0;  // of the texture's top level, pixels
    std::uint32_t height = 0;
    std::uint32_t levels = 0;
    gfx::Format format = gfx::Format::Unknown;
    std::vector<std::byte> contents;  // every level back to back (gfx::Texture::restore_contents)
};
// Decodes and sizes a picture for a texture as create_texture_from_file_in_memory would with
// these options and capabilities. Touches no device: any thread. invalid_data for a picture
// that cannot be decoded or converted (reported with VISTALOOM_VERBOSE).
platform::Result prepare_texture(std::span<const std::uint8_t> bytes, const TextureLoadOptions& options, const gfx::Caps& caps,
                                 PreparedTexture& out);
// Makes the texture of a prepared picture (device thread); `prepared.contents` is taken.
platform::Result create_prepared_texture(gfx::Device& device, PreparedTexture&& prepared, const TextureLoadOptions& options,
                                         std::shared_ptr<gfx::Texture>& out);
// Gives a texture that let go of its contents the contents of a picture prepared for it (same
// size, format and levels); invalid_call when the shapes differ. `prepared.contents` is taken.
// The begin_ form uploads nothing yet: gfx::Texture::upload_more puts it up in bands.
platform::Result refill_texture(gfx::Texture& texture, PreparedTexture&& prepared);
platform::Result begin_refill_texture(gfx::Texture& texture, PreparedTexture&& prepared);
// D3DXCreateTextureFromFileExW: the same from a file (at most 256 MiB).
platform::Result create_texture_from_file(gfx::Device& device, const std::filesystem::path& path, const TextureLoadOptions& options,
                                          std::shared_ptr<gfx::Texture>& out, ImageInfo* info = nullptr);
// D3DXCreateTexture: format Unknown becomes A8R8G8B8; a size of 0 or d3dx_default becomes 256.
platform::Result create_texture(gfx::Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                gfx::Format format, gfx::Pool pool, std::shared_ptr<gfx::Texture>& out);

// D3DXLoadSurfaceFromSurface (whole surfaces, no colour key): resamples `source` into
// `destination`, converting formats. The source may be a render target; the destination
// must be a level of a lockable, uncompressed texture.
platform::Result load_surface_from_surface(gfx::Device& device, gfx::Surface& destination, gfx::Surface& source,
                                           std::uint32_t filter = image_filter::triangle);

// D3DXComputeNormalMap: the normal map of `source`'s top level (channel and flags as in
// media/image_normal_map.h) into `destination`'s top level, resized to fit when they differ.
platform::Result compute_normal_map(gfx::Device& device, gfx::Texture& destination, gfx::Texture& source, std::uint32_t flags,
                                    std::uint32_t channel, float amplitude);

// D3DXSaveTextureToFileInMemory with the DDS format: every level, in the texture's format.
platform::Result save_texture_to_dds(gfx::Device& device, gfx::Texture& texture, std::vector<std::uint8_t>& out);

}  // namespace media
