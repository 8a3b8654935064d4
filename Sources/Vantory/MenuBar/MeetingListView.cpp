/*
 * Stacks the header, the calendar-access hint, the timeline and the footer in one column and keeps
 * them in step with the values handed in. Each data setter stores its value, then pushes the
 * stored state out again: refreshChrome() feeds the parts around the timeline and the empty state,
 * refreshTimeline() feeds the timeline. The time shown is now_, read at construction and in
 * tick(), so a setter redraws with the time of the last tick. The minute timer runs between
 * showEvent() and hideEvent(). User actions leave through the closures given at construction.
 */
#include "Vantory/MenuBar/MeetingListView.h"

#include "LauncherCore/Panel/MeetingListEmptyStateText.h"
#include "Vantory/Components/MeetingActionsMenu.h"
#include "Vantory/MenuBar/CalendarAccessHintRow.h"
#include "Vantory/MenuBar/EmptyStateView.h"
#include "Vantory/MenuBar/MeetingListFooter.h"
#include "Vantory/MenuBar/MeetingListHeader.h"
#include "Vantory/MenuBar/MeetingTimelineView.h"
#include "Vantory/Shared/MeetingTimeFormatter.h"

#include <QPainter>
#include <QVBoxLayout>

namespace vantory {

namespace {

// Runs a closure of the creator; an empty one does nothing.
template <typename... Args> auto forward(const std::function<void(Args...)>& action)
{
    // Holds its own copy of the action and is itself callable even when that action is empty, so
    // the receiver can call it without a test.
    return [action](Args... args) {
        if (action)
            action(args...);
    };
}

} // namespace

// Several children are given the address of style_, so a new style has to be assigned into that
// member, as setStyle() does. The closing refreshes need every child to exist and therefore come
// last.
MeetingListView::MeetingListView(const PanelStyle& style, MeetingListActions actions, Hooks hooks, bool isWindowed,
                                 QWidget* parent)
    : QWidget(parent),
      style_(style),
      actions_(std::move(actions)),
      hooks_(std::move(hooks)),
      isWindowed_(isWindowed)
{
    setPalette(style_.palette(palette()));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);

    header_ =
        new MeetingListHeader(&style_,
                              {forward(actions_.onOpenBookmark), forward(actions_.onCreateMeeting),
                               [this] {
                                   // Reads settings_ at the time of the call, so a custom address
                                   // changed through setSettings() counts without rebuilding the
                                   // header. Without the hook the list is empty.
                                   return hooks_.rankedServices
                                              ? hooks_.rankedServices(settings_.meetingApps.customCreateMeetingURL)
                                              : QList<CreateMeetingService>{};
                               }},
                              this);
    column->addWidget(header_);

    hintRow_ = new CalendarAccessHintRow(
        &style_, forward(hooks_.onRequestCalendarAccess),
        [this] {
            // Hidden here at once; the creator remembers it for the other lists and later ones.
            setCalendarAccessHintDismissed(true);
            if (hooks_.onDismissCalendarAccessHint)
                hooks_.onDismissCalendarAccessHint();
        },
        this);
    // Starts hidden; refreshChrome() at the end of the constructor decides whether it shows.
    hintRow_->hide();
    column->addWidget(hintRow_);

    // Filled before the timeline is built, because the timeline receives rowActions_ in its
    // constructor. The context menu offers these same closures, so an action does the same from
    // the row and from the menu.
    rowActions_.onJoin = forward(actions_.onJoin);
    rowActions_.onShowDetail = forward(actions_.onShowDetail);
    rowActions_.onDismiss = forward(actions_.onDismissMeeting);
    rowActions_.onContextMenu = [this](const Meeting& meeting, QPoint position) {
        MeetingActionsMenu::show(
            meeting, {rowActions_.onJoin, rowActions_.onShowDetail, rowActions_.onDismiss, hooks_.calendarOpener},
            position);
    };
    timeline_ = new MeetingTimelineView(style_, rowActions_, this);
    emptyState_ =
        new EmptyStateView(&style_, {forward(actions_.onSettings), forward(actions_.onRefresh),
                                     forward(actions_.onAddCalendarLink), forward(hooks_.onRequestCalendarAccess)});
    timeline_->setEmptyStateWidget(emptyState_);
    // The only part with a stretch factor: it takes the height that header, hint and footer leave,
    // and gives it back when the hint appears.
    column->addWidget(timeline_, 1);

    // The footer gets the closures as they are, not wrapped by forward(), so an empty one arrives
    // empty.
    footer_ = new MeetingListFooter(
        &style_,
        {actions_.onRefresh, actions_.onSettings, actions_.onAbout, actions_.onCheckForUpdates, actions_.onQuit}, this);
    column->addWidget(footer_);

