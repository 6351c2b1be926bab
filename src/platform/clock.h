// platform/clock.h: the high-resolution counter, the millisecond clock and the idle sleep.
//
// Depends on the C++ and POSIX clocks only. The counter is monotonic (never jumps with the
// wall clock). The sleep returns early when a signal arrives, so a termination request is
// seen within one loop pass.
//
// Threading: any thread.
#pragma once

#include <cstdint>

namespace platform {

// Monotonic counter ticks and their frequency (ticks per second).
[[nodiscard]] std::uint64_t counter_ticks();
[[nodiscard]] std::uint64_t counter_frequency();
// Monotonic milliseconds since an arbitrary start; wraps after 49 days like the system tick.
[[nodiscard]] std::uint32_t milliseconds();
// Sleeps about `ms` milliseconds; a signal ends the sleep early.
void sleep_milliseconds(std::uint32_t ms);

}  // namespace platform
