#include "LauncherCore/CalendarLinks/Reading/ICSProperty.h"

#include "LauncherCore/CalendarLinks/Reading/ICSEscapes.h"

namespace vantory {

QString ICSProperty::textValue() const
{
    // RFC 5545: \n or \N is a line feed; a backslash before anything else stands for that character.
    return ICSEscapes::decode(value, u'\\', [](char16_t next, char16_t* out) {
        *out++ = next == u'n' || next == u'N' ? u'\n' : next;
        return out;
    });
}

} // namespace vantory
