// shell/adaptive_resolution.h: the scale at which a slow renderer draws the scene.
//
// What it does: watches how long frames take against the frame budget and answers the scale
// (0.5 to 1, of the window's width and height) at which the scene should be drawn: lower when
// frames run past the budget, higher again when they leave clear headroom. The scale moves at
// most once per hold period (a second) and never below the floor, so the picture does not
// pump. Each step is sized from the measured time: down to a little under the budget, up to
// the middle of the band between the headroom line and the budget, at most half again. Every
// step resets the devices, whose screen-sized targets are made anew: a late frame of its own,
// so a climb should take one or two steps rather than a handful. A frame's time is a part that
// follows the pixel count (the square of the scale) and a part that does not (presenting and
// the copy to the window, which in a saver under X can be most of a small frame); two
// judgements of one part at different scales tell them apart, and until there are two, all of
// it is taken to follow the pixels, which errs toward small steps up.
// A scene made of parts that cost differently (the slides of a show) says which part each
// frame draws: the controller remembers the scale each part ended at and, when that is well
// under the present one, starts the part at it the next time round, instead of drawing the
// first second of a heavy slide at the scale of the light one before it. Parts are told apart
// by number, up to `remembered_parts` (beyond, numbers share a memory: a worse guess, corrected
// within a second). A part is judged on its own frames, and the scale holds in the last half
// second of a part.
// What it does not do: time frames or change the device (the shell does both); decide whether
// it applies (a disabled controller keeps scale 1).
// Depends on nothing. Threading: one owner.
#pragma once

#include <array>

namespace shell {

class AdaptiveResolution {
public:
    struct Limits {
        float budget = 0.040f;         // seconds a frame may take from one start to the next (25 a second)
        float headroom = 0.70f;        // below this share of the budget, the scale may go up
        float floor = 0.5f;            // lowest scale
        float hold = 1.0f;             // seconds between two changes, and of frames judged at once
        float largest_step_up = 1.5f;  // factor of one step up, at most
        float near_full = 0.95f;       // a step up to at least this scale goes to full scale
        float part_step = 0.85f;       // a part starts at its own scale when that is this far under
        float end_quiet = 0.5f;        // seconds before a part ends in which the scale holds
    };

    explicit AdaptiveResolution(bool enabled) : AdaptiveResolution(enabled, Limits{}) {}
    AdaptiveResolution(bool enabled, const Limits& limits) : limits_(limits), enabled_(enabled) {}

    // One frame that took `seconds`, ending at `now` (seconds of the shell's clock). True when
    // the scale changed with it. `part_ending`: another part follows within end_quiet()
    // seconds. The scale then holds: the next part starts at its own scale, and a reset now
    // would be a late frame beside the change for less than a second's gain.
    bool frame(float now, float seconds, bool part_ending = false);
    // The next frame, starting at `now`, draws part `part` of the scene (-1: the scene has no
    // parts). True when the scale changed: a part entered again starts at the scale it ended at
    // last time when that is well under the present scale, unless the scale moved within the
    // hold period.
    bool enter_part(int part, float now);

    [[nodiscard]] bool enabled() const { return enabled_; }
    // How far ahead the shell looks for frame()'s `part_ending`.
    [[nodiscard]] float end_quiet() const { return limits_.end_quiet; }
    [[nodiscard]] float scale() const { return scale_; }

private:
    Limits limits_;
    bool enabled_;
    static constexpr int remembered_parts = 256;

    // The judging window restarts at `now` with scale `scale`.
    void change_to(float scale, float now);
    // The scale at which frames of this part would take `target` seconds, from the present
    // mean and the last judgement at another scale.
    [[nodiscard]] float scale_fitting(float target, float mean) const;

    float scale_ = 1.0f;
    float last_change_ = -1.0f;  // when the scale last moved; negative before the first move
    int part_ = -1;              // the part being drawn
    // The scale each part ended at; 0: not seen yet.
    std::array<float, remembered_parts> part_scales_{};
    // The last judgement of the present part: its scale (0: none yet) and mean frame time.
    float judged_scale_ = 0.0f;
    float judged_mean_ = 0.0f;
    float window_start_ = -1.0f;  // start of the frames now judged; negative before the first
    float total_ = 0.0f;          // their seconds
    int count_ = 0;
};

}  // namespace shell
