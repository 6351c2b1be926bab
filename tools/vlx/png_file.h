// vlx/png_file.h: writes an RGBA picture as a PNG file (libpng).
//
// The picture is encoded in memory and written with platform::write_file, so a full disk, a
// device or a directory as the target is an error that names the file, never a 0-byte PNG
// reported as written. Throws platform::FileError or std::runtime_error with the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace vlx {

[[nodiscard]] std::vector<std::byte> encode_png(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

void write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

}  // namespace vlx
