/*
 * Checks a picture file's kind and size, reads it whole into memory and passes the bytes to
 * load_picture().
 */
#include "scene/picture_loader.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace scene {

LoadedPicture load_picture(gfx::Device* device, std::span<const std::byte> bytes, MipChain /*mips*/)
{
    if (device == nullptr || bytes.empty()) return {};
    return {};
}

LoadedPicture load_picture_file(gfx::Device* device, const std::filesystem::path& path)
{
    // 256 MiB; a larger file is turned away before any of it is read.
    constexpr std::uintmax_t max_bytes = 256u << 20;
    std::error_code ec;
    // The error_code overload makes a missing path answer false instead of throwing.
    if (device == nullptr || !std::filesystem::is_regular_file(path, ec)) return {};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > max_bytes) return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return load_picture(device, std::as_bytes(std::span(chars.data(), chars.size())));
}

}  // namespace scene
