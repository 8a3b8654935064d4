#pragma once

#include "LauncherCore/Calendars/CalendarEventOpening.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vantory {

// Shows a system-calendar event in GNOME Calendar, which reads the same calendar store and opens
// an event given as "<calendar uid>:<event uid>". Without GNOME Calendar nothing is offered.
// Recurring events are named by their series: the occurrence's own reference depends on how the
// store writes its recurrence id, so GNOME Calendar may show the series' calendar instead.
class GnomeCalendarEventOpener final : public CalendarEventOpening {
public:
    // Starts `program` with `arguments`, each handed over as it is (no shell); true when started.
    using Launch = std::function<bool(const QString& program, const QStringList& arguments)>;

    // `executable` is GNOME Calendar's program; none: it is not installed.
    explicit GnomeCalendarEventOpener(std::optional<QString> executable = findExecutable(), Launch launch = {});

    // "gnome-calendar" on the search path.
    static std::optional<QString> findExecutable();
    // The event's reference for GNOME Calendar; nothing for a calendar-link meeting or an
    // identifier that is not a system-calendar one.
    static std::optional<QString> eventReference(const Meeting& meeting);

    bool canOpen(const Meeting& meeting) const override;
    void open(const Meeting& meeting) override;

private:
    std::optional<QString> executable_;
    Launch launch_;
};

} // namespace vantory
