#pragma once

#include <QHashFunctions>

#include <optional>

namespace vantory {

// One BYDAY entry: a weekday (1 Sunday to 7 Saturday), optionally the n-th of its period
// (negative counts from the end; never 0, at most 53 either way).
struct ICSWeekdayNum {
    std::optional<int> ordinal;
    int weekday = 2;

    friend bool operator==(const ICSWeekdayNum&, const ICSWeekdayNum&) = default;
};

inline size_t qHash(const ICSWeekdayNum& entry, size_t seed = 0) noexcept
{
    return qHashMulti(seed, entry.ordinal.has_value(), entry.ordinal.value_or(0), entry.weekday);
}

} // namespace vantory
