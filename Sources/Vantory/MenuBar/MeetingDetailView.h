#pragma once

#include "LauncherCore/Calendars/CalendarEventOpening.h"
#include "LauncherCore/Meetings/Meeting.h"
#include "SharedCore/Instant.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QTimeZone>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantory {

class ClampedLabel;
class SymbolButton;

// The card of one meeting in full: title, day and time, platform and calendar, the invitation
// (place, organizer, participants), its notes without the link lines, and Join, Copy link,
// Calendar, Hide and close. Every text from the invitation is shown as plain text. 380 by 520.
class MeetingDetailView : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 380;
    static constexpr int height = 520;
    static constexpr int copyConfirmationMSecs = 1500;

    struct Display {
        bool use24HourClock = false;
        QTimeZone timeZone;
        // The system zone, in which all-day meetings carry their dates.
        QTimeZone allDayZone;
        // The moment the day label is made for ("Today", "Tomorrow", …); the card keeps no clock.
        Instant now;
    };
    struct Actions {
        std::function<void(const Meeting&)> onJoin;
        std::function<void(const Meeting&)> onDismissMeeting;
        std::function<void()> onClose;
        // Shows events in the calendar application; none: no Calendar button.
        CalendarEventOpening* calendarOpener = nullptr;
    };

    MeetingDetailView(const PanelStyle& style, Meeting meeting, Display display, Actions actions,
                      QWidget* parent = nullptr);
    ~MeetingDetailView() override;

    const Meeting& meeting() const { return meeting_; }
    void setStyle(const PanelStyle& style);

    // "Today · 09:00 – 10:00", "Tomorrow · All day", "Wed, Jan 7 · 9:00 AM – 10:00 AM".
    static QString timeRangeText(const Meeting& meeting, const Display& display);

    bool isParticipantsExpanded() const { return participantsExpanded_; }
    bool didCopyLink() const { return didCopyLink_; }

    // The parts, for tests: null when the card has none.
    QPushButton* joinButton() const { return join_; }
    QLabel* noLinkLabel() const { return noLink_; }
    SymbolButton* closeButton() const { return close_; }
    QPushButton* copyLinkButton() const { return copyLink_; }
    QPushButton* calendarButton() const { return calendar_; }
    QPushButton* hideButton() const { return hide_; }
    QAbstractButton* participantsButton() const { return participants_; }
    // Where the participants button draws "Participants", the count and the chevron, in its own
    // coordinates; empty without participants.
    QRectF participantsLabelRect() const;
    QRectF participantsCountRect() const;
    QRectF participantsChevronRect() const;
    ClampedLabel* titleLabel() const { return title_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* subtitleLabel() const { return subtitle_; }
    QWidget* inviteBox() const { return inviteBox_; }
    ClampedLabel* participantSummaryLabel() const { return summary_; }
    QPlainTextEdit* notesView() const { return notes_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class DisclosureButton;

    QWidget* makeHeader();
    QWidget* makeInviteBox();
    QWidget* makeNotesSection(const QString& preview);
    QWidget* makeActionsRow();
    QWidget* makeDetailLine(const QString& symbol, const QString& title, const QString& value);
    void toggleParticipants();
    void copyLink();
    void applyColors();

    PanelStyle style_;
    Meeting meeting_;
    Display display_;
    Actions actions_;
    bool participantsExpanded_ = false;
    bool didCopyLink_ = false;
    QTimer copyConfirmation_;

    QPushButton* join_ = nullptr;
    QLabel* noLink_ = nullptr;
    SymbolButton* close_ = nullptr;
    ClampedLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* inviteBox_ = nullptr;
    QAbstractButton* participants_ = nullptr;
    ClampedLabel* summary_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* copyLink_ = nullptr;
    QPushButton* calendar_ = nullptr;
    QPushButton* hide_ = nullptr;
};

} // namespace vantory
