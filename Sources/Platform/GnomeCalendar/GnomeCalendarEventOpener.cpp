/*
 * Opens a meeting's event by starting GNOME Calendar with a reference built from the meeting's id.
 * canOpen and open test the same two things, the program and the reference, so open does nothing
 * wherever canOpen is false.
 */
#include "Platform/GnomeCalendar/GnomeCalendarEventOpener.h"

#include "LauncherCore/Calendars/SystemCalendarEventID.h"
#include "LauncherCore/Meetings/MeetingOccurrenceID.h"

#include <QProcess>
#include <QStandardPaths>

namespace vantory {

GnomeCalendarEventOpener::GnomeCalendarEventOpener(std::optional<QString> executable, Launch launch)
    : executable_(std::move(executable)),
      launch_(std::move(launch))
{
    // An empty function would throw when called, so the default fills it in.
    if (!launch_)
        launch_ = [](const QString& program, const QStringList& arguments) {
            return QProcess::startDetached(program, arguments);
        };
}

std::optional<QString> GnomeCalendarEventOpener::findExecutable()
{
    const QString path = QStandardPaths::findExecutable(QStringLiteral("gnome-calendar"));
    return path.isEmpty() ? std::nullopt : std::optional(path);
}

std::optional<QString> GnomeCalendarEventOpener::eventReference(const Meeting& meeting)
{
    if (meeting.isFromCalendarLink())
        return std::nullopt;
    // Calendar "work" and uid "abc" become "work:abc". An empty half is refused, since the
    // reference needs both.
    const std::optional<SystemCalendarEventID::Parts> parts =
        SystemCalendarEventID::parse(MeetingOccurrenceID::eventIdentifier(meeting.id()));
    if (!parts || parts->calendarIdentifier.isEmpty() || parts->uid.isEmpty())
        return std::nullopt;
    return parts->calendarIdentifier + u':' + parts->uid;
}

bool GnomeCalendarEventOpener::canOpen(const Meeting& meeting) const
{
    // Parses the id on each call; nothing is cached.
    return executable_ && eventReference(meeting);
}

void GnomeCalendarEventOpener::open(const Meeting& meeting)
{
    const std::optional<QString> reference = eventReference(meeting);
    if (!executable_ || !reference)
        return;
    // One argument with the option's name in it: a reference that begins with "-" stays a value.
    launch_(*executable_, {QStringLiteral("--uuid=") + *reference});
}

} // namespace vantory
