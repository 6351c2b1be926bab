// Replaces the global operator new and delete of the binary that links it, so that a test can
// count the allocations of a stretch of code. See allocation_counter.h.
#include "support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>

#include <dlfcn.h>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

// The software GL driver compiles shader variants with LLVM whenever it meets a new raster
// case, which can be any frame; its allocations are not the engine's and are not counted.
bool from_driver(const void* caller)
{
    Dl_info info{};
    if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr) return false;
    const std::string_view file = info.dli_fname;
    return file.find("LLVM") != std::string_view::npos || file.find("_dri") != std::string_view::npos ||
           file.find("gallium") != std::string_view::npos;
}

void note(const void* caller)
{
    if (counting.load(std::memory_order_relaxed) && !from_driver(caller)) allocations.fetch_add(1);
}

void* checked(void* p)
{
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* aligned(std::size_t size, std::align_val_t align)
{
    const auto a = static_cast<std::size_t>(align);
    return std::aligned_alloc(a, (size + a - 1) / a * a);
}

}  // namespace

// Each form notes its own caller, so none forwards to another.
void* operator new(std::size_t size)
{
    note(__builtin_return_address(0));
    return checked(std::malloc(size == 0 ? 1 : size));
}
void* operator new[](std::size_t size)
{
    note(__builtin_return_address(0));
    return checked(std::malloc(size == 0 ? 1 : size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    note(__builtin_return_address(0));
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    note(__builtin_return_address(0));
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    note(__builtin_return_address(0));
    return checked(aligned(size, align));
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    note(__builtin_return_address(0));
    return checked(aligned(size, align));
}
// Every form above takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace test_support {

AllocationCount::AllocationCount()
{
    allocations = 0;
    counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

std::size_t AllocationCount::stop()
{
    counting = false;
    return allocations.load();
}

}  // namespace test_support
