#pragma once

#include <QtGlobal>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantory::ICSByteSearch {

// Index of the first byte at or after `from` that is one of `Wanted`, or `n`. Runs sixteen bytes
// at a time over the long stretches of text between the few bytes the reader looks for.
template <char... Wanted> qsizetype findFirstOf(const char* data, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Wanted)))), ...);
        if (const unsigned mask = unsigned(_mm_movemask_epi8(hits)); mask != 0)
            return i + std::countr_zero(mask);
    }
#endif
    for (; i < n; ++i) {
        if (((data[i] == Wanted) || ...))
            return i;
    }
    return n;
}

} // namespace vantory::ICSByteSearch
