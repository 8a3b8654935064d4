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

std::optional<QString> cappedParameter(const ICSProperty& property, const QString& key, qsizetype maxBytes)
{
    const auto found = property.parameters.constFind(key);
    if (found == property.parameters.constEnd())
        return std::nullopt;
    return Graphemes::prefixWithinUtf8(*found, maxBytes);
}

} // namespace

ICSAttendee ICSAttendee::from(const ICSProperty& property)
{
    ICSAttendee attendee;
    QString address = WhiteSpace::trimmedWhitespace(property.value);
    if (address.startsWith(u"mailto:", Qt::CaseInsensitive)) {
        address.remove(0, 7);
        if (const std::optional<QString> decoded = Url::percentDecode(address);
            decoded && !holdsControlCharacter(*decoded))
            address = *decoded;
    }
    address = Graphemes::prefixWithinUtf8(address, maxEmailBytes);
    if (!address.isEmpty())
        attendee.email = address;

    if (std::optional<QString> name = cappedParameter(property, QStringLiteral("CN"), maxNameBytes);
        name && !name->isEmpty())
        attendee.name = name;
    if (const std::optional<QString> partstat =
            cappedParameter(property, QStringLiteral("PARTSTAT"), maxParameterBytes))
        attendee.partstat = partstat->toUpper();
    if (const std::optional<QString> role = cappedParameter(property, QStringLiteral("ROLE"), maxParameterBytes))
        attendee.role = role->toUpper();
    return attendee;
}

} // namespace vantory
