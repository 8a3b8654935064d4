/*
 * Keeps one child view per reminder card and animates those views between the poses that the stack
 * state calls for. A change of the state runs sync, which updates the views, gives each card a
 * target pose and starts a spring if a place changed; each tick blends the poses and places the
 * views, and the end of the run deletes the cards that left. Views, shadows and the reported
 * region all follow the same current poses, so they move together. The tip fades separately, with
 * its own animation and opacity.
 */
#include "Vantory/Notifications/ReminderStackView.h"

#include "LauncherCore/Reminders/ReminderStackLayout.h"
#include "Vantory/Notifications/NotificationCardView.h"
#include "Vantory/Notifications/ReminderShadow.h"
#include "Vantory/Notifications/ReminderStackState.h"
#include "Vantory/Notifications/ReminderStackTipView.h"
#include "Vantory/Shell/VantoryMotion.h"
#include "Vantory/Shell/VantoryPanel.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

namespace vantory {

namespace {

// Cards move with this spring when the stack folds, unfolds, gains, loses or reorders cards.
const SpringAnimation& stackSpring()
{
    // Shared by startSpring, which takes the run's length from it, and advanceSpring, which reads
    // the curve, so the two cannot disagree.
    static const SpringAnimation spring{0.35, 0.86, 0};
    return spring;
}

constexpr int tipFadeMSecs = 200;
// Cards arrive from and leave to beyond the right edge of the panel.
constexpr qreal slideDistance = NotificationCardView::cardWidth + ReminderStackView::padding;

// Blends linearly from a (k = 0) to b (k = 1): y from 84 to 0 gives 42 at k = 0.5. A k above 1
// carries position and scale past the target, while opacity is clamped to its valid range.
ReminderStackView::Pose mix(const ReminderStackView::Pose& a, const ReminderStackView::Pose& b, qreal k)
{
    return {a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.scale + (b.scale - a.scale) * k,
            qBound(0.0, a.opacity + (b.opacity - a.opacity) * k, 1.0)};
}

// At full opacity the effect is removed, which also deletes it, so a resting widget paints
// directly and not through an offscreen effect. Below that the installed effect is reused, so a
// fade does not create a new one at each tick.
void setOpacity(QWidget* widget, qreal opacity)
{
    if (opacity >= 1) {
        widget->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

} // namespace

ReminderStackView::ReminderStackView(ReminderStackState& model, Actions actions, ReminderViewContext context,
                                     bool showsCloseWithoutHover, QWidget* parent)
    : QWidget(parent),
      model_(model),
      actions_(std::move(actions)),
      context_(context),
      showsCloseWithoutHover_(showsCloseWithoutHover),
      tip_(new ReminderStackTipView(
          [this] {
              if (actions_.onAcceptStackTip)
                  actions_.onAcceptStackTip();
          },
          [this] {
              if (actions_.onDeclineStackTip)
                  actions_.onDeclineStackTip();
          },
          context, this))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    // Hidden explicitly, because syncTip returns early while the wanted state equals tipShown_,
    // which starts as false, and the tip would otherwise appear together with its parent.
    tip_->hide();
    connect(&model_, &ReminderStackState::changed, this, &ReminderStackView::sync);
    context_.followAppearance(this, [this] { update(); });
    sync();
}

ReminderStackView::~ReminderStackView() = default;

// A folded stack of four gives y 0, 7, 14, 14 and scale 1, 0.96, 0.92, 0.92, with the fourth card
// at opacity 0: cards past the third wait invisibly behind it. Unfolded, the same cards sit at y
// 0, 84, 168 and 252 in full size. A single card takes the unfolded pose even when the state is
// folded.
ReminderStackView::Pose ReminderStackView::targetPose(qsizetype index, qsizetype count, bool folded)
{
    const bool foldedStack = folded && count > 1;
    const qreal step = qreal(std::min<qsizetype>(index, 2));
    Pose pose;
    pose.y = foldedStack ? foldedStep * step : expandedStep * qreal(index);
    pose.scale = foldedStack && index > 0 ? 1 - foldedScaleStep * step : 1;
    pose.opacity = foldedStack && index > 2 ? 0 : 1;
    return pose;
}

QList<NotificationCardView*> ReminderStackView::cardViews() const
{
    QList<NotificationCardView*> views;
    for (const Uuid& id : order_) {
        const Entry& entry = entries_[id];
        if (!entry.leaving)
            views.append(entry.view);
    }
    return views;
}

NotificationCardView* ReminderStackView::cardView(const Uuid& id) const
{
    const auto found = entries_.constFind(id);
    return found == entries_.cend() || found->leaving ? nullptr : found->view;
}

// Also answers for a card that is still sliding out, unlike cardView. An unknown id gives the
// default pose, at the first slot and fully opaque.
ReminderStackView::Pose ReminderStackView::currentPose(const Uuid& id) const
{
    return entries_.value(id).current;
}

// Brings the views in line with the state: first the cards it holds, then those it no longer
// holds, then stacking order, animation and tip. Views are matched by card id, so a reordered card
// keeps its view and moves from where it is.
void ReminderStackView::sync()
{
    const QList<Card>& cards = model_.cards();
    const qsizetype count = cards.size();
    const bool folded = model_.isFolded();
    QList<Uuid> order;
    QSet<Uuid> present;
    // Whether any card comes, goes or has a new place: only then does the spring start again, so
    // a change of hover or settings never cuts a running move short.
    bool moved = false;
    for (qsizetype i = 0; i < count; ++i) {
        const Card& card = cards[i];
        present.insert(card.id);
        order.append(card.id);
        const Pose target = targetPose(i, count, folded);
        // In a folded stack of four the front card gets a count of 3 for the cards behind it, and
        // the others get the behind flag and a count of 0. Only the front card can show its close
        // button without hover.
        NotificationCardView::Input input{
            card.kind,       model_.notificationSettings(),    model_.generalSettings(),
            folded && i > 0, folded && i == 0 ? count - 1 : 0, i == 0 && showsCloseWithoutHover_};
        // A folded stack answers as one: a click unfolds it, the close button dismisses every card.
        NotificationCardView::Actions actions;
        // The lambdas copy the card and the folded state, so they hold on to neither the model's
        // list nor a later state. That is why known views get fresh actions below at each sync;
        // with the old ones, a click after unfolding would still ask to expand.
        actions.onTap = [this, card, folded] {
            if (folded) {
                if (actions_.onExpand)
                    actions_.onExpand();
            } else if (actions_.onOpenDetail) {
                actions_.onOpenDetail(card);
            }
        };
        actions.onPrimary = [this, card] {
            if (actions_.onPrimary)
                actions_.onPrimary(card);
        };
        actions.onOpenDetail = [this, card](const Meeting&) {
            if (actions_.onOpenDetail)
                actions_.onOpenDetail(card);
        };
        actions.onSnooze = [this, card](const Meeting&, qint64 minutes) {
            if (actions_.onSnooze)
                actions_.onSnooze(card, minutes);
        };
        actions.onClose = [this, card, folded] {
            if (folded) {
                if (actions_.onCloseAll)
                    actions_.onCloseAll();
            } else if (actions_.onClose) {
                actions_.onClose(card);
            }
        };

        auto found = entries_.find(card.id);
        if (found == entries_.end()) {
            Entry entry;
            entry.view = new NotificationCardView(input, std::move(actions), context_, this);
            entry.to = target;
            entry.from = target;
            // With animation, a new card starts beyond the right edge at opacity 0 and springs to
            // its slot; without it, the card starts in place.
            if (context_.animated) {
                entry.from.x += slideDistance;
                entry.from.opacity = 0;
            }
            entry.current = entry.from;
            connect(entry.view, &NotificationCardView::drawnRegionChanged, this,
                    &ReminderStackView::drawnRegionChanged);
            found = entries_.insert(card.id, entry);
            moved = true;
            place(*found);
            found->view->show();
        } else {
            found->view->setInput(input);
            found->view->setActions(std::move(actions));
            // Only the target changes here. startSpring sets the starting pose, so a card caught
            // in mid-move continues from there.
            if (found->to != target) {
                found->to = target;
                moved = true;
            }
        }
    }
    // Cards that left the stack slide out to the right and fade, taking no more clicks.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (present.contains(it.key()))
            continue;
        // Done once per card: a later sync during the slide must not push the target further
        // right. The target is relative to the current pose, so the card leaves from wherever it
        // is drawn.
        if (!it->leaving) {
            moved = true;
            it->leaving = true;
            it->view->setAttribute(Qt::WA_TransparentForMouseEvents);
            it->from = it->current;
            it->to = it->current;
            it->to.x += slideDistance;
            it->to.opacity = 0;
        }
        order.append(it.key());
    }
    order_ = order;
    // The front card lies on top; leaving cards under everything.
    for (auto it = order_.crbegin(); it != order_.crend(); ++it) {
        if (!entries_[*it].leaving)
            entries_[*it].view->raise();
    }
    tip_->raise();
    if (moved)
        startSpring();
    syncTip();
    Q_EMIT drawnRegionChanged();
}

void ReminderStackView::startSpring()
{
    // Stopping a run before its end does not emit finished, so finishSpring is not called here and
    // leaving cards stay for the new run. The stopped animation deletes itself, which clears the
    // QPointer.
    if (spring_)
        spring_->stop();
    // Every card moves on from where it is drawn now.
    bool moving = false;
    for (Entry& entry : entries_) {
        entry.from = entry.current;
        moving = moving || entry.from != entry.to;
    }
    // Nothing to animate: jump to the targets, which also removes leaving cards at once.
    if (!context_.animated || !moving) {
        finishSpring();
        return;
    }
    auto* spring = new QVariantAnimation(this);
    // The animation serves only as a clock: its value rises evenly from 0 to 1 and is turned into
    // elapsed seconds for the spring curve. For a length of 800 ms, 0.5 becomes 0.4 s.
    spring->setStartValue(0.0);
    spring->setEndValue(1.0);
    spring->setDuration(stackSpring().durationMSecs());
    connect(spring, &QVariantAnimation::valueChanged, this,
            [this, spring](const QVariant& value) { advanceSpring(value.toReal() * spring->duration() / 1000.0); });
    connect(spring, &QVariantAnimation::finished, this, &ReminderStackView::finishSpring);
    spring_ = spring;
    spring->start(QAbstractAnimation::DeleteWhenStopped);
}

void ReminderStackView::advanceSpring(qreal seconds)
{
    const qreal k = stackSpring().value(seconds);
    for (Entry& entry : entries_) {
        entry.current = mix(entry.from, entry.to, k);
        place(entry);
    }
    update();
    Q_EMIT drawnRegionChanged();
}

// Sets the exact targets, as the last tick need not land on them, and drops the cards that left.
// It is called directly when there is nothing to animate and by finishAnimations, so it does not
// rely on a spring having run.
void ReminderStackView::finishSpring()
{
    // Ids are collected first, because removing entries inside the loop would disturb the
    // iteration over the hash.
    QList<Uuid> gone;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        it->current = it->to;
        it->from = it->to;
        if (it->leaving) {
            // Later: the card may be the one whose click removed it.
            it->view->hide();
            it->view->deleteLater();
            gone.append(it.key());
        } else {
            place(*it);
        }
    }
    for (const Uuid& id : gone) {
        entries_.remove(id);
        order_.removeOne(id);
    }
    update();
    Q_EMIT drawnRegionChanged();
}

