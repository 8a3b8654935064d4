#pragma once

#include <QString>

#include <ostream>

// Readable failure output for QString values (also inside std::optional and containers); found by
// argument lookup, so a test only needs to include this header.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
