// support/test_data.h: where the checked-in test files live.
#pragma once

#include <filesystem>

namespace test_support {

// tests/data, as CTest passes it in $VISTALOOM_TEST_DATA (falls back to the source tree).
std::filesystem::path data_dir();

}  // namespace test_support
