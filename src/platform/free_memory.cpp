#include "platform/free_memory.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void return_free_memory() noexcept
{
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

}  // namespace platform