    if (isWindowed_) {
        setMinimumSize(380, 460);
    } else {
        setFixedSize(popoverWidth, popoverHeight);
    }
    // Only the interval is set here; showEvent() starts the timer.
    ticker_.setInterval(tickMSecs);
    connect(&ticker_, &QTimer::timeout, this, &MeetingListView::tick);
    // Must be read before refreshTimeline(), which passes now_ on. An empty clock falls back to
    // the system time.
    now_ = hooks_.clock ? hooks_.clock() : Instant::now();
    refreshChrome();
    refreshTimeline();
}

MeetingListView::~MeetingListView() = default;

QSize MeetingListView::sizeHint() const
{
    return isWindowed_ ? QSize(460, 640) : QSize(popoverWidth, popoverHeight);
}

void MeetingListView::setLoadState(const MeetingListLoadState& loadState)
{
    loadState_ = loadState;
    refreshChrome();
    refreshTimeline();
}

void MeetingListView::setSettings(const VantorySettings& settings)
{
    settings_ = settings;
    refreshChrome();
    refreshTimeline();
}

void MeetingListView::setCalendarAccess(CalendarAccess access)
{
    access_ = access;
    refreshChrome();
    refreshTimeline();
}

// The timeline takes nothing from this flag, so only the chrome is refreshed.
void MeetingListView::setCalendarAccessHintDismissed(bool dismissed)
{
    hintDismissed_ = dismissed;
    refreshChrome();
}

void MeetingListView::setStyle(const PanelStyle& style)
{
    style_ = style;
    // Derived from a default palette, since the widget's current one already carries the colours
    // of the former style.
    setPalette(style_.palette(QPalette()));
    // The timeline is handed the style, while the parts refreshed below take no argument and rely
    // on style_ having been assigned first.
    timeline_->setStyle(style);
    header_->applyStyle();
    footer_->applyStyle();
    emptyState_->applyStyle();
    hintRow_->update();
    update();
}

void MeetingListView::tick()
{
    // The footer is left alone: its text depends on when the calendars were read, not on the
    // current time.
    now_ = hooks_.clock ? hooks_.clock() : Instant::now();
    refreshTimeline();
}

MeetingListEmptyState MeetingListView::emptyState() const
{
    // Before the first snapshot nothing counts as hidden.
    const qint64 hidden = loadState_.snapshot() ? loadState_.snapshot()->hiddenCount : 0;
    return MeetingListEmptyState(access_, hidden, settings_.calendars.hasEnabledCalendarLinks());
}

std::optional<CalendarAccessHint> MeetingListView::calendarAccessHint() const
{
    return CalendarAccessHints::kind(access_, settings_.calendars.hasEnabledCalendarLinks(), hintDismissed_);
}

std::optional<QString> MeetingListView::footerUpdatedText(const MeetingListLoadState& loadState, const QTimeZone& zone,
                                                          bool use24HourClock)
{
    // Meetings shown before any read completed were not read: no time rather than a made-up one.
    if (!loadState.snapshot() || !loadState.snapshot()->calendarsReadAt)
        return std::nullopt;
    return QStringLiteral("Updated ")
           + MeetingTimeFormatter::time(*loadState.snapshot()->calendarsReadAt, zone, use24HourClock);
}

void MeetingListView::refreshChrome()
{
    header_->setBookmarks(settings_.bookmarks);
    // The kind is set before the row becomes visible, so it does not appear with an earlier kind.
    // With no hint the row keeps its last kind and is hidden.
    const std::optional<CalendarAccessHint> hint = calendarAccessHint();
    if (hint)
        hintRow_->setKind(*hint);
    hintRow_->setVisible(hint.has_value());
    footer_->setUpdatedText(
        footerUpdatedText(loadState_, settings_.general.resolvedTimeZone(), settings_.general.use24HourClock));
    // The empty state is kept current even while meetings are listed, so it is ready whenever the
    // timeline needs it.
    const MeetingListEmptyState state = emptyState();
    emptyState_->setContent(state, MeetingListEmptyStateText::message(state, settings_.general.daysAhead,
                                                                      settings_.calendars.includeEventsWithoutLinks));
}

void MeetingListView::refreshTimeline()
{
    timeline_->setState(loadState_, TimelineDisplay::from(settings_.general), now_);
}

void MeetingListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), style_.color(style_.theme.surface.background));
}

void MeetingListView::showEvent(QShowEvent* event)
{
    // The timer stood still while the list was hidden, so now_ may be old, and the first timeout
    // comes a full 60,000 ms after start(). The tick here corrects the time at once; onShown
    // follows when the list is already up to date.
    QWidget::showEvent(event);
    tick();
    ticker_.start();
    if (hooks_.onShown)
        hooks_.onShown();
}

void MeetingListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Nothing to redraw while nobody looks.
    ticker_.stop();
}

} // namespace vantory
