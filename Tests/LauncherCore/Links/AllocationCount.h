#pragma once

#include <QtGlobal>

namespace vantory::test {

// Counts the heap allocations (malloc, calloc, realloc, and operator new through them) that the
// calling thread makes while the object lives: a measure of work that a test can bound whatever
// the machine's speed or load. This executable's malloc counts them for glibc's.
class AllocationCount {
public:
    AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // False where allocations are not counted: another C library, or a sanitizer's allocator.
    static bool available();

    qint64 count() const;

private:
    qint64 start_;
};

} // namespace vantory::test
