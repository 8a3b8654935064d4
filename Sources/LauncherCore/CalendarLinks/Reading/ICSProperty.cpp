#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"

#include "LauncherCore/CalendarLinks/Reading/ICSEscapes.h"

namespace vantory {

QString ICSProperty::textValue() const
{
    // RFC 5545: \n or \N is a line feed; a backslash before anything else stands for that character.
    return ICSEscapes::decode(
        value, u'\\', [](QChar next, QString& out) { out.append(next == u'n' || next == u'N' ? QChar(u'\n') : next); });
}

} // namespace vantory
