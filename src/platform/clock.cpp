#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace platform {

std::uint64_t counter_ticks()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::uint64_t counter_frequency() { return 1'000'000'000ull; }

std::uint32_t milliseconds() { return static_cast<std::uint32_t>(counter_ticks() / 1'000'000ull); }

void sleep_milliseconds(std::uint32_t ms)
{
    timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    // Not restarted on EINTR on purpose: a signal is a reason to look at the loop again.
    nanosleep(&delay, nullptr);
}

}  // namespace platform
