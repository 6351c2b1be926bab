#include "platform/free_memory.h"

#include <atomic>
#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {
// What keep_freed_memory() set, to be put back after return_free_memory() lowers it a moment.
std::atomic<int> kept_bytes{0};
// One giving back at a time. Each screen's worker gives back, and two at once race on the
// threshold one lowers while the other puts it back; and under a sanitizer, whose allocator
// serves every allocation, the trim here is the C library's first use of its own heaps, which
// it sets up without a lock (two first trims at once crashed).
std::mutex giving_back;
}  // namespace

void keep_freed_memory([[maybe_unused]] std::size_t bytes, [[maybe_unused]] std::size_t own_mapping_from) noexcept
{
#if defined(__GLIBC__)
    const int kept = static_cast<int>(bytes);
    kept_bytes.store(kept);
    (void)mallopt(M_TRIM_THRESHOLD, kept);
    // Setting the trim threshold freezes the size from which blocks get their own mapping at
    // whatever it had drifted to: the C library raises it to the largest such block freed so
    // far. A document file read and freed before the first device (10 MB for 50 slides) left
    // it there, every decoded picture then came from the heap instead, and loading such a
    // document grew the heap to 450 MB whose free stretches later pictures were cut from.
    (void)mallopt(M_MMAP_THRESHOLD, static_cast<int>(own_mapping_from));
#endif
}

void return_free_memory() noexcept
{
#if defined(__GLIBC__)
    const std::scoped_lock lock(giving_back);
    (void)malloc_trim(0);
    // malloc_trim leaves the top of a thread's own heap (all but the main one), and with a
    // raised threshold nothing else gives it back: a picture decoded on a worker and freed
    // after its upload stays there in full. Such a heap gives back its top when a chunk of 64
    // KiB or more is freed into it and the top is past the threshold, so for that one free the
    // threshold is the default.
    const int kept = kept_bytes.load();
    if (kept == 0) return;
    constexpr int default_threshold = 128 * 1024;
    (void)mallopt(M_TRIM_THRESHOLD, default_threshold);
    // Under the threshold for mmap, so from this thread's heap; volatile, so that the compiler
    // keeps the pair.
    void* volatile chunk = std::malloc(96 * 1024);
    std::free(chunk);
    (void)mallopt(M_TRIM_THRESHOLD, kept);
#endif
}

}  // namespace platform
