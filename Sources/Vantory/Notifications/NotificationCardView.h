#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Reminders/NotificationPanelKind.h"
#include "LauncherCore/Reminders/ReminderCardStatus.h"
#include "SettingsCore/Record/GeneralSettings.h"
#include "SettingsCore/Record/NotificationSettings.h"
#include "SharedCore/Instant.h"
#include "Vantory/Notifications/ReminderActionMenu.h"
#include "Vantory/Notifications/ReminderViewContext.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QMenu;
class QVariantAnimation;

namespace vantory {

class ReminderCardButton;
class ReminderSplitButton;

// One reminder card, 372 by 76: the meeting's platform, its title (or a generic one when titles are
// redacted), a status line ("In 5 min", "Starting now", "Started 2 min ago") with the calendar
// colour, the start time and, on the front of a folded stack, how many cards lie behind it; a
// Snooze button while the meeting is more than 30 seconds away and a Join (or Details) button,
// each with a menu; and a close button while the pointer is over the card. Its texts follow its own
// clock, read again every 15 seconds. Every action leaves through a callback.
//
// The widget reaches 10 beyond the card at the top and left, where the close button sits half
// outside the card and the pointer still counts as over it.
class NotificationCardView : public QWidget {
    Q_OBJECT

public:
    struct Input {
        NotificationPanelKind kind = NotificationPanelKind::calendar(Meeting());
        NotificationSettings settings;
        GeneralSettings general;
        // Behind the front card of a folded stack: only the card's shape shows.
        bool isPeeking = false;
        // On the front card of a folded stack, the cards behind it.
        qint64 hiddenCount = 0;
        bool showsCloseWithoutHover = false;
    };

    struct Actions {
        // A click on the card; none: a click opens the detail.
        std::function<void()> onTap;
        std::function<void()> onPrimary;
        std::function<void(const Meeting&)> onOpenDetail;
        std::function<void(const Meeting&, qint64 minutes)> onSnooze;
        std::function<void()> onClose;
    };

    // The four forms of the status line, widest first; the first that fits is shown.
    enum class StatusLine { timeAndCount, count, plain, shrunk };

    static constexpr int cardWidth = 372;
    static constexpr int cardHeight = 76;
    static constexpr int hoverMargin = 10;
    static constexpr qreal cornerRadius = 14;
    static constexpr qint64 clockIntervalMSecs = 15'000;
    static constexpr int closeFadeMSecs = 120;
    static constexpr int snoozeFadeMSecs = 200;

    NotificationCardView(Input input, Actions actions, ReminderViewContext context, QWidget* parent = nullptr);
    ~NotificationCardView() override;

    const Input& input() const { return input_; }
    void setInput(Input input);
    void setActions(Actions actions);
    const Meeting& meeting() const { return input_.kind.meeting(); }

    // The time the texts are computed for.
    Instant now() const { return now_; }
    void setNow(Instant now);

    QList<qint64> choices() const;
    bool isJoin() const { return meeting().url().has_value(); }
    QString dismissText() const;
    QString title() const;
    ReminderCardStatus status() const { return ReminderCardStatus(meeting().startDate(), now_); }
    QColor statusColor() const;
    QString startTime() const;
    bool isHovered() const { return isHovered_; }
    bool closeVisible() const;
    StatusLine statusLine() const;
    // The title as laid out: one or two lines, the last elided.
    QStringList titleLines() const { return titleLines_; }
    // Where the status text ("In 5 min", "Starting now") is drawn, in widget coordinates.
    QRectF statusTextRect() const;
    // The help text shown at `position` (widget coordinates) outside the buttons; empty for none.
    QString helpText(QPoint position) const;

    ReminderSplitButton* snoozeButton() const { return snoozeButton_; }
    ReminderSplitButton* primaryButton() const { return primaryButton_; }
    ReminderCardButton* closeButton() const { return closeButton_; }
    // The card's rectangle inside the widget.
    static QRect cardRect() { return QRect(hoverMargin, hoverMargin, cardWidth, cardHeight); }

    // Snoozes for the default length (no request) or the longest offered one not above the request;
    // when nothing is offered any more, only refreshes the clock.
    void snooze(std::optional<qint64> requested);
    // The menus' entries; the snooze menu is empty (and the clock refreshed) when nothing is offered.
    QList<ReminderActionMenu::Item> snoozeMenuItems();
    QList<ReminderActionMenu::Item> moreMenuItems() const;
    void showSnoozeMenu();
    void showMenu();
    // The last menu shown, while it is open.
    QMenu* openMenu() const;

    // The named actions a screen reader offers on the card.
    QStringList accessibilityActionNames() const;
    void triggerAccessibilityAction(const QString& name);

    // Drawing scale of a peeking card's shape, about the bottom centre of the card.
    void setShapeScale(qreal scale);
    // The pixels the card draws on (widget coordinates): its rounded shape, and the close button
    // while it shows.
    QRegion drawnRegion() const;

    QSize sizeHint() const override { return QSize(cardWidth + hoverMargin, cardHeight + hoverMargin); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

Q_SIGNALS:
    // The region the card draws on changed: the close button came or went, or the shape scaled.
    void drawnRegionChanged();

private:
    struct StatusParts;

    void tick();
    void setHovered(bool hovered);
    void refresh();
    void applyColors();
    void layoutContent();
    void layoutTitle(int width);
    void updateCloseButton();
    void updateSnoozeVisibility();
    void setCloseOpacity(qreal opacity);
    // The card's shape as drawn now: a peeking card's scaled about its bottom centre.
    QRectF shapeRect() const;
    QRectF iconRect() const;
    QRectF textColumn() const;
    // The title's lines and the status line under them, centred together in the text column.
    QRectF titleRect() const;
    QRectF statusLineRect() const;
    static qreal statusLineHeight();
    int buttonGroupLeft() const;
    StatusParts statusParts(StatusLine line) const;
    qreal statusWidth(StatusLine line) const;
    void paintStatusLine(QPainter& painter, const QRectF& line) const;
    void paintCloseBackground(QPainter& painter) const;

    Input input_;
    Actions actions_;
    ReminderViewContext context_;
    Instant now_;
    bool isHovered_ = false;
    qreal closeOpacity_ = 0;
    qreal shapeScale_ = 1;
    bool pressed_ = false;
    // Whether the Snooze button is (or is fading to being) shown; nothing before the first layout.
    std::optional<bool> snoozeShown_;
    ViewClock::Timer clockTimer_;
    ReminderSplitButton* snoozeButton_;
    ReminderSplitButton* primaryButton_;
    ReminderCardButton* closeButton_;
    QPointer<QVariantAnimation> closeFade_;
    QPointer<QVariantAnimation> snoozeFade_;
    QPointer<QMenu> menu_;
    QStringList titleLines_;
    qreal titleLineHeight_ = 0;
    StatusLine statusLine_ = StatusLine::timeAndCount;
};

} // namespace vantory
