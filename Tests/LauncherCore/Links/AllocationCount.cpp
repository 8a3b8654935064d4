#include "LauncherCore/Links/AllocationCount.h"

#include <cstddef>
#include <cstdlib>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VANTORY_COUNTS_ALLOCATIONS 1
#else
#define VANTORY_COUNTS_ALLOCATIONS 0
#endif

namespace {

// Constant-initialised: reading it from inside malloc never allocates.
thread_local qint64 allocations = 0;

} // namespace

#if VANTORY_COUNTS_ALLOCATIONS
// The executable's own malloc comes before glibc's for every library of the process; each counts
// and hands on to glibc's allocator, which frees them as usual.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);

void* malloc(std::size_t size) noexcept
{
    ++allocations;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) noexcept
{
    ++allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size) noexcept
{
    ++allocations;
    return __libc_realloc(pointer, size);
}
}
#endif

namespace vantory::test {

AllocationCount::AllocationCount() : start_(allocations)
{
}

bool AllocationCount::available()
{
    return VANTORY_COUNTS_ALLOCATIONS;
}

qint64 AllocationCount::count() const
{
    return allocations - start_;
}

} // namespace vantory::test
