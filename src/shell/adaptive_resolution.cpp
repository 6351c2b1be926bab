#include "shell/adaptive_resolution.h"

#include <algorithm>
#include <cmath>

namespace shell {

bool AdaptiveResolution::frame(float now, float seconds)
{
    if (!enabled_) return false;
    if (window_start_ < 0.0f) window_start_ = now;
    total_ += seconds;
    ++count_;
    if (now - window_start_ < limits_.hold) return false;
    // The mean over a whole second: one slow frame (a slide change, a picture going up) is not
    // a reason to lose resolution for the seconds after it.
    const float mean = total_ / static_cast<float>(count_);
    window_start_ = now;
    total_ = 0.0f;
    count_ = 0;
    float wanted = scale_;
    if (mean > limits_.budget) {
        // Time follows the pixel count: the scale that fits is the square root of the ratio,
        // a little under it so that the next second is not over again.
        wanted = scale_ * std::sqrt(limits_.budget / mean) * 0.95f;
    } else if (mean < limits_.budget * limits_.headroom) {
        wanted = scale_ * limits_.step_up;
    }
    wanted = std::clamp(wanted, limits_.floor, 1.0f);
    if (std::abs(wanted - scale_) < 0.01f) return false;
    scale_ = wanted;
    return true;
}

}  // namespace shell
