#include "LauncherCore/CalendarLinks/Values/ICSAttendee.h"

#include "SharedCore/Graphemes.h"
#include "SharedCore/Url.h"
#include "SharedCore/WhiteSpace.h"

#include <QChar>
#include <QList>

namespace vantory {

namespace {

// Control and format characters (a decoded line feed, or a bidirectional override that would
// disguise the address) keep the value undecoded.
bool holdsControlCharacter(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

// Graphemes::prefixWithinUtf8, sharing a text short enough that no UTF-16 unit count can exceed
// the cap: nearly every text of an attendee is.
QString capped(const QString& text, qsizetype maxBytes)
{
    if (text.size() <= maxBytes / 3)
        return text;
    return Graphemes::prefixWithinUtf8(text, maxBytes);
}


// The text upper-cased; one that already is comes back shared. Only ASCII is checked here; any
// other text goes through QString::toUpper.
QString upperCased(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || (c >= u'a' && c <= u'z'))
            return text.toUpper();
    }
    return text;
}

} // namespace

ICSAttendee ICSAttendee::from(const ICSProperty& property)
{
    ICSAttendee attendee;
    QStringView written = WhiteSpace::trimmedWhitespaceView(property.value);
    QString address;
    if (written.startsWith(u"mailto:", Qt::CaseInsensitive)) {
        written = written.sliced(7);
        // Without a "%" there is nothing to decode, and the text stays as written either way.
        std::optional<QString> decoded;
        if (written.contains(u'%'))
            decoded = Url::percentDecode(written);
        address = decoded && !holdsControlCharacter(*decoded) ? *decoded : written.toString();
    } else {
        address = written.size() == property.value.size() ? property.value : written.toString();
    }
    address = capped(address, maxEmailBytes);
    if (!address.isEmpty())
        attendee.email = address;

    // One pass over the few parameters finds the three read here.
    for (auto it = property.parameters.cbegin(); it != property.parameters.cend(); ++it) {
        if (it.key() == u"CN") {
            if (QString name = capped(*it, maxNameBytes); !name.isEmpty())
                attendee.name = std::move(name);
        } else if (it.key() == u"PARTSTAT") {
            attendee.partstat = upperCased(capped(*it, maxParameterBytes));
        } else if (it.key() == u"ROLE") {
            attendee.role = upperCased(capped(*it, maxParameterBytes));
        }
    }
    return attendee;
}

} // namespace vantory
