#include "platform/thread_priority.h"

#if defined(__linux__)
#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <unistd.h>
#endif

namespace platform {

void lower_this_thread_priority() noexcept
{
#if defined(__linux__)
    // On Linux a nice value belongs to a thread, named by its thread id.
    const int thread = static_cast<int>(gettid());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno != 0) return;
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(thread), std::min(now + 10, 19));
#endif
}

}  // namespace platform
