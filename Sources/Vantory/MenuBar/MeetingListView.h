#pragma once

#include "LauncherCore/Calendars/CalendarAccess.h"
#include "LauncherCore/Calendars/CalendarAccessHint.h"
#include "LauncherCore/Calendars/CalendarEventOpening.h"
#include "LauncherCore/Launching/CreateMeetingService.h"
#include "LauncherCore/Panel/MeetingListEmptyState.h"
#include "LauncherCore/Panel/MeetingListLoadState.h"
#include "SettingsCore/Record/VantorySettings.h"
#include "SharedCore/Instant.h"
#include "Vantory/MenuBar/MeetingListActions.h"
#include "Vantory/MenuBar/MeetingRow.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantory {

class CalendarAccessHintRow;
class EmptyStateView;
class MeetingListFooter;
class MeetingListHeader;
class MeetingTimelineView;

// The meeting list panel: header, the calendar-access hint, the timeline (redrawn every minute
// while shown) and the footer. It owns no service: it shows the values it is given and reports
// every action through the closures of its creator. 380 by 520 in the popover; resizable from
// 380 by 460 in a window of its own.
class MeetingListView : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 380;
    static constexpr int popoverHeight = 520;
    static constexpr int tickMSecs = 60'000;

    // What the list needs besides the actions of the controller.
    struct Hooks {
        std::function<Instant()> clock = &Instant::now;
        // The list came on screen: refresh the meetings.
        std::function<void()> onShown;
        // Ask for calendar access, then refresh whatever the answer.
        std::function<void()> onRequestCalendarAccess;
        // Remember for the life of the process that the hint was closed.
        std::function<void()> onDismissCalendarAccessHint;
        // The new-meeting services by use, for the custom address given.
        std::function<QList<CreateMeetingService>(QStringView customURL)> rankedServices;
        // Shows events in the calendar application; none: no "Open in Calendar".
        CalendarEventOpening* calendarOpener = nullptr;
    };

    MeetingListView(const PanelStyle& style, MeetingListActions actions, Hooks hooks, bool isWindowed,
                    QWidget* parent = nullptr);
    ~MeetingListView() override;

    void setLoadState(const MeetingListLoadState& loadState);
    void setSettings(const VantorySettings& settings);
    void setCalendarAccess(CalendarAccess access);
    void setCalendarAccessHintDismissed(bool dismissed);
    void setStyle(const PanelStyle& style);
    // Reads the clock and redraws the time-dependent parts (the minute timer does this).
    void tick();

    bool isWindowed() const { return isWindowed_; }
    MeetingListEmptyState emptyState() const;
    std::optional<CalendarAccessHint> calendarAccessHint() const;
    // "Updated " and the time the calendars were last read; nothing before the first snapshot, nor
    // while no read has completed.
    static std::optional<QString> footerUpdatedText(const MeetingListLoadState& loadState, const QTimeZone& zone,
                                                    bool use24HourClock);

    MeetingListHeader* header() const { return header_; }
    CalendarAccessHintRow* hintRow() const { return hintRow_; }
    MeetingTimelineView* timeline() const { return timeline_; }
    EmptyStateView* emptyStateView() const { return emptyState_; }
    MeetingListFooter* footer() const { return footer_; }
    bool isTicking() const { return ticker_.isActive(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshTimeline();
    void refreshChrome();

    PanelStyle style_;
    MeetingListActions actions_;
    Hooks hooks_;
    bool isWindowed_;
    MeetingRowActions rowActions_;

    MeetingListLoadState loadState_;
    VantorySettings settings_;
    CalendarAccess access_ = CalendarAccess::notDetermined;
    bool hintDismissed_ = false;
    Instant now_;

    MeetingListHeader* header_ = nullptr;
    CalendarAccessHintRow* hintRow_ = nullptr;
    MeetingTimelineView* timeline_ = nullptr;
    EmptyStateView* emptyState_ = nullptr;
    MeetingListFooter* footer_ = nullptr;
    QTimer ticker_;
};

} // namespace vantory
