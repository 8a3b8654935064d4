#pragma once

#include "LauncherCore/Meetings/Meeting.h"
#include "LauncherCore/Panel/TimelineRowState.h"
#include "SettingsCore/Record/RowDensity.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QTimeZone>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace vantory {

// What a meeting row reports; the timeline hands every row the same set.
struct MeetingRowActions {
    std::function<void(const Meeting&)> onJoin;
    std::function<void(const Meeting&)> onShowDetail;
    std::function<void(const Meeting&)> onDismiss;
    // The secondary click, at a global position: the meeting's actions menu.
    std::function<void(const Meeting&, QPoint globalPosition)> onContextMenu;
};

// One meeting of the timeline, painted: calendar dot, platform logo, title with a NOW or NEXT
// badge, platform and calendar, start time or "All day", and a Join button when there is a link.
// A single click opens the detail once a double click is ruled out; a double click joins.
class MeetingRow : public QWidget {
    Q_OBJECT

public:
    struct Model {
        Meeting meeting;
        TimelineRowState state = TimelineRowState::future;
        RowDensity density = RowDensity::compact;
        bool use24HourClock = false;
        QTimeZone timeZone;

        friend bool operator==(const Model&, const Model&) = default;
    };

    // `style` and `actions` belong to the creator and outlive the row.
    MeetingRow(const PanelStyle* style, const MeetingRowActions* actions, Model model, QWidget* parent = nullptr);

    const Model& model() const { return model_; }
    // Repaints only when something shown changed.
    void setModel(Model model);

    bool isHovered() const { return hovered_; }
    // Hovered exactly when `underPointer` (the widget under the pointer, or none) is this row or
    // inside it: the pointer's real place, after the row moved under a still pointer.
    void followPointer(const QWidget* underPointer);
    QAbstractButton* joinButton() const;

    QSize sizeHint() const override;
    // The height of the row for its model: the density's padding around the taller of the text
    // column and the Join button.
    int preferredHeight() const;

    // The colours of the row as drawn now.
    QColor backgroundColor() const;
    QColor strokeColor() const;
    // The NOW or NEXT badge: its capsule, and its text, which reads at 4.5:1 on it at rest and hovered.
    QColor badgeBackground() const;
    QColor badgeForeground() const;
    // Where the badge is drawn; empty without one.
    QRectF badgeRect() const;
    // Where the title, the subtitle (platform and calendar; empty without one) and the start time or
    // "All day" are drawn, each a line high.
    QRectF titleRect() const;
    QRectF subtitleRect() const;
    QRectF trailingRect() const;
    // The subtitle's and the start time's colour: the theme's secondary grey at 4.5:1 on the row,
    // at rest and hovered.
    QColor secondaryTextColor() const;
    // The platform's tint.
    static const ThemeColor& accentColor(const VantoryTheme& theme, MeetingPlatform platform);
    // "Zoom · Work", "Zoom", "Work" or nothing.
    static std::optional<QString> platformAndCalendarSubtitle(const Meeting& meeting);
    // "All day" or the start time.
    QString trailingText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class JoinButton;

    void modelChanged(const Model& previous);
    void layoutJoinButton();
    void setHovered(bool hovered);
    QColor backgroundColor(bool hovered) const;
    QColor calendarColor() const;
    QRectF cardRect() const;
    // The row's colour at rest and hovered, over the list.
    QList<QColor> rowColors() const;
    // The text column's edges, and the height and middle of its second line (badge, subtitle).
    qreal columnLeft() const;
    qreal columnRight() const;
    qreal secondLineHeight() const;
    qreal secondLineCenter() const;

    const PanelStyle* style_;
    const MeetingRowActions* actions_;
    Model model_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool doubleClicked_ = false;
    QTimer singleClick_;
    JoinButton* join_ = nullptr;
    // Made from the model once, not at every paint.
    QString titleLine_;
    std::optional<QString> subtitleLine_;
};

} // namespace vantory
