// shell/adaptive_resolution.h: the scale at which a slow renderer draws the scene.
//
// What it does: watches how long frames take against the frame budget and answers the scale
// (0.5 to 1, of the window's width and height) at which the scene should be drawn: lower when
// frames run past the budget, higher again when they leave clear headroom. The scale moves at
// most once per hold period (a second) and never below the floor, so the picture does not
// pump. The step down is sized from the measured time (drawing cost follows the pixel count,
// the square of the scale); the step up is small, so that a scale that fits is not left for
// one that does not.
// What it does not do: time frames or change the device (the shell does both); decide whether
// it applies (a disabled controller keeps scale 1).
// Depends on nothing. Threading: one owner.
#pragma once

namespace shell {

class AdaptiveResolution {
public:
    struct Limits {
        float budget = 0.040f;   // seconds a frame may take from one start to the next (25 a second)
        float headroom = 0.70f;  // below this share of the budget, the scale may go up
        float floor = 0.5f;      // lowest scale
        float hold = 1.0f;       // seconds between two changes, and of frames judged at once
        float step_up = 1.15f;   // factor of one step up
    };

    explicit AdaptiveResolution(bool enabled) : AdaptiveResolution(enabled, Limits{}) {}
    AdaptiveResolution(bool enabled, const Limits& limits) : limits_(limits), enabled_(enabled) {}

    // One frame that took `seconds`, ending at `now` (seconds of the shell's clock). True when
    // the scale changed with it.
    bool frame(float now, float seconds);

    [[nodiscard]] bool enabled() const { return enabled_; }
    [[nodiscard]] float scale() const { return scale_; }

private:
    Limits limits_;
    bool enabled_;
    float scale_ = 1.0f;
    float window_start_ = -1.0f;  // start of the frames now judged; negative before the first
    float total_ = 0.0f;          // their seconds
    int count_ = 0;
};

}  // namespace shell
