// tests/support/allocation_counter.h: counts the engine's heap allocations while a test runs
// the per-frame path.
//
// Linking allocation_counter.cpp replaces the global operator new and delete of the whole
// binary (every form takes its memory from malloc), so a test that counts is a binary of its
// own that links the object library vistaloom_allocation_counter. The software
// GL driver's own allocations (it compiles shader variants with LLVM whenever it meets a new
// raster case) are not the engine's and are not counted.
// Depends on nothing. One counting scope at a time, on the test's thread.
#pragma once

#include <cstddef>

namespace test_support {

// Counts from construction until stop() or destruction.
class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // Stops counting; the allocations made since construction.
    std::size_t stop();
};

}  // namespace test_support