// Stopping the animations does not bring them to their end, so the end states are applied by hand.
// With nothing running, this just applies the resting state again.
void ReminderStackView::finishAnimations()
{
    if (spring_)
        spring_->stop();
    finishSpring();
    if (tipFade_)
        tipFade_->stop();
    setTipOpacity(tipShown_ ? 1 : 0);
}

QRectF ReminderStackView::cardRect(const Pose& pose) const
{
    const qreal width = NotificationCardView::cardWidth * pose.scale;
    const qreal height = NotificationCardView::cardHeight * pose.scale;
    // Scaled about the bottom centre of the card's place.
    const qreal centreX = padding + pose.x + NotificationCardView::cardWidth / 2.0;
    // The bottom edge moves by the full pose.y whatever the scale, so in a folded stack the second
    // and third card peek out 7 and 14 below the front one.
    const qreal bottom = padding + pose.y + NotificationCardView::cardHeight;
    return QRectF(centreX - width / 2, bottom - height, width, height);
}

// The view is larger than its card by the hover margin on the left and top only, so moving it back
// by that margin puts the card itself at the padding. The geometry keeps its full size and whole
// pixels; the view is told the scale separately.
void ReminderStackView::place(Entry& entry)
{
    const int margin = NotificationCardView::hoverMargin;
    entry.view->setGeometry(int(std::round(padding - margin + entry.current.x)),
                            int(std::round(padding - margin + entry.current.y)),
                            NotificationCardView::cardWidth + margin, NotificationCardView::cardHeight + margin);
    entry.view->setShapeScale(entry.current.scale);
    entry.view->setVisible(entry.current.opacity > 0);
    setOpacity(entry.view, entry.current.opacity);
}

