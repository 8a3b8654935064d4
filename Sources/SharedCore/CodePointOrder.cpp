#include "SharedCore/CodePointOrder.h"

#include <QList>

#include <algorithm>

namespace vantory::CodePointOrder {

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

std::strong_ordering compare(QStringView a, QStringView b)
{
    // ASCII texts are already in NFC and one unit is one scalar: the common case needs no copy.
    if (isAscii(a) && isAscii(b)) {
        const int r = a.compare(b, Qt::CaseSensitive);
        return r < 0 ? std::strong_ordering::less : r > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
    }
    const QList<uint> left = a.toString().normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> right = b.toString().normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare_three_way(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace vantory::CodePointOrder
