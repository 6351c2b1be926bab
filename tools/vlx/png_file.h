// vlx/png_file.h: writes an RGBA picture as a PNG file (libpng).
// Throws std::runtime_error with the path when the file cannot be written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vlx {

void write_png(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba);

}  // namespace vlx
