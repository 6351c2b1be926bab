#include "support/test_data.h"

#include <cstdlib>

namespace test_support {

std::filesystem::path data_dir()
{
    if (const char* dir = std::getenv("VISTALOOM_TEST_DATA"); dir != nullptr && *dir != '\0') return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
}

}  // namespace test_support
