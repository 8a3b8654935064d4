/*
 * Brings e-mail addresses into one comparable form and picks a calendar owner's address with it.
 * ownerAddress runs both candidates through normalized, but only the calendar name must also pass
 * isEmailLike, since a calendar can be called anything.
 */
#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"

#include "SharedCore/WhiteSpace.h"

#include <QList>

namespace vantory::ICSEmailAddress {

std::optional<QString> normalized(const std::optional<QString>& address)
{
    if (!address)
        return std::nullopt;
    QString text = WhiteSpace::trimmedWhitespaceAndNewlines(*address).toLower();
    if (text.startsWith(u"mailto:"))
        text.remove(0, 7);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

bool isEmailLike(QStringView text)
{
    // indexOf gives -1 without an "@" and 0 when nothing stands before it; both are refused here,
    // and so is a second "@".
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    if (!text.sliced(at + 1).contains(u'.'))
        return false;
    for (const char32_t c : text.toUcs4()) {
        if (WhiteSpace::isWhitespaceOrNewline(c))
            return false;
    }
    return true;
}

std::optional<QString> ownerAddress(const std::optional<QString>& ownerEmail,
                                    const std::optional<QString>& calendarNameGuess)
{
    if (std::optional<QString> address = normalized(ownerEmail))
        return address;
    std::optional<QString> name = normalized(calendarNameGuess);
    if (name && isEmailLike(*name))
        return name;
    return std::nullopt;
}

} // namespace vantory::ICSEmailAddress
