/*
 * Keeps a stack of meeting reminder cards in a floating panel at the top right of the screen. A
 * presented card enters the model, the panel is shown and sized for it, and timers later fold the
 * stack or expire the card. Clicks in the stack view come back as handlers that change the model
 * first and then report through the callbacks. Card removals go through one function, which also
 * cancels the card's deadline and fades the panel out once the model is empty. The model, the
 * deadline map and the fold flag are shared by these paths, so the frame is recomputed after a
 * change to them.
 */
#include "Vantory/Notifications/NotificationPanelController.h"

#include "LauncherCore/Reminders/ReminderStackLayout.h"
#include "LauncherCore/Reminders/ReminderTime.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "Vantory/Notifications/ReminderPanelWindow.h"
#include "Vantory/Notifications/ReminderStackView.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace vantory {

namespace {

// A meeting has at most one card, found by this key: the id "42" gives "calendar-42". Presenting
// the same meeting again therefore replaces its card and its deadline.
QString keyOf(const Meeting& meeting)
{
    return QStringLiteral("calendar-") + meeting.id();
}

// Uses the first listed screen when no primary one is set, and an empty rectangle when there is no
// screen at all.
QRect primaryVisibleFrame()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? QRect() : screens.constFirst()->availableGeometry();
}

// Whole milliseconds of a time in seconds, the fraction below a millisecond dropped.
qint64 wholeMSecs(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(seconds > 0))
        return 0;
    // For example 2.0015 s becomes 2001 ms, and 0.0004 s becomes 0.
    const double ms = std::floor(seconds * 1000.0);
    // Converting a double beyond the range of qint64 is undefined, so values from 9.2e18, just
    // under the limit of about 9.22e18, become the maximum.
    return ms >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(ms);
}

} // namespace

NotificationPanelController::NotificationPanelController(SettingsStore& settingsStore, Callbacks callbacks,
                                                         Environment environment, QObject* parent)
    : QObject(parent),
      settingsStore_(settingsStore),
      callbacks_(std::move(callbacks)),
      environment_(std::move(environment))
{
    // These four get defaults here, so later code calls them without a check. The other callbacks
    // may stay empty and are tested before each call.
    if (!environment_.view.clock)
        environment_.view.clock = &ViewClock::system();
    if (!environment_.makePanel)
        environment_.makePanel = [] { return new ReminderPanelWindow(); };
    if (!environment_.visibleFrame)
        environment_.visibleFrame = &primaryVisibleFrame;
    if (!callbacks_.joinCount)
        callbacks_.joinCount = [](const Meeting&) { return 0; };

    // Each new record is handled after the store has finished announcing it, and a record equal to
    // the one before is skipped.
    QPointer<NotificationPanelController> self(this);
    settingsStore_.subscribe(this, [self](const VantorySettings& settings) {
        if (!self || self->lastSettings_ == settings)
            return;
        self->lastSettings_ = settings;
        // The queued call reads the store again instead of carrying this record along, so several
        // quick changes all end at the newest settings.
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->syncSettingsIfShowing();
            },
            Qt::QueuedConnection);
    });
}

NotificationPanelController::~NotificationPanelController()
{
    // The panel is a top-level window of its own, owned by the controller.
    delete panel_.data();
}

QWidget* NotificationPanelController::panel() const
{
    return panel_;
}

ReminderStackView* NotificationPanelController::stackView() const
{
    return stackView_;
}

// Adds or replaces the meeting's card, opens the stack and restarts the fold delay. A time of zero
// or less leaves the card without a deadline, so it stays until something removes it.
void NotificationPanelController::present(const NotificationPanelKind& kind, double autoDismissAfterSeconds)
{
    const QString key = keyOf(kind.meeting());
    // The old card's deadline goes even if the new one has none; otherwise it would live on beside
    // a card it was not set for.
    dismissals_.erase(key);
    // Must come before the fold delay is read from the model below.
    syncSettings();

    Card card = Card::calendar(kind.meeting());
    QList<Card> cards;
    for (const Card& existing : model_.cards()) {
        if (existing.key != key)
            cards.append(existing);
    }
    cards.append(card);
    const auto joinCount = [this](const Meeting& meeting) { return qint64(callbacks_.joinCount(meeting)); };
    model_.setCards(ReminderStackModel::ordered(std::move(cards), joinCount));
    model_.setExpanded(true);
    foldDue_ = false;

    // Below 1 second means the stack never folds by itself, so a fold still pending from an
    // earlier card is cancelled too.
    const qint64 stackAfter = model_.notificationSettings().stackAfterSeconds;
    if (stackAfter >= 1)
        scheduleFold(ReminderTime::secondsToMSecs(double(stackAfter)));
    else
        foldTimer_.reset();

    // Only after the cards are set: the frame is not updated while the model is empty.
    showPanel();

    if (autoDismissAfterSeconds > 0) {
        const Instant deadline = ReminderTime::offset(clock().now(), wholeMSecs(autoDismissAfterSeconds));
        // The entry is stored without a timer first, since arming looks it up by key and puts the
        // timer into it. The card id lets the timeout tell this card from a later one under the
        // same key.
        dismissals_.insert_or_assign(key, Dismissal{card.id, deadline, nullptr});
        armDismissal(key);
    }
}

