// Giving freed memory back from several threads at once, as each screen's picture worker does.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/free_memory.h"

namespace {

TEST(FreeMemory, ThreadsGivingBackAtOnceDoNotRace)
{
    // The first giving back of the process, started on every thread at the same moment: the
    // C library sets its heaps up at their first use without a lock.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int k = 0; k < 20; ++k) platform::return_free_memory();
        });
    }
    go.store(true);
    for (std::thread& t : threads) t.join();
}

}  // namespace
