#include "shell/adaptive_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
        const float middle = limits_.budget * (1.0f + limits_.headroom) / 2.0f;
        wanted = scale_ * std::min(std::sqrt(middle / mean), limits_.largest_step_up);
    }
    wanted = std::clamp(wanted, limits_.floor, 1.0f);
    if (std::abs(wanted - scale_) < 0.01f) return false;
    change_to(wanted, now);
    return true;
}

bool AdaptiveResolution::enter_part(int part, float now)
{
    if (!enabled_ || part == part_) return false;
    if (part_ >= 0) part_scales_[static_cast<std::size_t>(part_ % remembered_parts)] = scale_;
    part_ = part;
    if (part < 0) return false;
    const float known = part_scales_[static_cast<std::size_t>(part % remembered_parts)];
    // Only down, and only by a step that matters: a reset costs the frame it comes before as
    // much as a frame's drawing (every buffer is made anew), which a part that is a little
    // late, or fits a larger scale, is not worth; the usual judgement moves those.
    if (known == 0.0f || known > scale_ * limits_.part_step) return false;
    if (last_change_ >= 0.0f && now - last_change_ < limits_.hold) return false;
    change_to(known, now);
    return true;
}

void AdaptiveResolution::change_to(float scale, float now)
{
    scale_ = scale;
    last_change_ = now;
    // The frames judged next are all drawn at the new scale.
    window_start_ = now;
    total_ = 0.0f;
    count_ = 0;
}

}  // namespace shell
