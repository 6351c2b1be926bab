// resources/picture_loader.h: picture files to textures, with the arguments the scene uses.
//
// The resource manager makes every picture texture through these two calls: document
// pictures get one level with triangle filtering into the managed pool; the program's own
// pictures get a full mip chain without filtering. Both report the source picture's size
// (not the texture's). A picture that cannot be decoded gives no texture and size 0 x 0.
// A null device decodes nothing and gives an empty result (composing tools have no device).
// A document picture can also be prepared in main memory (decoded and sized, on any thread)
// and put into a texture of its own that let go of its contents, which is how pictures come
// back when their slide is shown again (resources/picture_residency.h).
// Depends on gfx (the device), media (texture loading). Threading: the device's thread, except
// prepare_picture, which touches no device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace gfx {
class Device;
class Texture;
struct Caps;
}  // namespace gfx
namespace media {
struct PreparedTexture;
}  // namespace media

namespace resources {

struct LoadedPicture {
    std::shared_ptr<gfx::Texture> texture;
    std::uint32_t width = 0;  // source picture, pixels
    std::uint32_t height = 0;
};

enum class MipChain { Single, Full };

LoadedPicture load_picture(gfx::Device* device, std::span<const std::byte> bytes, MipChain mips = MipChain::Single);

// A picture file on disk. Only regular files up to 256 MiB are read: the path comes from a
// document, and a document must not make the player read a device or a pipe.
LoadedPicture load_picture_file(gfx::Device* device, const std::filesystem::path& path);

// A document picture (one level, triangle filtering) decoded and sized for a device with
// `caps`; false when the bytes give no picture.
[[nodiscard]] bool prepare_picture(std::span<const std::byte> bytes, const gfx::Caps& caps, media::PreparedTexture& out);
// Gives `texture`, a document picture's texture, the contents `prepared` for it; the begin_
// form leaves them to gfx::Texture::upload_more, to be put up in bands.
[[nodiscard]] bool refill_picture(gfx::Texture& texture, media::PreparedTexture&& prepared);
[[nodiscard]] bool begin_refill_picture(gfx::Texture& texture, media::PreparedTexture&& prepared);

// Why the bytes of a picture file cannot be shown ("not a PNG, JPEG, ...", "20000 x 20000
// pixels is larger than ..."), or empty when they decode. Decodes on the CPU; no device needed.
[[nodiscard]] std::string picture_problem(std::span<const std::byte> bytes);

}  // namespace resources
