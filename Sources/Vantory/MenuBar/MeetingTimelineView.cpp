/*
 * Shows a snapshot's meetings as a scrolling column of widgets and brings the anchored meeting
 * back into view. A new state runs from setState through rebuild, which derives the items and the
 * anchor, to reconcile, which matches widgets to item ids, and on to relayout, which positions
 * them. That order matters, because relayout looks up a widget for each item except the snap
 * anchor. The layout also records where the snap anchor lies, and snapTarget turns that into a
 * scroll position. Changes of scroll value, scroll range and layout lead back to the snap button,
 * whose presence depends on where the anchored row now stands.
 */
#include "Vantory/MenuBar/MeetingTimelineView.h"

#include "LauncherCore/Panel/MeetingTimelineIdentity.h"
#include "LauncherCore/Panel/MeetingTimelineItemBuilder.h"
#include "LauncherCore/Panel/MeetingTimelinePresentation.h"
#include "Vantory/MenuBar/DaySectionHeader.h"
#include "Vantory/MenuBar/NowDivider.h"
#include "Vantory/MenuBar/SnapToNowButton.h"
#include "Vantory/MenuBar/TimelineLoadingView.h"
#include "Vantory/Shared/MeetingTimeFormatter.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QTimer>

#include <cmath>

namespace vantory {

namespace {

// Measured from the view's bottom edge to the visible capsule, not to the button widget, which
// reaches lower to hold its shadow.
constexpr qreal snapButtonBottomPadding = 12;

// The ease-in-out timing curve of the snap: cubic Bézier (0.42, 0) (0.58, 1).
QEasingCurve easeInOut()
{
    // A Bézier spline curve has no shape until a segment is added, and the segment has to end at
    // (1, 1) for the animation to arrive at its end value.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

// The children are given the addresses of style_ and actions_, so both are held as members of the
// view and keep their place for as long as the view lives.
MeetingTimelineView::MeetingTimelineView(const PanelStyle& style, MeetingRowActions actions, QWidget* parent)
    : QWidget(parent),
      style_(style),
      actions_(std::move(actions))
{
    faces_ = new QStackedLayout(this);
    faces_->setContentsMargins(0, 0, 0, 0);

    loading_ = new TimelineLoadingView(&style_);
    faces_->addWidget(loading_);

    scrollArea_ = new QScrollArea;
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // relayout sizes content_ itself from the viewport width and the row heights, so the scroll
    // area must not resize it.
    scrollArea_->setWidgetResizable(false);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by wheel, touchpad and the snap; no indicators.
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    scrollArea_->setWidget(content_);
    content_->installEventFilter(this);
    // Transparent over the panel's own background (setWidget turned filling on).
    content_->setAutoFillBackground(false);
    // The rows take their width from the viewport, so its Resize event is what starts a new
    // layout.
    scrollArea_->viewport()->installEventFilter(this);
    faces_->addWidget(scrollArea_);
    faces_->setCurrentWidget(loading_);

    // A child of the view outside faces_, so that it floats over the list and does not scroll with
    // it. placeSnapButton positions it by hand.
    snapButton_ = new SnapToNowButton(&style_, this);
    connect(snapButton_, &QAbstractButton::clicked, this, [this] { snapToStartAnchor(); });

    scroll_.setDuration(snapMSecs);
    scroll_.setEasingCurve(easeInOut());
    connect(&scroll_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scrollArea_->verticalScrollBar()->setValue(int(std::lround(value.toReal())));
    });
    connect(scrollArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        updateSnapButton();
        followPointer();
    });
    // A taller or shorter content can change the range while the value stays the same, and then
    // valueChanged would not fire.
    connect(scrollArea_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { updateSnapButton(); });
}

MeetingTimelineView::~MeetingTimelineView() = default;

QWidget* MeetingTimelineView::loadingView() const
{
    // Defined here because the conversion to QWidget* needs the complete TimelineLoadingView,
    // which the header only declares.
    return loading_;
}

void MeetingTimelineView::setStyle(const PanelStyle& style)
{
    style_ = style;
    // Every child draws from style_ through its pointer; a repaint is all a new look needs.
    update();
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

void MeetingTimelineView::setEmptyStateWidget(QWidget* widget)
{
    // Deleting the old widget also clears the QPointer. Null is accepted and leaves the view
    // without an empty state.
    delete emptyState_;
    emptyState_ = widget;
    if (widget) {
        // Changing the parent hides a widget, so visibility is set afterwards. items_ is also
        // empty before the first snapshot, hence the check of loaded_.
        widget->setParent(content_);
        widget->setVisible(loaded_ && items_.isEmpty());
    }
    relayout();
}

void MeetingTimelineView::setState(const MeetingListLoadState& loadState, const TimelineDisplay& display, Instant now)
{
    if (!loadState.hasLoaded()) {
        if (loaded_) { // there is no way back to "not loaded"; kept for completeness
            loaded_ = false;
            faces_->setCurrentWidget(loading_);
        }
        display_ = display;
        now_ = now;
        updateSnapButton();
        return;
    }
    const MeetingSnapshot& snapshot = *loadState.snapshot();
    const bool appearing = !loaded_;
    const bool snapshotChanged = !snapshot_ || *snapshot_ != snapshot;
    // Compared before display_ is overwritten below. The first display does not count as a change
    // of order.
    const bool orderChanged = display_ && display_->order != display.order;
    if (!appearing && !snapshotChanged && display_ == display && now_ == now)
        return; // the same picture
    loaded_ = true;
    if (snapshotChanged)
        snapshot_ = snapshot;
    display_ = display;
    now_ = now;
    // rebuild reads snapshot_, display_ and now_, so all three are stored first.
    rebuild(snapshotChanged);
    if (appearing) {
        faces_->setCurrentWidget(scrollArea_);
        // Laid out again now that the scroll area is the current face: viewportHeight gives 0
        // while it is hidden, so the pass inside rebuild could not judge the snap button.
        relayout();
    }
    // The list returns to now when it comes on screen, and after every new snapshot or order.
    if (appearing || snapshotChanged || orderChanged)
        scheduleSnap();
}

void MeetingTimelineView::rebuild(bool snapshotChanged)
{
    // The flattened meeting list depends on the snapshot alone. The anchor and the items also
    // depend on the time and the display, so they are derived on each call.
    if (snapshotChanged)
        meetings_ = MeetingTimelineIdentity::allSnapshotMeetings(*snapshot_);
    const TimelineDisplay& display = *display_;
    anchor_ = MeetingTimelineIdentity::startupAnchorOccurrenceID(meetings_, now_);
    const Instant now = now_;
    items_ = MeetingTimelineItemBuilder::items(
        MeetingTimelinePresentation::timelineEntries(meetings_, now), display.order, anchor_, display.displayZone, now,
        [&](Instant day) { return sectionTitle(day, now, display.displayZone); }, display.allDayZone);
    reconcile();
    relayout();
}

QWidget* MeetingTimelineView::widgetFor(const TimelineItem& item)
{
    const TimelineDisplay& display = *display_;
    // Null for an id not seen before. The casts below keep it null, so each case then creates a
    // new widget as a child of content_.
    QWidget* existing = widgets_.value(item.id());
    switch (item.kind()) {
    case TimelineItem::Kind::header:
        if (auto* header = static_cast<DaySectionHeader*>(existing)) {
            header->setTitle(item.title());
            return header;
        }
        return new DaySectionHeader(&style_, item.title(), content_);
    case TimelineItem::Kind::meeting: {
        MeetingRow::Model model{item.entry()->meeting(), item.entry()->state(), display.density, display.use24HourClock,
                                display.displayZone};
        if (auto* row = static_cast<MeetingRow*>(existing)) {
            row->setModel(std::move(model));
            return row;
        }
        auto* row = new MeetingRow(&style_, &actions_, std::move(model), content_);
        // Installed once, at creation, so that the row's Enter and Leave events reach eventFilter.
        // A reused row already has it.
        row->installEventFilter(this);
        return row;
    }
    case TimelineItem::Kind::nowMarker: {
        QString time = MeetingTimeFormatter::time(now_, display.displayZone, display.use24HourClock);
        if (auto* divider = static_cast<NowDivider*>(existing)) {
            divider->setTimeText(std::move(time));
            return divider;
        }
        return new NowDivider(&style_, std::move(time), content_);
    }
    case TimelineItem::Kind::snapAnchor:
        break;
    }
    return nullptr;
}

void MeetingTimelineView::reconcile()
{
    // Item ids are unique and each names one kind of item, so a widget found by id is of the kind
    // the item needs.
    QHash<QString, QWidget*> kept;
    kept.reserve(items_.size());
    // Cleared first, so that an anchor without a widget leaves no row from the previous pass
    // behind.
    anchorRow_ = nullptr;
    for (const TimelineItem& item : std::as_const(items_)) {
        QWidget* widget = widgetFor(item);
        if (!widget)
            continue;
        kept.insert(item.id(), widget);
        // A child added to a parent that is already shown stays hidden until show(). isVisibleTo
        // ignores whether content_ itself is on screen, which isVisible would not.
        if (!widget->isVisibleTo(content_))
            widget->show();
        if (anchor_ && item.id() == *anchor_)
            anchorRow_ = widget;
    }
    for (auto it = widgets_.cbegin(); it != widgets_.cend(); ++it) {
        if (!kept.contains(it.key())) {
            // Later, not now: an action of this very row may be what brought the new snapshot.
            it.value()->hide();
            it.value()->deleteLater();
        }
    }
    widgets_ = std::move(kept);
    if (emptyState_)
        emptyState_->setVisible(items_.isEmpty());
}

qreal MeetingTimelineView::contentBottomPadding() const
{
    // With items this is 8 + 36 = 44; without them it is 8.
    return contentPadding + (items_.isEmpty() ? 0 : bottomClearance);
}

void MeetingTimelineView::relayout()
{
    // Places the items top to bottom in their list order. In a viewport 320 wide the rows are 320
    // - 16 = 304 wide. If a header 30 high starts at 8, a snap anchor after it is recorded at 38
    // and the next row starts at 39.
    const int width = scrollArea_->viewport()->width();
    const int rowWidth = std::max(0, width - int(2 * contentPadding));
    qreal y = contentPadding;
    anchorTop_.reset();
    for (const TimelineItem& item : std::as_const(items_)) {
        int height = 0;
        switch (item.kind()) {
        case TimelineItem::Kind::header:
            height = static_cast<DaySectionHeader*>(widgets_.value(item.id()))->preferredHeight();
            break;
        case TimelineItem::Kind::meeting:
            height = static_cast<MeetingRow*>(widgets_.value(item.id()))->preferredHeight();
            break;
        case TimelineItem::Kind::nowMarker:
            height = static_cast<NowDivider*>(widgets_.value(item.id()))->preferredHeight();
            break;
        case TimelineItem::Kind::snapAnchor:
            anchorTop_ = y;
            y += 1;
            continue;
        }
        widgets_.value(item.id())->setGeometry(int(contentPadding), int(y), rowWidth, height);
        y += height;
    }
    int contentHeight = int(std::ceil(y + contentBottomPadding()));
    if (items_.isEmpty()) {
        const int viewport = scrollArea_->viewport()->height();
        // An empty list fills the viewport exactly, so there is nothing to scroll, and the empty
        // state gets that area less the padding on each side.
        contentHeight = std::max(viewport, int(2 * contentPadding));
        if (emptyState_)
            emptyState_->setGeometry(int(contentPadding), int(contentPadding), rowWidth,
                                     std::max(0, contentHeight - int(2 * contentPadding)));
    }
    content_->resize(width, contentHeight);
    // Called directly as well, because rows can move without any change in the scroll bar's value
    // or range.
    updateSnapButton();
    followPointer();
}

void MeetingTimelineView::followPointer()
{
    // Enter and leave come only when the pointer moves: rows that a scroll or a new layout carried
    // under a still pointer, or away from it, would keep a wrong highlight.
    const QWidget* under = isVisible() ? QApplication::widgetAt(QCursor::pos()) : nullptr;
    // The hash also holds headers and the now divider, which the cast passes over. With the view
    // hidden, `under` is null and the rows lose their hover.
    for (QWidget* widget : std::as_const(widgets_))
        if (auto* row = qobject_cast<MeetingRow*>(widget))
            row->followPointer(under);
}

std::optional<qreal> MeetingTimelineView::anchorMidY() const
{
    if (!anchorRow_ || !loaded_)
        return std::nullopt;
    // From content to viewport coordinates: a row at 300, 50 high, has its centre at 325, and with
    // the list scrolled by 200 the result is 125. QRectF keeps the half units that an integer
    // centre would drop.
    return QRectF(anchorRow_->geometry()).center().y() - scrollArea_->verticalScrollBar()->value();
}

qreal MeetingTimelineView::viewportHeight() const
{
    // Nothing laid out yet while the timeline is not on screen.
    if (!loaded_ || !scrollArea_->isVisible())
        return 0;
    return scrollArea_->viewport()->height();
}

std::optional<SnapDirection> MeetingTimelineView::snapDirection() const
{
    return display_ ? snapDirection(anchorMidY(), viewportHeight(), display_->order) : std::nullopt;
}

std::optional<SnapDirection> MeetingTimelineView::snapDirection(std::optional<qreal> anchorMidY, qreal viewportHeight,
                                                                MeetingListOrder order)
{
    // A height of 0 means that the list is not on screen, so no direction is given.
    if (!anchorMidY || viewportHeight <= 0)
        return std::nullopt;
    const qreal a = *anchorMidY;
    if (a < -6)
        return SnapDirection::up;
    // For a viewport 400 high the limits are 406 and 440. A centre at 420 therefore gives down for
    // earliest first and nothing for the other order.
    const qreal below = order == MeetingListOrder::earliestFirst ? viewportHeight + 6 : (viewportHeight - 56) + 96;
    if (a > below)
        return SnapDirection::down;
    return std::nullopt;
}

void MeetingTimelineView::updateSnapButton()
{
    const std::optional<SnapDirection> direction = snapDirection();
    // Without a direction the button keeps the last one it was given.
    if (direction)
        snapButton_->setDirection(*direction);
    snapButton_->setPresent(direction.has_value(), isVisible());
    placeSnapButton();
}

void MeetingTimelineView::placeSnapButton()
{
    const QSize size = snapButton_->sizeHint();
    const qreal capsuleBottom = height() - snapButtonBottomPadding;
    // The widget's bottom lies below the capsule's by the shadow margin. In a view 500 high, with
    // a margin of 10 and a widget 44 high, the capsule ends at 488, the top is 488 + 10 - 44 = 454
    // and the widget ends at 498.
    const qreal top = capsuleBottom + SnapToNowButton::shadowBottomMargin() - size.height();
    snapButton_->setGeometry(int(std::round((width() - size.width()) / 2.0)), int(std::round(top)), size.width(),
                             size.height());
    snapButton_->raise();
}

std::optional<int> MeetingTimelineView::snapTarget() const
{
    if (!anchor_ || !anchorTop_ || !display_)
        return std::nullopt;
    // With h = 401 and the anchor at 500, earliest first gives 500 - 48 = 452, which leaves the
    // anchor 48 below the top. The other order gives 500 + 1 - 401 = 100, so the anchor's lower
    // edge at 501 meets the bottom of the view.
    const qreal h = scrollArea_->viewport()->height();
    // The anchor is one unit high; its own point at the same fraction goes to that point of the view.
    const qreal target =
        display_->order == MeetingListOrder::earliestFirst ? *anchorTop_ + 0.12 * (1 - h) : *anchorTop_ + 1 - h;
    // Near either end of the list the wanted position may not be reachable. Content shorter than
    // the viewport gives a maximum of 0.
    const int maximum = std::max(0, content_->height() - scrollArea_->viewport()->height());
    return std::clamp(int(std::lround(target)), 0, maximum);
}

void MeetingTimelineView::snapToStartAnchor(bool animated)
{
    const std::optional<int> target = snapTarget();
    if (!target)
        return;
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    // A snap still running would go on writing its own values over the new position.
    scroll_.stop();
    if (!animated || !isVisible() || bar->value() == *target) {
        bar->setValue(*target);
        return;
    }
    // Real end points make the animation interpolate in fractions; the valueChanged handler rounds
    // them for the scroll bar.
    scroll_.setStartValue(qreal(bar->value()));
    scroll_.setEndValue(qreal(*target));
    scroll_.start();
}

void MeetingTimelineView::scheduleSnap()
{
    // Requests made before the timer fires merge into one snap, for instance when the view is
    // shown and receives a new snapshot in the same turn.
    if (snapPending_)
        return;
    snapPending_ = true;
    // After the current turn of the event loop, so it acts on the finished layout.
    QTimer::singleShot(0, this, [this] {
        snapPending_ = false;
        snapToStartAnchor();
    });
}

QString MeetingTimelineView::sectionTitle(Instant day, Instant now, const QTimeZone& zone)
{
    if (std::optional<QString> word = MeetingTimeFormatter::relativeDay(day, now, zone))
        return *std::move(word);
    return MeetingTimeFormatter::sectionTitle(day, zone);
}

void MeetingTimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the button depends on the view's own size; the rows follow through the viewport's
    // Resize event.
    placeSnapButton();
}

void MeetingTimelineView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Before the first snapshot there is nothing to scroll to, and setState schedules the snap
    // once one arrives.
    if (loaded_)
        scheduleSnap();
}

bool MeetingTimelineView::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport already has its new size when this event is delivered, so relayout can read it.
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Resize)
        relayout();
    // The platform's enter and leave know nothing of a row that a scroll carried under the pointer:
    // whenever the pointer crosses into or out of a row or the list, every row looks again.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        && (watched == content_ || qobject_cast<MeetingRow*>(watched)))
        followPointer();
    // The events are observed, not consumed, so rows and viewport still handle them as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace vantory
