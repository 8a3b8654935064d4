/*
 * Builds a participant from raw invite data and derives texts and a hash from it. The constructor
 * passes name and e-mail through nilIfBlank, so the methods here can test for presence alone and
 * need no check for empty text. displayName and id read the same two fields in opposite order, and
 * id ends in the role's raw text.
 */
#include "LauncherCore/Meetings/MeetingParticipant.h"

#include "SharedCore/WhiteSpace.h"

namespace vantory {

MeetingParticipant::MeetingParticipant(std::optional<QString> name, std::optional<QString> email, Role role,
                                       Status status, bool isCurrentUser)
    : name_(nilIfBlank(name)),
      email_(nilIfBlank(email)),
      role_(role),
      status_(status),
      isCurrentUser_(isCurrentUser)
{
}

QString MeetingParticipant::displayName() const
{
    if (name_)
        return *name_;
    if (email_)
        return *email_;
    return QStringLiteral("Participant");
}

// The e-mail comes first, so two people with the same name stay apart when their addresses differ.
// Two participants with neither field and the same role share one id, such as "attendee".
QString MeetingParticipant::id() const
{
    if (email_)
        return *email_;
    if (name_)
        return *name_;
    return rawValue(role_);
}

// The switch has no default, so a compiler can warn about a case left out. A new role needs its
// text here and its entry in EnumCases.
QString rawValue(MeetingParticipant::Role role)
{
    using R = MeetingParticipant::Role;
    switch (role) {
    case R::organizer:
        return QStringLiteral("organizer");
    case R::attendee:
        return QStringLiteral("attendee");
    case R::speaker:
        return QStringLiteral("speaker");
    case R::optional:
        return QStringLiteral("optional");
    case R::unknown:
        return QStringLiteral("unknown");
    }
    Q_UNREACHABLE();
    return {};
}

QString rawValue(MeetingParticipant::Status status)
{
    using S = MeetingParticipant::Status;
    switch (status) {
    case S::accepted:
        return QStringLiteral("accepted");
    case S::tentative:
        return QStringLiteral("tentative");
    case S::declined:
        return QStringLiteral("declined");
    case S::pending:
        return QStringLiteral("pending");
    case S::delegated:
        return QStringLiteral("delegated");
    case S::unknown:
        return QStringLiteral("unknown");
    }
    Q_UNREACHABLE();
    return {};
}

// Feeds in all five fields that the defaulted operator== compares, so equal participants hash
// alike. A field added to the class belongs here too.
size_t qHash(const MeetingParticipant& p, size_t seed) noexcept
{
    return qHashMulti(seed, p.name().has_value(), p.name().value_or(QString()), p.email().has_value(),
                      p.email().value_or(QString()), static_cast<int>(p.role()), static_cast<int>(p.status()),
                      p.isCurrentUser());
}

} // namespace vantory
