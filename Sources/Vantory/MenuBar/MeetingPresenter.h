#pragma once

#include "LauncherCore/Calendars/CalendarEventOpening.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/MeetingDetailPresentation.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/Instant.h"
#include "Vantory/Shell/VantoryPanel.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace vantory {

// Shows a meeting's detail in one floating panel beside the status item, reused for every meeting
// until it is closed. The panel opens without taking the focus, takes the keyboard on a click in
// it, and stays on screen when the application goes inactive; it goes with its close button, with
// hiding the meeting it shows, or with the process. GUI thread only.
class MeetingPresenter : public QObject {
    Q_OBJECT

public:
    static constexpr int panelWidth = 380;
    static constexpr int panelHeight = 520;

    struct Actions {
        std::function<void(const Meeting&)> onJoin;
        std::function<void(const Meeting&)> onDismissMeeting;
        // After a join from the detail: the popover closes, the detail stays.
        std::function<void()> onCommit;
    };
    using Clock = std::function<Instant()>;

    // `statusAnchor` is asked at each opening. `calendarOpener` (none: no Calendar button) and the
    // settings store must outlive the presenter.
    MeetingPresenter(SettingsStore& settingsStore, VantoryPanel::StatusAnchor statusAnchor, Actions actions,
                     CalendarEventOpening* calendarOpener = nullptr, Clock clock = &Instant::now,
                     QObject* parent = nullptr);
    ~MeetingPresenter() override;

    // Shows `meeting` in the panel (made at the first opening and after a close), anchored beside
    // the status item, without activating the application.
    void openDetail(const Meeting& meeting);
    void closeDetail();

    const MeetingDetailPresentation& presentation() const { return presentation_; }
    VantoryPanel* detailPanel() const { return detailPanel_; }

private:
    QWidget* makeDetailView(const Meeting& meeting);

    SettingsStore& settingsStore_;
    VantoryPanel::StatusAnchor statusAnchor_;
    Actions actions_;
    CalendarEventOpening* calendarOpener_;
    Clock clock_;
    QPointer<VantoryPanel> detailPanel_;
    MeetingDetailPresentation presentation_;
};

} // namespace vantory
