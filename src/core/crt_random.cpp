#include "core/crt_random.h"

namespace core {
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

std::uint32_t crt_state() { return g_state; }

void crt_skip(std::uint64_t draws)
{
    // One draw is the affine step x -> a x + c (mod 2^32); k draws are its k-th power, built
    // from the powers of two of the step by composing (a1, c1) after (a2, c2) = (a1 a2, a1 c2 + c1).
    std::uint32_t step_a = 214013u, step_c = 2531011u;
    std::uint32_t a = 1u, c = 0u;
    for (; draws != 0; draws >>= 1) {
        if ((draws & 1u) != 0) {
            a *= step_a;
            c = c * step_a + step_c;
        }
        step_c = step_c * step_a + step_c;
        step_a *= step_a;
    }
    g_state = g_state * a + c;
}

float crt_uniform(float a, float b) { return a + static_cast<float>(crt_rand()) / static_cast<float>(crt_rand_max) * (b - a); }

}  // namespace core
