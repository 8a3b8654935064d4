#include "SharedCore/Graphemes.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vantory::Graphemes {

qsizetype count(QStringView text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

QString prefix(QStringView text, qsizetype n)
{
    if (n <= 0 || text.isEmpty())
        return {};
    if (text.size() <= n) // a cluster takes at least one unit
        return text.toString();
    // Qt analyses the whole text it is given, so give it a growing start of the text rather than
    // all of a long one. A boundary depends only on the text before it and the character after
    // it: one with that character inside the window is a boundary of the whole text too.
    for (qsizetype window = n + 64;; window = window > text.size() / 4 ? text.size() : window * 4) {
        const qsizetype size = std::min(window, text.size());
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), size);
        qsizetype taken = 0;
        qsizetype end = 0;
        while (taken < n) {
            const qsizetype next = finder.toNextBoundary();
            if (next == -1)
                break;
            end = next;
            ++taken;
        }
        if (size == text.size() || (taken == n && end + 2 <= size))
            return text.first(end).toString();
    }
}

namespace {

// The end of the longest prefix of whole code points within the cap; a lone surrogate counts
// three bytes.
qsizetype scalarCutWithinUtf8(QStringView text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype cut = 0;
    while (cut < text.size()) {
        const char16_t c = text[cut].unicode();
        qsizetype width = 1;
        qsizetype size = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (QChar::isHighSurrogate(c) && cut + 1 < text.size() && text[cut + 1].isLowSurrogate()) {
            width = 2;
            size = 4;
        }
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        cut += width;
    }
    return cut;
}

} // namespace

QString prefixWithinUtf8(QStringView text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return {};
    if (text.size() <= maxBytes / 3) // no UTF-16 unit takes more than three bytes
        return text.toString();
    qsizetype cut = scalarCutWithinUtf8(text, maxBytes);
    if (cut == text.size())
        return text.toString();
    // A boundary depends on the text before it and the one character after it, so the finder
    // needs only that much of a long text.
    const qsizetype window = std::min(text.size(), cut + 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), window);
    finder.setPosition(cut);
    if (!finder.isAtBoundary())
        cut = std::max<qsizetype>(finder.toPreviousBoundary(), 0);
    return text.first(cut).toString();
}

QString scalarPrefixWithinUtf8(QStringView text, qsizetype maxBytes)
{
    return text.first(scalarCutWithinUtf8(text, maxBytes)).toString();
}

Range clusterAt(QStringView text, qsizetype index)
{
    if (index < 0 || index >= text.size())
        return {index, index};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    finder.setPosition(index);
    qsizetype start = index;
    if (!finder.isAtBoundary())
        start = finder.toPreviousBoundary();
    finder.setPosition(index);
    qsizetype end = finder.toNextBoundary();
    if (end == -1)
        end = text.size();
    return {start, end};
}

} // namespace vantory::Graphemes
