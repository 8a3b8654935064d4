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
