/*
 * Finds the test data directory, preferring the environment's choice, and loads files whole.
 */
#include "support/test_data.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test_support {

std::filesystem::path data_dir()
{
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("VISTALOOM_TEST_DATA"); dir != nullptr && *dir != '\0') return dir;
    // Two steps up lead from tests/support/test_data.cpp to tests.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_support
