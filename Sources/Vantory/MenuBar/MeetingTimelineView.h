#pragma once

#include "LauncherCore/Panel/MeetingListLoadState.h"
#include "LauncherCore/Panel/TimelineItem.h"
#include "SharedCore/Instant.h"
#include "Vantory/MenuBar/MeetingRow.h"
#include "Vantory/MenuBar/SnapDirection.h"
#include "Vantory/MenuBar/TimelineDisplay.h"
#include "Vantory/Shared/PanelStyle.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedLayout;

namespace vantory {

class SnapToNowButton;
class TimelineLoadingView;

// The middle of the meeting list: the meetings of a snapshot on a day-grouped timeline with the now
// marker, or a spinner until the first snapshot. Rows are kept by their item id, so a new snapshot
// updates them in place (hover and scroll position survive). When the timeline comes on screen,
// and whenever the snapshot or the order changes, it scrolls to the anchored meeting; while that
// row is out of sight a "Now" button floats at the bottom.
//
// It takes plain values and reports actions through closures; it reads no settings or clocks.
class MeetingTimelineView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal contentPadding = 8;
    // Below the last row, clear of the floating button.
    static constexpr qreal bottomClearance = 36;
    static constexpr int snapMSecs = 200;

    MeetingTimelineView(const PanelStyle& style, MeetingRowActions actions, QWidget* parent = nullptr);
    ~MeetingTimelineView() override;

    // Everything the timeline shows: the load state's snapshot (nothing loaded: the spinner), the
    // display settings and the minute to draw for. Cheap when nothing changed.
    void setState(const MeetingListLoadState& loadState, const TimelineDisplay& display, Instant now);
    void setStyle(const PanelStyle& style);
    // Shown in place of the rows when a loaded snapshot has nothing to list; owned by the view.
    void setEmptyStateWidget(QWidget* widget);

    bool isLoading() const { return !loaded_; }
    // A snap is waiting for the layout or still scrolling.
    bool isSnapping() const { return snapPending_ || scroll_.state() == QAbstractAnimation::Running; }
    const QList<TimelineItem>& items() const { return items_; }
    const std::optional<QString>& anchorOccurrenceID() const { return anchor_; }
    // The view of an item (a header, a row, the now marker); the snap anchor has none.
    QWidget* itemWidget(const QString& id) const { return widgets_.value(id); }
    QScrollArea* scrollArea() const { return scrollArea_; }
    SnapToNowButton* snapButton() const { return snapButton_; }
    QWidget* loadingView() const;
    qreal contentBottomPadding() const;

    // The vertical centre of the anchored row, measured from the top of the visible area.
    std::optional<qreal> anchorMidY() const;
    qreal viewportHeight() const;
    std::optional<SnapDirection> snapDirection() const;
    // Whether and where the anchored row has left the visible area: above by more than 6; below
    // by more than 6 (earliest first) or 40 (upcoming first, whose anchor sits at the bottom edge).
    static std::optional<SnapDirection> snapDirection(std::optional<qreal> anchorMidY, qreal viewportHeight,
                                                      MeetingListOrder order);

    // Scrolls so that the snap anchor stands at 12 % of the height (earliest first) or at the
    // bottom edge (upcoming first), in 0.2 s with ease-in-out unless `animated` is false.
    void snapToStartAnchor(bool animated = true);
    // The scroll position that snap goes to; nothing without an anchor.
    std::optional<int> snapTarget() const;
    // Where the (one unit high) snap anchor lies in the scrolled content.
    std::optional<qreal> snapAnchorTop() const { return anchorTop_; }

    // "Today", "Tomorrow", "Yesterday" or the long day title, by calendar days in `zone`.
    static QString sectionTitle(Instant day, Instant now, const QTimeZone& zone);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild(bool snapshotChanged);
    void reconcile();
    void relayout();
    // Each row's hover from where the pointer really is.
    void followPointer();
    void updateSnapButton();
    void placeSnapButton();
    void scheduleSnap();
    QWidget* widgetFor(const TimelineItem& item);

    PanelStyle style_;
    MeetingRowActions actions_;

    QStackedLayout* faces_ = nullptr;
    TimelineLoadingView* loading_ = nullptr;
    QScrollArea* scrollArea_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<QWidget> emptyState_;
    SnapToNowButton* snapButton_ = nullptr;
    QVariantAnimation scroll_;

    bool loaded_ = false;
    std::optional<MeetingSnapshot> snapshot_;
    std::optional<TimelineDisplay> display_;
    Instant now_;
    QList<Meeting> meetings_;
    QList<TimelineItem> items_;
    std::optional<QString> anchor_;
    QHash<QString, QWidget*> widgets_;
    // Where the snap anchor and the anchored row lie in the content.
    std::optional<qreal> anchorTop_;
    QPointer<QWidget> anchorRow_;
    bool snapPending_ = false;
};

} // namespace vantory
