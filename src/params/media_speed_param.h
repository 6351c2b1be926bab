// params/media_speed_param.h: a speed setting with the clock it drives.
//
// MediaSpeedParam is a UINTSclaleTo<float> whose output is a rate; advance(t) moves its own
// clock by the time since the last call, clamped to 0.2 s and multiplied by the rate. A call
// with an earlier time than the last advances by 0 and restarts from that time. Owners read
// phase() as their animation time and step() as this frame's advance. advance() is per-frame
// safe: it neither allocates nor throws.
// Depends on params/scaled_param.h. Single-threaded.
#pragma once

#include "params/scaled_param.h"

class MediaSpeedParam : public UINTSclaleTo<float> {
public:
    static constexpr float kMaxStep = 0.2f;  // seconds of absolute time one call may advance

    struct Clock {
        float step = 0.0f;       // scaled time advanced by the last call
        float phase = 0.0f;      // accumulated scaled time
        float last_time = 0.0f;  // absolute time (seconds) of the last call
    };

    using UINTSclaleTo<float>::UINTSclaleTo;

    // `time`: absolute time in seconds, as the shell's clock gives it.
    void advance(float time)
    {
        if (clock_.last_time > time) clock_.last_time = time;
        float step = time - clock_.last_time;
        if (step > kMaxStep) step = kMaxStep;
        clock_.step = step * output();
        clock_.phase += clock_.step;
        clock_.last_time = time;
    }

    [[nodiscard]] float step() const { return clock_.step; }
    [[nodiscard]] float phase() const { return clock_.phase; }
    [[nodiscard]] const Clock& clock() const { return clock_; }
    void set_clock(const Clock& clock) { clock_ = clock; }

private:
    Clock clock_;
};