// Closes without calling onClose. The loop runs over its own copy of the list, because each
// removal replaces the model's.
void NotificationPanelController::closeReminders(const QString& meetingID)
{
    const QList<Card> cards = model_.cards();
    for (const Card& card : cards) {
        if (card.meeting().id() == meetingID)
            remove(card.key);
    }
}

void NotificationPanelController::closeAllReminders()
{
    const QList<Card> cards = model_.cards();
    for (const Card& card : cards)
        remove(card.key);
}

// The card goes before the callback runs, so a callback that presents the same meeting again keeps
// its new card. The detail, snooze and close handlers follow the same order.
void NotificationPanelController::handlePrimary(const Card& card)
{
    remove(card.key);
    if (callbacks_.onPrimaryAction)
        callbacks_.onPrimaryAction(card.kind);
}

void NotificationPanelController::handleOpenDetail(const Card& card)
{
    remove(card.key);
    if (callbacks_.onOpenDetail)
        callbacks_.onOpenDetail(card.meeting());
}

void NotificationPanelController::handleSnooze(const Card& card, int minutes)
{
    remove(card.key);
    if (callbacks_.onSnooze)
        callbacks_.onSnooze(card.meeting(), minutes);
}

void NotificationPanelController::handleClose(const Card& card)
{
    remove(card.key);
    if (callbacks_.onClose)
        callbacks_.onClose(card.meeting());
}

// Unlike closeAllReminders, this reports each card. All of them are removed first, so the
// callbacks run when the panel is already fading out.
void NotificationPanelController::handleCloseAll()
{
    const QList<Card> cards = model_.cards();
    for (const Card& card : cards)
        remove(card.key);
    if (!callbacks_.onClose)
        return;
    for (const Card& card : cards)
        callbacks_.onClose(card.meeting());
}

void NotificationPanelController::handleExpand()
{
    model_.setExpanded(true);
    updatePanelFrame();
}

// Entering starts or cancels no timer, as foldIfIdle checks the hover state itself. Leaving starts
// the shorter delay only if a fold has already come due, for instance while the pointer was over
// the stack.
void NotificationPanelController::handleHover(bool hovering)
{
    model_.setHovering(hovering);
    if (!hovering && foldDue_ && settingsStore_.settings().notifications.stackAfterSeconds >= 1)
        scheduleFold(foldAfterLeaveMSecs);
}

void NotificationPanelController::handleAcceptStackTip()
{
    // A failed save still folds: the stack copies whatever the store holds afterwards.
    [[maybe_unused]] const auto error = settingsStore_.update([](VantorySettings& settings) {
        settings.notifications.stackAfterSeconds = NotificationSettings::suggestedStackAfterSeconds;
        settings.notifications.stackTipDismissed = true;
    });
    syncSettings();
    // Marks the fold as due, so that a stack the user opens again folds once the pointer leaves
    // it. The fold below happens at once, even under the pointer.
    foldDue_ = true;
    model_.setExpanded(false);
    updatePanelFrame();
}

void NotificationPanelController::handleDeclineStackTip()
{
    [[maybe_unused]] const auto error =
        settingsStore_.update([](VantorySettings& settings) { settings.notifications.stackTipDismissed = true; });
    syncSettings();
    updatePanelFrame();
}

// The flag is set before the checks, so a fold that the pointer holds up is not lost: handleHover
// schedules it again on leaving.
void NotificationPanelController::foldIfIdle()
{
    foldDue_ = true;
    if (model_.isHovering() || !model_.isExpanded())
        return;
    model_.setExpanded(false);
    updatePanelFrame();
}

// Checks each deadline against the clock now instead of waiting for its timer; those not yet
// reached are armed again. The keys are copied first because a check may erase entries from the
// map.
void NotificationPanelController::recheckDeadlines()
{
    QStringList keys;
    for (const auto& [key, dismissal] : dismissals_)
        keys.append(key);
    for (const QString& key : keys)
        checkDismissal(key);
}

// Aligned to the top right of the visible frame. With a frame at x 0, 1920 wide, and a panel 400
// wide, x is 1520, whereas right() would give 1919 and leave the panel one pixel short.
QRect NotificationPanelController::wantedPanelFrame() const
{
    const QRect visible = environment_.visibleFrame();
    const QSizeF size =
        ReminderStackLayout::panelSize(model_.cards().size(), model_.isExpanded(), model_.showsStackTip());
    const int width = qRound(size.width()), height = qRound(size.height());
    // QRect's right and bottom are one short of the edge: x + width is the visible frame's edge.
    return QRect(visible.x() + visible.width() - width, visible.y(), width, height);
}

