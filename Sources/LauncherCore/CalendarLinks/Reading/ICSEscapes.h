#pragma once

#include <QString>

namespace vantory::ICSEscapes {

// Reads `value` left to right; each `escape` character and the one after it are replaced by
// what `translate(next, out)` appends. A text without the escape character comes back shared,
// and an escape character at the very end stays.
template <typename Translate> QString decode(const QString& value, QChar escape, Translate&& translate)
{
    if (!value.contains(escape))
        return value;
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        if (c != escape || i + 1 == n)
            out.append(c);
        else
            translate(value[++i], out);
    }
    return out;
}

} // namespace vantory::ICSEscapes
