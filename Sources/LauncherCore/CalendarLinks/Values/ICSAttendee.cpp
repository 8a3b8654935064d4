#include "LauncherCore/CalendarLinks/Values/ICSAttendee.h"

#include "SharedCore/Graphemes.h"
#include "SharedCore/Url.h"
#include "SharedCore/WhiteSpace.h"

#include <QChar>
#include <QList>

#include <iterator>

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
    // Checked whole, without stopping early: nearly every text is upper-case already.
    bool lower = false;
    for (const QChar c : text)
        lower |= c.unicode() >= 0x80 || char16_t(c.unicode() - u'a') <= u'z' - u'a';
    return lower ? text.toUpper() : text;
}

// Whether `text` begins with "mailto:" in any case: compared as ASCII, unless a character there
// is not, which takes Qt's full case folding.
bool startsWithMailto(QStringView text)
{
    static constexpr char16_t prefix[] = u"mailto:";
    constexpr qsizetype length = std::size(prefix) - 1;
    if (text.size() < length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        char16_t c = text[i].unicode();
        if (c >= 0x80)
            return text.startsWith(QStringView(prefix, length), Qt::CaseInsensitive);
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

constexpr QStringView cnKey = u"CN";
constexpr QStringView partstatKey = u"PARTSTAT";
constexpr QStringView roleKey = u"ROLE";

} // namespace

ICSAttendee ICSAttendee::from(const ICSProperty& property)
{
    ICSAttendee attendee;
    QStringView written = WhiteSpace::trimmedWhitespaceView(property.value);
    QString address;
    if (startsWithMailto(written)) {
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
        if (it.key() == cnKey) {
            if (QString name = capped(*it, maxNameBytes); !name.isEmpty())
                attendee.name = std::move(name);
        } else if (it.key() == partstatKey) {
            attendee.partstat = upperCased(capped(*it, maxParameterBytes));
        } else if (it.key() == roleKey) {
            attendee.role = upperCased(capped(*it, maxParameterBytes));
        }
    }
    return attendee;
}

} // namespace vantory
