// support/test_data.h: where the checked-in test files live.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test_support {

// tests/data, as CTest passes it in $VISTALOOM_TEST_DATA (falls back to the source tree).
std::filesystem::path data_dir();

// The whole file as bytes; empty when it cannot be read.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path);

}  // namespace test_support