void NotificationPanelController::syncSettings()
{
    const VantorySettings& settings = settingsStore_.settings();
    model_.setNotificationSettings(settings.notifications);
    model_.setGeneralSettings(settings.general);
}

// Without cards nothing is copied, as present() syncs before it shows any.
void NotificationPanelController::syncSettingsIfShowing()
{
    if (model_.cards().isEmpty())
        return;
    syncSettings();
    // Folding was switched off: drop the pending fold and open a folded stack. Switching it on
    // starts no delay here; that happens with the next card, or when the pointer leaves while a
    // fold is due.
    if (settingsStore_.settings().notifications.stackAfterSeconds < 1) {
        foldTimer_.reset();
        foldDue_ = false;
        model_.setExpanded(true);
    }
    updatePanelFrame();
}

void NotificationPanelController::scheduleFold(qint64 msecs)
{
    foldTimer_.reset();
    QPointer<NotificationPanelController> self(this);
    foldTimer_ = clock().after(msecs, [self] {
        if (self)
            self->foldIfIdle();
    });
}

// Handles three states: a hidden panel is placed, shown at opacity 0 and faded in; one that is
// fading out turns back from its present opacity; one fully shown only gets its new frame.
void NotificationPanelController::showPanel()
{
    if (!panel_)
        makePanel();
    const bool wasVisible = panel_->isVisible();
    const bool wasHiding = isHiding_;
    isHiding_ = false;
    // Without this, the hide scheduled by an earlier hidePanel() would still be pending for a
    // panel that is wanted again.
    orderOutTimer_.reset();
    updatePanelFrame();
    if (wasVisible && !wasHiding)
        return;
    if (!wasVisible) {
        panel_->setWindowOpacity(0);
        // Shown above other windows without taking the focus from the one the user works in.
        panel_->show();
        panel_->raise();
    }
    animateOpacity(1, fadeInMSecs);
}

// Resets folding and hovering even if no panel exists, so the next card starts with an open stack.
// The panel keeps its last size during the fade, since an empty model updates no frame.
void NotificationPanelController::hidePanel()
{
    foldTimer_.reset();
    resizeTimer_.reset();
    foldDue_ = false;
    model_.setHovering(false);
    model_.setExpanded(true);
    if (!panel_)
        return;
    isHiding_ = true;
    animateOpacity(0, fadeOutMSecs);
    QPointer<NotificationPanelController> self(this);
    // The window is hidden only after the fade. The checks cover a card that arrived meanwhile,
    // which clears isHiding_ and fills the model.
    orderOutTimer_ = clock().after(fadeOutMSecs, [self] {
        if (!self || !self->isHiding_ || !self->model_.cards().isEmpty())
            return;
        if (self->panel_)
            self->panel_->hide();
        self->isHiding_ = false;
    });
}

