#pragma once

#include "LauncherCore/Calendars/CalendarAccessController.h"
#include "LauncherCore/Calendars/CalendarEventOpening.h"
#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Panel/MeetingListViewModel.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/Instant.h"
#include "Vantory/MenuBar/MeetingListActions.h"

#include <QList>
#include <QStringView>

#include <functional>

class QWidget;

namespace vantory {

class MeetingListView;

// What a meeting list shows, as the application keeps it: the models it follows and the few
// things it asks of the application besides the actions of the controller. All of it outlives the
// lists made from it.
struct MeetingListModels {
    MeetingListViewModel* viewModel = nullptr;
    SettingsStore* settingsStore = nullptr;
    CalendarAccessController* calendarAccess = nullptr;
    // The platform-usage ranking of the new-meeting services for a custom address.
    std::function<QList<CreateMeetingService>(QStringView customURL)> rankedServices;
    // The process-wide dismissal of the calendar-access hint.
    std::function<bool()> isCalendarAccessHintDismissed;
    std::function<void()> dismissCalendarAccessHint;
    // Shows events in the calendar application; none: not offered.
    CalendarEventOpening* calendarOpener = nullptr;
    // The clock the list reads its minute from; none: the system's.
    std::function<Instant()> clock = {};
};

// A meeting list bound to `models`: it shows their current values and follows every change (and
// the desktop's light or dark appearance) while it lives; coming on screen it refreshes the
// meetings; "Allow Calendar Access" asks the access controller and then runs `actions.onRefresh`,
// whatever the answer. The caller owns the widget.
MeetingListView* makeMeetingListView(const MeetingListModels& models, const MeetingListActions& actions,
                                     bool isWindowed, QWidget* parent = nullptr);

} // namespace vantory
