#pragma once

#include <QString>
#include <QStringView>

#include <compare>

namespace vantory::CodePointOrder {

// Compares two texts by the Unicode scalar values of their NFC forms, so that canonically
// equivalent texts are equal and the order does not depend on UTF-16 surrogate placement.
std::strong_ordering compare(QStringView a, QStringView b);
inline bool less(QStringView a, QStringView b)
{
    return compare(a, b) < 0;
}

} // namespace vantory::CodePointOrder
