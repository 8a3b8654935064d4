#pragma once

#include <QByteArray>

namespace vantory::bench {

// Writes one content line folded at 75 octets, as servers do.
inline void appendFolded(QByteArray& out, const QByteArray& line)
{
    qsizetype at = 0;
    qsizetype width = 75;
    while (line.size() - at > width) {
        out.append(line.constData() + at, width).append("\r\n ");
        at += width;
        width = 74;
    }
    out.append(line.constData() + at, line.size() - at).append("\r\n");
}

} // namespace vantory::bench