void ReminderStackView::syncTip()
{
    const bool wanted = model_.showsStackTip();
    const qsizetype count = model_.cards().size();
    // Below the last slot: with three cards y is 16 + 3 * 84 = 268. Leaving cards don't count, and
    // the tip moves there without animation.
    tip_->move(padding, int(padding + expandedStep * qreal(count)));
    if (wanted == tipShown_)
        return;
    // Set before any opacity change, since setTipOpacity reads it to decide whether the tip takes
    // clicks.
    tipShown_ = wanted;
    if (tipFade_)
        tipFade_->stop();
    if (!context_.animated) {
        setTipOpacity(wanted ? 1 : 0);
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(tipFadeMSecs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Starts at the opacity reached so far, so a fade reversed halfway does not jump.
    fade->setStartValue(tipOpacity_);
    fade->setEndValue(wanted ? 1.0 : 0.0);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setTipOpacity(value.toReal()); });
    tipFade_ = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ReminderStackView::setTipOpacity(qreal opacity)
{
    tipOpacity_ = opacity;
    tip_->setVisible(opacity > 0);
    // Only a shown tip takes clicks, also while it fades in.
    tip_->setAttribute(Qt::WA_TransparentForMouseEvents, !tipShown_);
    setOpacity(tip_, opacity);
    update();
    Q_EMIT drawnRegionChanged();
}

QRegion ReminderStackView::drawnRegion() const
{
    QRegion region;
    for (const Entry& entry : entries_) {
        // isHidden looks at the view's own state, so the region is also right while the panel
        // itself is not yet shown. Each card's region is moved from its own coordinates into this
        // view's.
        if (entry.current.opacity > 0 && !entry.view->isHidden())
            region += entry.view->drawnRegion().translated(entry.view->pos());
    }
    if (tipOpacity_ > 0)
        region += VantoryPanel::roundedRegion(QRectF(tip_->geometry()), ReminderStackTipView::cornerRadius);
    return region;
}

void ReminderStackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shadows under the cards, back to front, so the front card's falls on the ones behind it.
    for (auto it = order_.crbegin(); it != order_.crend(); ++it) {
        const Entry& entry = entries_[*it];
        if (entry.current.opacity <= 0)
            continue;
        // The shadow fades with its card. It uses the unrounded rectangle from cardRect, scaled
        // like the card.
        painter.setOpacity(entry.current.opacity);
        const qreal radius = NotificationCardView::cornerRadius * entry.current.scale;
        ReminderShadow::paint(painter, cardRect(entry.current), radius, 12, QPointF(0, 5),
                              QColor::fromRgbF(0, 0, 0, 0.22f));
    }
    if (tipOpacity_ > 0) {
        painter.setOpacity(tipOpacity_);
        ReminderShadow::paint(painter, QRectF(tip_->geometry()), ReminderStackTipView::cornerRadius, 8, QPointF(0, 3),
                              QColor::fromRgbF(0, 0, 0, 0.18f));
    }
}

// Child widgets count as inside, so moving the pointer between cards and tip reports no leave.
void ReminderStackView::enterEvent(QEnterEvent*)
{
    if (actions_.onHover)
        actions_.onHover(true);
}

void ReminderStackView::leaveEvent(QEvent*)
{
    if (actions_.onHover)
        actions_.onHover(false);
}

} // namespace vantory
