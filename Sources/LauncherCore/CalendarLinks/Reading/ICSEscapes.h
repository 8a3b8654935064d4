#pragma once

#include <QString>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantory::ICSEscapes {

// Reads `value` left to right; each `escape` character and the one after it are replaced by
// what `translate(next, out)` writes at `out` (one or two characters), which answers where its
// writing ended. A text without the escape character comes back shared, and an escape character
// at the very end stays.
template <typename Translate> QString decode(const QString& value, char16_t escape, Translate&& translate)
{
    const qsizetype first = value.indexOf(QChar(escape));
    if (first < 0)
        return value;
    const qsizetype n = value.size();
    // A pair becomes at most two characters, so the text never grows, and the writing never
    // overtakes the reading.
    QString out(n, Qt::Uninitialized);
    const char16_t* in = reinterpret_cast<const char16_t*>(value.constData());
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    std::memcpy(begin, in, size_t(first) * sizeof(char16_t));
    char16_t* target = begin + first;
    qsizetype i = first;
    while (i < n) {
        if (in[i] == escape) {
            if (i + 1 == n) {
                *target++ = escape;
                break;
            }
            target = translate(in[i + 1], target);
            i += 2;
            continue;
        }
#if defined(__SSE2__)
        // The run up to the next escape is copied eight characters at a time: each block is
        // stored whole, then the writing moves on only past the characters before an escape.
        const __m128i wanted = _mm_set1_epi16(short(escape));
        for (; i + 8 <= n; i += 8, target += 8) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target), block);
            const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(block, wanted)));
            if (hits != 0) {
                const int before = std::countr_zero(hits) / 2;
                i += before;
                target += before;
                break;
            }
        }
        if (i < n && in[i] == escape)
            continue;
#endif
        while (i < n && in[i] != escape)
            *target++ = in[i++];
    }
    out.truncate(target - begin);
    return out;
}

} // namespace vantory::ICSEscapes
