#include "shell/adaptive_resolution.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace shell {

bool AdaptiveResolution::frame(float now, float seconds, bool part_ending)
{
    if (!enabled_) return false;
    if (window_start_ < 0.0f) window_start_ = now;
    total_ += seconds;
    ++count_;
    if (now - window_start_ < limits_.hold || part_ending) return false;
    // The mean over a whole second: one slow frame (a slide change, a picture going up) is not
    // a reason to lose resolution for the seconds after it.
    const float mean = total_ / static_cast<float>(count_);
    window_start_ = now;
    total_ = 0.0f;
    count_ = 0;
    float wanted = scale_;
    if (mean > limits_.budget) {
        // A little under the budget, so that the next second is not over again.
        wanted = scale_fitting(limits_.budget * 0.9f, mean);
    } else if (mean < limits_.budget * limits_.headroom) {
        const float middle = limits_.budget * (1.0f + limits_.headroom) / 2.0f;
        wanted = std::min(scale_fitting(middle, mean), scale_ * limits_.largest_step_up);
        // Within a few percent of full scale, drawing off the window saves fewer pixels than
        // the scaled copy onto it costs, and the picture is soft for nothing.
        if (wanted >= limits_.near_full) wanted = 1.0f;
    }
    judged_scale_ = scale_;
    judged_mean_ = mean;
    wanted = std::clamp(wanted, limits_.floor, 1.0f);
    if (std::abs(wanted - scale_) < 0.01f) return false;
    change_to(wanted, now);
    return true;
}

float AdaptiveResolution::scale_fitting(float target, float mean) const
{
    // A frame's time is a part that follows the pixel count, the square of the scale (the
    // rasterising), and a part that does not (the work per object, presenting, the copy to
    // the window). The last judgement of this part at another scale tells them apart; without
    // one, all of it is taken to follow the pixels, which makes a step up smaller than it
    // could be and a step down larger than it needs to be.
    float fixed = 0.0f;
    const float area = scale_ * scale_;
    const float judged_area = judged_scale_ * judged_scale_;
    if (judged_scale_ > 0.0f && std::abs(area - judged_area) > 0.05f) {
        const float per_area = (mean - judged_mean_) / (area - judged_area);
        // A part whose cost changed between the two (an animation, a picture going up) can
        // give any line: only one that rises with the area counts, and its fixed part is kept
        // under most of the frame, so that one odd second cannot send the scale far.
        if (per_area > 0.0f) fixed = std::clamp(mean - per_area * area, 0.0f, 0.8f * mean);
    }
    if (target <= fixed) return limits_.floor;
    return scale_ * std::sqrt((target - fixed) / (mean - fixed));
}

bool AdaptiveResolution::enter_part(int part, float now)
{
    if (!enabled_ || part == part_) return false;
    if (part_ >= 0) part_scales_[static_cast<std::size_t>(part_ % remembered_parts)] = scale_;
    part_ = part;
    // Another part's cost says nothing of this one's: its frames are judged on their own.
    judged_scale_ = 0.0f;
    window_start_ = now;
    total_ = 0.0f;
    count_ = 0;
    if (part < 0) return false;
    const float known = part_scales_[static_cast<std::size_t>(part % remembered_parts)];
    // Only down, and only by a step that matters: a reset costs the frame it comes before as
    // much as a frame's drawing (screen-sized targets are made anew), which a part that is a little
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
