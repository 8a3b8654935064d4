/*
 * Undoes the backslash escapes of a text value, leaving the stored value as it is.
 */
#include "LauncherCore/CalendarLinks/ICSProperty.h"

namespace vantory {

QString ICSProperty::textValue() const
{
    if (!value.contains(u'\\'))
        return value;
    QString out;
    out.reserve(value.size());
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        // A backslash at the very end escapes nothing and is kept.
        if (c != u'\\' || i + 1 == n) {
            out.append(c);
            continue;
        }
        const QChar next = value[++i];
        out.append(next == u'n' || next == u'N' ? QChar(u'\n') : next);
    }
    return out;
}

} // namespace vantory
