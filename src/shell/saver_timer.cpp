/*
 * Turns a free-running tick counter into seconds that leave out stopped intervals. Starting shifts
 * the base tick, stopping freezes the clock, and a reading measures from the base and from the
 * last tick noted.
 */
#include "shell/saver_timer.h"

#include "platform/clock.h"

namespace shell {

SaverTimer::SaverTimer() : SaverTimer(&platform::counter_ticks, platform::counter_frequency()) {}

SaverTimer::SaverTimer(TickSource ticks, std::uint64_t frequency) : ticks_(ticks), frequency_(frequency) {}

void SaverTimer::start()
{
    const std::uint64_t now = ticks_();
    // The first start adds the whole counter value, making the base now. Later, a stop at 7000 and
    // a start at 10000 add 3000.
    if (stopped_) base_ += now - stop_time_;
    stop_time_ = 0;
    last_ = now;
    stopped_ = false;
}

void SaverTimer::stop()
{
    if (stopped_) return;
    const std::uint64_t now = ticks_();
    stop_time_ = now;
    last_ = now;
    stopped_ = true;
}

SaverTimer::Reading SaverTimer::read()
{
    // While stopped the clock stands at the moment it stopped.
    const std::uint64_t now = stopped_ && stop_time_ != 0 ? stop_time_ : ticks_();
    const double frequency = static_cast<double>(frequency_);
    Reading reading;
    reading.absolute = static_cast<float>(static_cast<double>(now - base_) / frequency);
    reading.elapsed = static_cast<float>(static_cast<double>(now - last_) / frequency);
    last_ = now;
    return reading;
}

}  // namespace shell
