#include "SharedCore/Graphemes.h"

#include <QTextBoundaryFinder>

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
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype taken = 0;
    qsizetype end = 0;
    while (taken < n) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
        ++taken;
    }
    return text.first(end).toString();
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