void NotificationPanelController::makePanel()
{
    QWidget* panel = environment_.makePanel();
    QPointer<NotificationPanelController> self(this);
    // Wraps a handler so that a call does nothing once the controller is gone, whatever arguments
    // the action takes.
    const auto weakly = [self](auto action) {
        return [self, action](auto&&... args) {
            if (self)
                (self.data()->*action)(std::forward<decltype(args)>(args)...);
        };
    };
    ReminderStackView::Actions actions{
        .onPrimary = weakly(&NotificationPanelController::handlePrimary),
        .onOpenDetail = weakly(&NotificationPanelController::handleOpenDetail),
        .onSnooze = weakly(&NotificationPanelController::handleSnooze),
        .onClose = weakly(&NotificationPanelController::handleClose),
        .onCloseAll = weakly(&NotificationPanelController::handleCloseAll),
        .onExpand = weakly(&NotificationPanelController::handleExpand),
        .onHover = weakly(&NotificationPanelController::handleHover),
        .onAcceptStackTip = weakly(&NotificationPanelController::handleAcceptStackTip),
        .onDeclineStackTip = weakly(&NotificationPanelController::handleDeclineStackTip),
    };
    auto* stack = new ReminderStackView(model_, std::move(actions), environment_.view, false, panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    // A starting size for one card without the tip; showPanel() sets the real frame before the
    // window appears.
    const QSizeF initial = ReminderStackLayout::panelSize(1, true, false);
    panel->resize(qRound(initial.width()), qRound(initial.height()));
    // Only the cards and the tip show: where the desktop blends no windows, the panel takes their shape.
    if (auto* floating = qobject_cast<VantoryPanel*>(panel)) {
        // The region is in the stack's coordinates and is moved by the stack's position into the
        // panel's.
        floating->setTransparentAround([stack] { return stack->drawnRegion().translated(stack->pos()); });
        connect(stack, &ReminderStackView::drawnRegionChanged, floating, &VantoryPanel::updateDrawnShape);
    }
    panel_ = panel;
    stackView_ = stack;
}

// Growing, or changing at the same height, takes effect at once so that new cards are not cut off.
// A call also cancels a shrink still waiting, which is then decided afresh.
void NotificationPanelController::updatePanelFrame()
{
    if (!panel_ || model_.cards().isEmpty())
        return;
    const QRect frame = wantedPanelFrame();
    resizeTimer_.reset();
    // A visible panel 200 high that should be 300 is resized here; one that should be 100 waits
    // for the timer below. A hidden panel has no movement to wait for.
    if (frame.height() >= panel_->height() || !panel_->isVisible()) {
        panel_->setGeometry(frame);
        return;
    }
    // A visible panel shrinks only once the stack has moved into its smaller shape, and not at all
    // when another change wants yet another size meanwhile.
    QPointer<NotificationPanelController> self(this);
    resizeTimer_ = clock().after(shrinkDelayMSecs, [self, frame] {
        if (!self || !self->panel_)
            return;
        const QSizeF size = ReminderStackLayout::panelSize(self->model_.cards().size(), self->model_.isExpanded(),
                                                           self->model_.showsStackTip());
        if (QSize(qRound(size.width()), qRound(size.height())) == frame.size())
            self->panel_->setGeometry(frame);
    });
}

// Waits in steps of at most deadlineCheckMSecs, reading the clock again after each, so a clock
// that jumps ahead is noticed within one step rather than at the end of a long timer.
void NotificationPanelController::armDismissal(const QString& key)
{
    auto found = dismissals_.find(key);
    if (found == dismissals_.end())
        return;
    const qint64 left = ReminderTime::msecsBetween(clock().now(), found->second.deadline);
    QPointer<NotificationPanelController> self(this);
    // A deadline already passed, say with -500 ms left, gives a delay of 0.
    found->second.timer = clock().after(std::clamp<qint64>(left, 0, deadlineCheckMSecs), [self, key] {
        if (self)
            self->checkDismissal(key);
    });
}

void NotificationPanelController::checkDismissal(const QString& key)
{
    const auto found = dismissals_.find(key);
    if (found == dismissals_.end())
        return;
    if (clock().now() < found->second.deadline) {
        armDismissal(key);
        return;
    }
    // Copied, because removing the card erases the map entry that holds it.
    const Uuid cardID = found->second.cardID;
    handleTimeout(key, cardID);
}

void NotificationPanelController::handleTimeout(const QString& key, const Uuid& cardID)
{
    const QList<Card>& cards = model_.cards();
    const auto card = std::find_if(cards.cbegin(), cards.cend(), [&](const Card& c) { return c.key == key; });
    // The deadline is erased only if it still belongs to the expired card; erasing by key alone
    // would take away the replacement's.
    if (card == cards.cend() || card->id != cardID) {
        // Replaced meanwhile: the new card has a deadline of its own.
        if (const auto found = dismissals_.find(key); found != dismissals_.end() && found->second.cardID == cardID)
            dismissals_.erase(found);
        return;
    }
    // Copied before the removal, which replaces the list the iterator points into.
    const Meeting meeting = card->meeting();
    remove(key);
    if (callbacks_.onTimeout)
        callbacks_.onTimeout(meeting);
}

// Does nothing further for a key without a card, so removing twice is harmless. The last card
// fades the panel out; otherwise the frame follows the remaining cards.
void NotificationPanelController::remove(const QString& key)
{
    // Done even if no card is found, so no deadline outlives its card.
    dismissals_.erase(key);
    QList<Card> cards = model_.cards();
    if (cards.removeIf([&](const Card& card) { return card.key == key; }) == 0)
        return;
    model_.setCards(std::move(cards));
    if (model_.cards().isEmpty())
        hidePanel();
    else
        updatePanelFrame();
}

// Needs an existing panel, which both callers make sure of. The running fade is stopped first, or
// two animations would set the same opacity.
void NotificationPanelController::animateOpacity(qreal target, int msecs)
{
    if (fade_)
        fade_->stop();
    if (!environment_.view.animated) {
        panel_->setWindowOpacity(target);
        return;
    }
    auto* fade = new QPropertyAnimation(panel_, "windowOpacity", panel_);
    fade->setDuration(msecs);
    // Starting from the current opacity avoids a jump: a fade-out caught at 0.4 turns back from
    // 0.4 to 1.
    fade->setStartValue(panel_->windowOpacity());
    fade->setEndValue(target);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    fade_ = fade;
}

} // namespace vantory
