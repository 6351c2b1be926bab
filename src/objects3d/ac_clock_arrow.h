// objects3d/ac_clock_arrow.h: AC_ClockArrow, a clock hand that shows the computer's local time.
//
// world = local x R_y(angle): the minute hand at (seconds / 60 + minutes) x 6 degrees, the hour
// hand at (hours mod 12 + minutes / 60) x 30 degrees, read from the wall clock in the session's
// time zone (TZ, else the system's) every frame. The hands follow the wall clock, not the
// show's: the clock's speed does not change them. If the time cannot be read the hand stays
// where it was.
// Depends on stage/ds_frame.h. Threading: the render thread only. apply allocates nothing.
#pragma once

#include <ctime>

#include "stage/ds_frame.h"

class AC_ClockArrow final : public DS_AnimationBase {
public:
    using WallClock = std::time_t (*)();

    AC_ClockArrow(bool hour, WallClock clock) : hour_(hour), clock_(clock) {}

    void apply(DS_Frame& frame) override;

    // The hand's angle in degrees for a local time.
    [[nodiscard]] static float angle(bool hour, const std::tm& local);

private:
    bool hour_;  // the hour hand, else the minute hand
    WallClock clock_;
    float angle_ = 0;  // degrees, clockwise from twelve
};
