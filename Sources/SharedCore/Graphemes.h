#pragma once

#include <QString>
#include <QStringView>

namespace vantory::Graphemes {

// User-perceived characters (extended grapheme clusters): "👍🏽" and "\r\n" each count as one.
qsizetype count(QStringView text);

// The first `n` grapheme clusters of `text` (the whole text when it has fewer).
QString prefix(QStringView text, qsizetype n);

// The longest prefix of whole grapheme clusters whose UTF-8 form is at most `maxBytes` bytes
// (the whole text when it fits), so a byte cap never splits a character.
QString prefixWithinUtf8(QStringView text, qsizetype maxBytes);

// The longest prefix of whole code points (a surrogate pair stays together) whose UTF-8 form is at
// most `maxBytes` bytes. It may split a character: for a cap that must cut even inside one.
QString scalarPrefixWithinUtf8(QStringView text, qsizetype maxBytes);

// The UTF-16 range [start, end) of the grapheme cluster that contains unit `index`.
struct Range {
    qsizetype start = 0;
    qsizetype end = 0;
};
Range clusterAt(QStringView text, qsizetype index);

} // namespace vantory::Graphemes
