#pragma once

#include <QString>

namespace vantory::ICSEscapes {

// Reads `value` left to right; each `escape` character and the one after it are replaced by
// what `translate(next, out)` appends. A text without the escape character comes back shared,
// and an escape character at the very end stays.
template <typename Translate> QString decode(const QString& value, QChar escape, Translate&& translate)
{
    qsizetype at = value.indexOf(escape);
    if (at < 0)
        return value;
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    qsizetype from = 0;
    // The text between escapes is copied in runs, not character by character.
    while (at >= 0 && at + 1 < n) {
        out.append(QStringView(value).sliced(from, at - from));
        translate(value[at + 1], out);
        from = at + 2;
        at = value.indexOf(escape, from);
    }
    out.append(QStringView(value).sliced(from));
    return out;
}

} // namespace vantory::ICSEscapes
