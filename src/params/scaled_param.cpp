#include "params/scaled_param.h"

#include <cmath>

namespace params {

float scaled_float(std::uint32_t value, float scale, float offset) { return static_cast<float>(value) * scale + offset; }

std::uint8_t scaled_byte(std::uint32_t value, float scale, float offset)
{
    const float sum = scaled_float(value, scale, offset);
    // Converting an out-of-range float is undefined in C++; take the x86 result explicitly.
    constexpr float kLimit = 2147483648.0f;
    const std::int32_t whole = (std::isnan(sum) || sum >= kLimit || sum < -kLimit) ? INT32_MIN : static_cast<std::int32_t>(sum);
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(whole) & 0xFFu);
}

}  // namespace params
