// platform/free_memory.h: gives the heap's free pages back to the system.
//
// The C library keeps memory that was freed for its next allocations, and pages in the middle
// of its heap can only go back when asked: after a slide's pictures are let go, most of what
// they took is such pages, and the resident set would stay at its highest point without this.
// Costs a walk over the heap (milliseconds for a few hundred megabytes), so it belongs off the
// frame thread. Nothing where the C library offers no way to do it.
// Depends on the C library. Threading: any thread (the allocator locks its arenas meanwhile).
#pragma once

namespace platform {

void return_free_memory() noexcept;

}  // namespace platform
