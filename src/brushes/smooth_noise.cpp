/*
 * Builds repeatable one-dimensional noise by hashing whole numbers, blending neighbouring hashes
 * and summing octaves of the result.
 */
#include "brushes/smooth_noise.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace brushes {
namespace {

// The hash of whole number k, in -1..1.
float lattice_value(std::int32_t k)
{
    const std::uint32_t n = static_cast<std::uint32_t>(k) ^ (static_cast<std::uint32_t>(k) << 13);
    // Unsigned arithmetic makes the overflow well defined; the mask leaves 31 bits, so dividing by
    // 2^30 gives 0 to 2.
    const std::uint32_t hashed = (n * (n * n * 15731u + 789221u) + static_cast<std::uint32_t>(-771171059)) & 0x7FFFFFFFu;
    return 1.0f - static_cast<float>(hashed) / 1073741824.0f;
}

float value_noise(float x)
{
    const auto whole = static_cast<std::int32_t>(x);  // toward zero
    const float fraction = x - static_cast<float>(whole);
    // For x = 2.25, w is about 0.146, so the value at 2 dominates.
    const float w = (1.0f - std::cos(fraction * std::numbers::pi_v<float>)) * 0.5f;
    return lattice_value(whole) * (1.0f - w) + lattice_value(whole + 1) * w;
}

}  // namespace

// The sum isn't normalised: persistence 0.5 with three octaves can reach 1.75 either way.
float smooth_noise(float x, float wavelength, float persistence, int octaves)
{
    float sum = 0.0f, frequency = 1.0f, amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * value_noise(frequency * x / wavelength);
        frequency *= 2.0f;
        amplitude *= persistence;
    }
    return sum;
}

}  // namespace brushes
