#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vantory {

// Enumerations that persist as text specialise EnumCases<E> with `values` (every case, in the
// order the user sees them) and provide `QString rawValue(E)` found by argument lookup. Reading a
// raw text is then the same exact, case-sensitive comparison everywhere.
template <typename E> struct EnumCases;

template <typename E> constexpr const auto& allCases()
{
    return EnumCases<E>::values;
}

template <typename E> std::optional<E> fromRawValue(QStringView text)
{
    for (E value : EnumCases<E>::values) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}

} // namespace vantory
