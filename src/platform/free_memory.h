// platform/free_memory.h: how much freed memory the heap keeps, and giving the rest back.
//
// The C library keeps memory that was freed for its next allocations. At the top of a heap it
// gives it back by itself past a threshold (128 KiB by default); pages in the middle of a heap
// go back only when asked: after a slide's pictures are let go, most of what they took is such
// pages, and the resident set would stay at its highest point without asking.
// Depends on the C library; nothing where it offers no way to do these.
// Threading: any thread; return_free_memory() calls run one at a time.
#pragma once

#include <cstddef>

namespace platform {

// Lets every heap keep up to `bytes` freed at its top instead of giving them back at once, and
// gives every block of `own_mapping_from` bytes or more a mapping of its own, which goes back
// to the system whole when it is freed. Set once, before the threads that allocate start.
void keep_freed_memory(std::size_t bytes, std::size_t own_mapping_from) noexcept;

// Gives back the free pages of every heap, and the free top of the calling thread's own heap,
// which the C library gives back only past the threshold above. Costs a walk over the heaps
// (milliseconds for a few hundred megabytes), so it belongs off the frame thread.
void return_free_memory() noexcept;

}  // namespace platform
