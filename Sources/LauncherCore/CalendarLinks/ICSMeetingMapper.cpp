/*
 * Turns raw feed text into comparable values with functions that keep no state: addresses into one
 * normal form, answers into a participant status.
 */
#include "LauncherCore/CalendarLinks/ICSMeetingMapper.h"

#include "SharedCore/WhiteSpace.h"

#include <QList>

namespace vantory::ICSMeetingMapper {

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
    const qsizetype at = text.indexOf(u'@');
    // Position 0 means nothing stands before the "@", and -1 means there is none; "a@@b.c" fails
    // on the second search.
    if (at <= 0 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    if (!text.sliced(at + 1).contains(u'.'))
        return false;
    // Tested by code point, so characters outside the basic plane are not split into surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (WhiteSpace::isWhitespaceOrNewline(c))
            return false;
    }
    return true;
}

MeetingParticipant::Status status(const std::optional<QString>& partstat)
{
    using Status = MeetingParticipant::Status;
    if (!partstat)
        return Status::unknown;
    const QString value = partstat->toUpper();
    if (value == u"ACCEPTED")
        return Status::accepted;
    if (value == u"TENTATIVE")
        return Status::tentative;
    if (value == u"DECLINED")
        return Status::declined;
    if (value == u"NEEDS-ACTION")
        return Status::pending;
    if (value == u"DELEGATED")
        return Status::delegated;
    return Status::unknown;
}

} // namespace vantory::ICSMeetingMapper
