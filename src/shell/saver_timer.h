// shell/saver_timer.h: the loop's clock: absolute and elapsed float seconds.
//
// Depends on platform/clock (or a tick source a test passes). The timer starts stopped;
// starting it moves the base forward by the stopped interval, so the absolute time is 0 at the
// first start. Nothing is clamped: a long pause gives one long elapsed step.
//
// Threading: one owner.
#pragma once

#include <cstdint>

namespace shell {

class SaverTimer {
public:
    using TickSource = std::uint64_t (*)();

    // Defaults to the platform's monotonic counter.
    SaverTimer();
    SaverTimer(TickSource ticks, std::uint64_t frequency);

    void start();
    void stop();

    struct Reading {
        float absolute = 0.0f;  // seconds since the first start, stopped intervals excluded
        float elapsed = 0.0f;   // seconds since the previous reading (or the start)
    };
    // Reads the clock; the reading becomes the "previous reading" of the next call.
    Reading read();

private:
    TickSource ticks_;
    std::uint64_t frequency_;
    bool stopped_ = true;
    std::uint64_t base_ = 0;
    std::uint64_t stop_time_ = 0;
    std::uint64_t last_ = 0;
};

}  // namespace shell
