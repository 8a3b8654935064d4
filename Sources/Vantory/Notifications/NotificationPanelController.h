#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/NotificationPanelKind.h"
#include "LauncherCore/Reminders/ReminderCardPresenting.h"
#include "SettingsCore/Record/VantorySettings.h"
#include "SharedCore/Instant.h"
#include "SharedCore/Uuid.h"
#include "Vantory/Notifications/ReminderStackState.h"
#include "Vantory/Notifications/ReminderStackView.h"
#include "Vantory/Notifications/ReminderViewContext.h"
#include "Vantory/Shared/ViewClock.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QPropertyAnimation;

namespace vantory {

class SettingsStore;

// Shows the reminder cards in one floating panel at the top right of the screen, which never takes
// the keyboard focus. Keeps the stack in order, replaces a meeting's card when it is presented
// again, removes cards when they time out or the user acts on them, folds a stack of several cards
// after the time the settings give, offers the one-time tip to turn folding on, sizes the panel
// (growing at once, shrinking a little later) and fades it in and out. Every user action on a card
// is reported through the callbacks after the card has left the stack. GUI thread only.
class NotificationPanelController final : public QObject, public ReminderCardPresenting {
    Q_OBJECT

public:
    using Card = ReminderStackState::Card;

    // What the card actions report; every one comes after the card has left the stack.
    using Callbacks = ReminderCardCallbacks;

    // What the controller runs on; tests replace the clock, the window and the screen.
    struct Environment {
        // The clock of the timers and the cards, the appearance, whether the views animate.
        ReminderViewContext view;
        // The top-level window the stack is shown in, made at the first card. Default: a
        // ReminderPanelWindow.
        std::function<QWidget*()> makePanel;
        // The screen area the panel is placed in. Default: the primary screen's available area, or an
        // empty rectangle without a screen.
        std::function<QRect()> visibleFrame;
    };

    // Fade-in and fade-out of the panel, the delay of a shrink while it shows, and the fold delay
    // after the pointer leaves, in milliseconds.
    static constexpr int fadeInMSecs = 160;
    static constexpr int fadeOutMSecs = 120;
    static constexpr int shrinkDelayMSecs = 400;
    static constexpr int foldAfterLeaveMSecs = 1500;
    // How long a card's deadline is waited for at most before the wall clock is read again, so a
    // change of the clock is noticed while the card shows.
    static constexpr qint64 deadlineCheckMSecs = 60'000;

    NotificationPanelController(SettingsStore& settingsStore, Callbacks callbacks, Environment environment = {},
                                QObject* parent = nullptr);
    ~NotificationPanelController() override;

    void present(const NotificationPanelKind& kind, double autoDismissAfterSeconds) override;
    void closeReminders(const QString& meetingID) override;
    void closeAllReminders() override;

    // What the stack view reports (public for tests that drive the controller without the views).
    void handlePrimary(const Card& card);
    void handleOpenDetail(const Card& card);
    void handleSnooze(const Card& card, int minutes);
    void handleClose(const Card& card);
    // Removes every card, then reports a close for each, in stack order.
    void handleCloseAll();
    void handleExpand();
    void handleHover(bool hovering);
    // Turns folding on with the suggested delay and folds at once; declining only answers the tip.
    void handleAcceptStackTip();
    void handleDeclineStackTip();
    // Folds when the pointer is not over the stack; the fold timer calls it.
    void foldIfIdle();

    // Times out every card whose display time has passed on the wall clock. Call after waking from
    // sleep (timers stand still meanwhile) and after the system clock was changed.
    void recheckDeadlines();

    ReminderStackState& model() { return model_; }
    const ReminderStackState& model() const { return model_; }
    // Nothing until the first card.
    QWidget* panel() const;
    ReminderStackView* stackView() const;
    bool isHiding() const { return isHiding_; }
    bool isFoldDue() const { return foldDue_; }
    // The panel's frame for the stack as it is now, against the visible frame.
    QRect wantedPanelFrame() const;

private:
    struct Dismissal {
        Uuid cardID;
        Instant deadline;
        ViewClock::Timer timer;
    };

    ViewClock& clock() const { return *environment_.view.clock; }
    void syncSettings();
    void syncSettingsIfShowing();
    void scheduleFold(qint64 msecs);
    void showPanel();
    void hidePanel();
    void makePanel();
    void updatePanelFrame();
    void armDismissal(const QString& key);
    void checkDismissal(const QString& key);
    void handleTimeout(const QString& key, const Uuid& cardID);
    void remove(const QString& key);
    void animateOpacity(qreal target, int msecs);

    SettingsStore& settingsStore_;
    Callbacks callbacks_;
    Environment environment_;
    ReminderStackState model_;
    QPointer<QWidget> panel_;
    QPointer<ReminderStackView> stackView_;
    QPointer<QPropertyAnimation> fade_;
    std::map<QString, Dismissal> dismissals_;
    ViewClock::Timer foldTimer_;
    ViewClock::Timer resizeTimer_;
    ViewClock::Timer orderOutTimer_;
    bool foldDue_ = false;
    bool isHiding_ = false;
    std::optional<VantorySettings> lastSettings_;
};

} // namespace vantory
