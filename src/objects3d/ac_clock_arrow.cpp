/*
 * Turns a clock hand's frame about its y axis by an angle worked out from the wall clock on each
 * apply.
 */
#include "objects3d/ac_clock_arrow.h"

#include <numbers>

#include "core/math.h"

float AC_ClockArrow::angle(bool hour, const std::tm& local)
{
    const auto seconds = static_cast<float>(local.tm_sec), minutes = static_cast<float>(local.tm_min);
    // 14:30 gives (2 + 30 / 60) x 30 = 75 degrees, so the hour hand creeps between the hours.
    if (hour) return (static_cast<float>(local.tm_hour % 12) + minutes / 60) * 30;
    return (seconds / 60 + minutes) * 6;
}

void AC_ClockArrow::apply(DS_Frame& frame)
{
    const std::time_t now = clock_();
    std::tm local{};
    if (now != static_cast<std::time_t>(-1) && localtime_r(&now, &local) != nullptr) angle_ = angle(hour_, local);
    frame.world = core::matrix_multiply(frame.local, core::matrix_rotation_y(angle_ * std::numbers::pi_v<float> / 180.0f));
}
