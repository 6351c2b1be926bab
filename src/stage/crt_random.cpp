#include "stage/crt_random.h"

namespace stage {
namespace {

// Process-wide generator state; starts as an unseeded C run-time does.
std::uint32_t g_state = 1;

}  // namespace

int crt_rand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

void crt_srand(std::uint32_t seed) { g_state = seed; }

float crt_uniform(float a, float b)
{
    return a + static_cast<float>(crt_rand()) / static_cast<float>(crt_rand_max) * (b - a);
}

}  // namespace stage
