#include "LauncherCore/CalendarLinks/Reading/ICSLineCache.h"

#include <QHashFunctions>

namespace vantory {

namespace {

// The high and low halves of the full product, mixed: every input bit reaches every output bit.
std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

std::uint64_t load(const char* at, size_t bytes)
{
    std::uint64_t word = 0;
    if (bytes > 0)
        std::memcpy(&word, at, bytes);
    return word;
}

constexpr std::uint64_t k0 = 0xa0761d6478bd642fULL;
constexpr std::uint64_t k1 = 0xe7037ed1a0b428dbULL;
constexpr std::uint64_t k2 = 0x8ebc6af09c88c6e3ULL;

} // namespace

std::uint64_t ICSLineCache::seed()
{
    return std::uint64_t(QHashSeed::globalSeed());
}

std::uint32_t ICSLineCache::hash(QByteArrayView key, std::uint64_t seed)
{
    const char* data = key.data();
    size_t n = size_t(key.size());
    std::uint64_t h = seed ^ k2 ^ n;
    // Sixteen bytes per multiplication; keys are names, short values and parameter lists.
    for (; n > 16; n -= 16, data += 16)
        h = mix(load(data, 8) ^ k0 ^ h, load(data + 8, 8) ^ k1);
    const size_t low = n < 8 ? n : 8;
    h = mix(load(data, low) ^ k0 ^ h, load(data + low, n - low) ^ k1);
    h = mix(h ^ k2, k0 ^ std::uint64_t(key.size()));
    return std::uint32_t(h ^ (h >> 32));
}

} // namespace vantory
