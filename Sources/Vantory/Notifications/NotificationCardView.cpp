/*
 * Draws and drives one reminder card. New input and a changed time both go through refresh(),
 * which sets the buttons, colours and layout; painting and help text then read the title lines and
 * the status line variant that the layout chose. Clicks, menu entries and screen reader actions
 * end in the callbacks of the card's actions, which may replace or remove the card while they run.
 * While the card is shown, a repeating tick keeps its time current, so that the snooze choices
 * shrink as the start comes near. A peeking card draws its bare shape and takes no mouse input.
 */
#include "Vantory/Notifications/NotificationCardView.h"

#include "LauncherCore/Reminders/InAppMeetingNotificationPolicy.h"
#include "SettingsCore/Preferences/SettingsValueText.h"
#include "Vantory/Components/HexColor.h"
#include "Vantory/Components/PlatformIcon.h"
#include "Vantory/Notifications/ReminderCardButton.h"
#include "Vantory/Notifications/ReminderSplitButton.h"
#include "Vantory/Shared/MeetingTimeFormatter.h"
#include "Vantory/Shared/PanelText.h"
#include "Vantory/Shell/VantoryPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>
#include <QVariantAnimation>

#include <mutex>

namespace vantory {

namespace Policy = InAppMeetingNotificationPolicy;

namespace {

constexpr int horizontalPadding = 14;
constexpr int iconTileSize = 36;
constexpr qreal iconTileRadius = 9;
constexpr int rowSpacing = 12;
constexpr int minimumSpacer = 8;
constexpr int buttonSpacing = 6;
constexpr qreal columnSpacing = 3;
constexpr qreal statusSpacing = 5;
constexpr qreal dotSize = 6;
constexpr qreal badgeGap = 2;
constexpr qreal badgeHorizontalPadding = 6;
constexpr qreal badgeVerticalPadding = 1;
constexpr qreal strokeWidth = 0.5;
constexpr int closeSize = 20;
constexpr int closeOffset = 8;

QFont titleFont()
{
    return PanelStyle::font(13, QFont::DemiBold);
}
QFont statusFont(QFont::Weight weight = QFont::Medium)
{
    return PanelStyle::font(11.5, weight);
}
QFont badgeFont()
{
    return PanelStyle::font(10, QFont::DemiBold);
}
QFont buttonFont(QFont::Weight weight)
{
    return PanelStyle::font(12, weight);
}

// A rounded rectangle whose border of `width` lies inside `rect`.
QPainterPath roundedInside(const QRectF& rect, qreal radius, qreal width)
{
    // A stroke is centred on its path, so the path moves in by half the width: at 0.5 it moves in
    // 0.25, and the stroke's outer edge meets the rectangle. Width 0 gives the rectangle itself,
    // as the hit tests use it.
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
    return path;
}

// Runs a copy: the action may replace the card's actions (or remove the card) while it runs.
template <typename Action, typename... Args> void run(const Action& action, Args&&... args)
{
    // An empty action does nothing, so callers need no test of their own.
    if (!action)
        return;
    const Action copy = action;
    copy(std::forward<Args>(args)...);
}

// Both the list of action names and the matching in triggerAccessibilityAction() build the name
// here; if they differed, the action would be offered but do nothing.
QString snoozeActionName(qint64 minutes)
{
    return QStringLiteral("Snooze for ") + SettingsValueText::minutes(minutes);
}

QString showAllActionName(qint64 count)
{
    return QStringLiteral("Show All %1 Reminders").arg(count);
}

// The card is one element for a screen reader, with its named actions; its buttons stay its children.
class NotificationCardAccessible final : public QAccessibleWidget {
public:
    explicit NotificationCardAccessible(NotificationCardView* card) : QAccessibleWidget(card, QAccessible::Grouping) { }

    QString text(QAccessible::Text kind) const override
    {
        // The name comes from the card's title(), so a redacted title is redacted for a screen
        // reader too.
        if (kind == QAccessible::Name)
            return card()->title() + QStringLiteral(", ") + card()->status().text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return card()->accessibilityActionNames(); }
    void doAction(const QString& name) override { card()->triggerAccessibilityAction(name); }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The cast holds because accessibleCard() makes this object only for a widget of the card's
    // class.
    NotificationCardView* card() const { return static_cast<NotificationCardView*>(widget()); }
};

QAccessibleInterface* accessibleCard(const QString& className, QObject* object)
{
    // Qt asks the factory by the meta-object's class name, so the string must carry the namespace
    // and follow a renaming of the class. A null result leaves the object to other factories.
    if (className == QLatin1String("vantory::NotificationCardView") && object && object->isWidgetType())
        return new NotificationCardAccessible(static_cast<NotificationCardView*>(object));
    return nullptr;
}

} // namespace

// Where the parts of the status line lie, measured from the line's own top left corner. A part
// that the variant leaves out keeps an empty rectangle, which painting and help text take as "no
// badge".
struct NotificationCardView::StatusParts {
    QRectF dot;
    QRectF status;
    QRectF separator;
    QRectF time;
    QRectF badge;
    qreal width = 0;
};

NotificationCardView::NotificationCardView(Input input, Actions actions, ReminderViewContext context, QWidget* parent)
    : QWidget(parent),
      input_(std::move(input)),
      actions_(std::move(actions)),
      context_(context),
      now_(context_.clock->now()),
      snoozeButton_(new ReminderSplitButton(buttonFont(QFont::Medium), 10, 7, 22, this)),
      primaryButton_(new ReminderSplitButton(buttonFont(QFont::DemiBold), 14, 10, 26, this)),
      closeButton_(new ReminderCardButton(this))
{
    // The factory is installed for the whole process, so it is added with the first card and not
    // again for each later one.
    static std::once_flag accessibility;
    std::call_once(accessibility, [] { QAccessible::installFactory(&accessibleCard); });

    // Neither a click nor the Tab key moves the keyboard focus to the card.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    resize(sizeHint());

    snoozeButton_->setText(QStringLiteral("Snooze"));
    snoozeButton_->mainButton()->setHelp(QStringLiteral("Snooze this reminder"));
    snoozeButton_->chevronButton()->setHelp(QStringLiteral("Choose how long to snooze"),
                                            QStringLiteral("Snooze options"));
    // No length is requested here, so the policy settles it from the settings; the menu's entries
    // pass their own.
    connect(snoozeButton_->mainButton(), &QAbstractButton::clicked, this, [this] { snooze(std::nullopt); });
    connect(snoozeButton_->chevronButton(), &QAbstractButton::clicked, this, &NotificationCardView::showSnoozeMenu);

    connect(primaryButton_->mainButton(), &QAbstractButton::clicked, this, [this] { run(actions_.onPrimary); });
    connect(primaryButton_->chevronButton(), &QAbstractButton::clicked, this, &NotificationCardView::showMenu);

    closeButton_->setGlyph(ReminderCardButton::Glyph::xmark, 9, QSize(closeSize, closeSize));
    // The button spans from hoverMargin - 8 to hoverMargin + 12 in both directions, within the
    // corner that setCloseOpacity() repaints.
    closeButton_->move(hoverMargin - closeOffset, hoverMargin - closeOffset);
    connect(closeButton_, &QAbstractButton::clicked, this, [this] { run(actions_.onClose); });

    context_.followAppearance(this, [this] {
        applyColors();
        update();
    });
    // Comes last, since it needs the buttons, the context and the time set up above.
    refresh();
}

NotificationCardView::~NotificationCardView()
{
    // A menu still open would call back into a card that is gone; its entries hold the card weakly,
    // but closing it is what the user expects when the card leaves.
    if (menu_)
        menu_->close();
}

void NotificationCardView::setInput(Input input)
{
    input_ = std::move(input);
    refresh();
}

// Nothing is redrawn or reconnected: the callbacks are looked up at the moment a click, menu entry
// or screen reader action runs.
void NotificationCardView::setActions(Actions actions)
{
    actions_ = std::move(actions);
}

void NotificationCardView::setNow(Instant now)
{
    // An unchanged time skips the whole refresh, layout included.
    if (now == now_)
        return;
    now_ = now;
    refresh();
}

// Counted from now_, the time of the last refresh, so that the Snooze button, the text column and
// the screen reader's names agree with each other. snooze() and the snooze menu ask the clock
// instead.
QList<qint64> NotificationCardView::choices() const
{
    return Policy::snoozeChoices(meeting().startDate(), now_, input_.settings.snoozeMinutes);
}

QString NotificationCardView::dismissText() const
{
    if (input_.hiddenCount < 1)
        return QStringLiteral("Dismiss");
    // The hidden count leaves this card out, so two hidden reminders give "Dismiss All 3".
    return QStringLiteral("Dismiss All %1").arg(input_.hiddenCount + 1);
}

QString NotificationCardView::title() const
{
    // The redacted title depends on the time as well, which is one reason why refresh() lays the
    // title out again when the time moves on.
    if (input_.settings.redactTitles)
        return Policy::redactedTitle(meeting().startDate(), now_);
    return meeting().title();
}

QColor NotificationCardView::statusColor() const
{
    const Appearance appearance = context_.currentAppearance();
    switch (status().kind()) {
    case ReminderCardStatus::Kind::upcoming:
        return context_.theme().text.secondary.resolve(appearance);
    case ReminderCardStatus::Kind::startingNow:
        return ReminderColors::green(appearance);
    case ReminderCardStatus::Kind::started:
        return ReminderColors::orange(appearance);
    }
    // Reached only with a value outside the enumeration. The switch has no default label, so a
    // compiler can warn when a kind is added and not handled.
    return context_.theme().text.secondary.resolve(appearance);
}

QString NotificationCardView::startTime() const
{
    return MeetingTimeFormatter::time(meeting().startDate(), input_.general.resolvedTimeZone(),
                                      input_.general.use24HourClock);
}

// Peeking wins over both other conditions: a card behind the front one shows no close button, even
// where the input asks for it without hovering.
bool NotificationCardView::closeVisible() const
{
    return (isHovered_ || input_.showsCloseWithoutHover) && !input_.isPeeking;
}

NotificationCardView::StatusLine NotificationCardView::statusLine() const
{
    return statusLine_;
}

void NotificationCardView::snooze(std::optional<qint64> requested)
{
    // Reads the clock and not now_, which may be as old as the last tick; a length that was still
    // offered then may no longer fit before the start.
    const Instant t = context_.clock->now();
    const std::optional<qint64> minutes =
        Policy::snoozeMinutes(requested, meeting().startDate(), t, input_.settings.snoozeMinutes);
    if (!minutes) {
        // Too close to the start: redraw without the Snooze button.
        setNow(t);
        return;
    }
    // The callback gets its own copy of the meeting, which stays valid if the callback gives the
    // card new input.
    run(actions_.onSnooze, Meeting(meeting()), *minutes);
}

QList<ReminderActionMenu::Item> NotificationCardView::snoozeMenuItems()
{
    const Instant t = context_.clock->now();
    const QList<qint64> offered = Policy::snoozeChoices(meeting().startDate(), t, input_.settings.snoozeMinutes);
    // No length fits any more: the refresh takes the Snooze button away, and the empty list tells
    // showSnoozeMenu() to open nothing.
    if (offered.isEmpty()) {
        setNow(t);
        return {};
    }
    // Picked from the lengths on offer. If there is none, the comparison below is false for each
    // length, and no entry gets the check mark.
    const std::optional<qint64> preferred = Policy::defaultSnoozeMinutes(offered, input_.settings.snoozeMinutes);
    QPointer<NotificationCardView> self(this);
    QList<ReminderActionMenu::Item> items;
    for (const qint64 minutes : offered) {
        const std::optional<QString> mark =
            minutes == preferred ? std::optional(QStringLiteral("checkmark")) : std::nullopt;
        // The menu may stand open for a while, so the entry goes through snooze(), which asks the
        // policy again with the time of the click.
        items.append(ReminderActionMenu::Item::command(SettingsValueText::minutes(minutes), mark, [self, minutes] {
            if (self)
                self->snooze(minutes);
        }));
    }
    return items;
}

QList<ReminderActionMenu::Item> NotificationCardView::moreMenuItems() const
{
    QPointer<const NotificationCardView> self(this);
    QList<ReminderActionMenu::Item> items;
    // With "Join" on the primary button, this menu is where the details are reached. Otherwise the
    // primary button itself reads "Details", and the menu holds just the dismiss entry.
    if (isJoin()) {
        items.append(
            ReminderActionMenu::Item::command(QStringLiteral("Show Details"), QStringLiteral("info.circle"), [self] {
                if (self)
                    run(self->actions_.onOpenDetail, Meeting(self->meeting()));
            }));
        items.append(ReminderActionMenu::Item::separator());
    }
    items.append(ReminderActionMenu::Item::command(dismissText(), QStringLiteral("xmark"), [self] {
        if (self)
            run(self->actions_.onClose);
    }));
    return items;
}

void NotificationCardView::showSnoozeMenu()
{
    const QList<ReminderActionMenu::Item> items = snoozeMenuItems();
    if (items.isEmpty())
        return;
    // Remembered so that the destructor can close a menu that is still open.
    menu_ = ReminderActionMenu::show(items);
}

QMenu* NotificationCardView::openMenu() const
{
    return menu_;
}

void NotificationCardView::showMenu()
{
    menu_ = ReminderActionMenu::show(moreMenuItems());
}

QStringList NotificationCardView::accessibilityActionNames() const
{
    QStringList names{QStringLiteral("Show Details"), dismissText()};
    for (const qint64 minutes : choices())
        names.append(snoozeActionName(minutes));
    // Offered only where a click on the card would run onTap; without that callback a click opens
    // the details, which already have a name in the list.
    if (input_.hiddenCount >= 1 && actions_.onTap)
        names.append(showAllActionName(input_.hiddenCount + 1));
    return names;
}

// Compares the name with names built from the present state, not with the list handed out earlier.
// "Dismiss All 3" asked for after one hidden reminder has gone matches nothing, since the card now
// says "Dismiss All 2", and nothing happens.
void NotificationCardView::triggerAccessibilityAction(const QString& name)
{
    if (name == QLatin1String("Show Details")) {
        run(actions_.onOpenDetail, Meeting(meeting()));
    } else if (name == dismissText()) {
        run(actions_.onClose);
    } else if (input_.hiddenCount >= 1 && actions_.onTap && name == showAllActionName(input_.hiddenCount + 1)) {
        run(actions_.onTap);
    } else {
        for (const qint64 minutes : choices()) {
            if (name == snoozeActionName(minutes)) {
                snooze(minutes);
                // Leaves at once, as the snooze callback may have removed the card.
                return;
            }
        }
    }
}

void NotificationCardView::setShapeScale(qreal scale)
{
    if (qFuzzyCompare(scale, shapeScale_))
        return;
    shapeScale_ = scale;
    update();
    // drawnRegion() is built from the scaled shape, so whoever uses the region has to fetch it
    // again.
    Q_EMIT drawnRegionChanged();
}

QRectF NotificationCardView::shapeRect() const
{
    QRectF card = cardRect();
    if (input_.isPeeking && shapeScale_ != 1) {
        // Scaled about the bottom centre, so the edge peeking below the front card stays in place.
        const QPointF anchor(card.center().x(), card.bottom());
        // At scale 0.9 a card 400 wide and 60 high becomes 360 by 54: each side moves in by 20,
        // the top comes down by 6 and the bottom stays.
        card = QRectF(anchor.x() - card.width() * shapeScale_ / 2, anchor.y() - card.height() * shapeScale_,
                      card.width() * shapeScale_, card.height() * shapeScale_);
    }
    return card;
}

QRegion NotificationCardView::drawnRegion() const
{
    QRegion region = VantoryPanel::roundedRegion(shapeRect(), cornerRadius);
    // The button's circle counts as drawn from the first trace of opacity until the fade-out
    // reaches zero, the same two moments at which setCloseOpacity() signals a change.
    if (closeOpacity_ > 0 && !input_.isPeeking)
        region += QRegion(closeButton_->geometry(), QRegion::Ellipse);
    return region;
}

// --- keeping the card current ---------------------------------------------------------------

void NotificationCardView::tick()
{
    setNow(context_.clock->now());
    // Each tick asks for the next one. showEvent() begins with a full tick, so a card that was
    // hidden for long is brought up to date before the first interval has passed.
    clockTimer_ = context_.clock->after(clockIntervalMSecs, [this] { tick(); });
}

void NotificationCardView::showEvent(QShowEvent*)
{
    tick();
}

void NotificationCardView::hideEvent(QHideEvent*)
{
    clockTimer_.reset();
}

void NotificationCardView::refresh()
{
    const bool peeking = input_.isPeeking;
    // Mouse events pass by a peeking card and its buttons, so neither hovering nor clicking starts
    // there.
    setAttribute(Qt::WA_TransparentForMouseEvents, peeking);
    primaryButton_->setText(isJoin() ? QStringLiteral("Join") : QStringLiteral("Details"));
    primaryButton_->mainButton()->setHelp(isJoin() ? QStringLiteral("Join the meeting")
                                                   : QStringLiteral("Show meeting details"));
    primaryButton_->chevronButton()->setHelp(QStringLiteral("Details and more"), QStringLiteral("More actions"));
    closeButton_->setHelp(dismissText(), dismissText());
    primaryButton_->setVisible(!peeking);
    updateSnoozeVisibility();
    updateCloseButton();
    applyColors();
    // Comes after the button texts are set, because the layout takes the buttons' widths from
    // their size hints and gives the title what is left.
    layoutContent();
    update();
}

void NotificationCardView::applyColors()
{
    const VantoryTheme& theme = context_.theme();
    const Appearance appearance = context_.currentAppearance();
    const QColor primaryText = theme.text.primary.resolve(appearance);
    const QColor elevated = theme.surface.elevated.resolve(appearance);
    const QColor stroke = theme.surface.stroke.resolve(appearance);
    snoozeButton_->setLook({elevated, stroke, primaryText, 0.2, 0.8});
    // Joining stands out with the accent colour and white text; "Details" gets the same surface,
    // stroke and text colours as Snooze.
    if (isJoin())
        primaryButton_->setLook({ReminderColors::accent(), Qt::transparent, Qt::white, 0.28, 0.9});
    else
        primaryButton_->setLook({elevated, stroke, primaryText, 0.28, 0.9});
    // The fade of the glyph is part of its colour, which is why setCloseOpacity() calls this
    // method at each step.
    closeButton_->setLabelColor(PanelStyle::withOpacity(theme.text.secondary.resolve(appearance), closeOpacity_));
}

void NotificationCardView::updateSnoozeVisibility()
{
    const bool wanted = !input_.isPeeking && !choices().isEmpty();
    // snoozeShown_ is empty until the first call, which therefore always goes on and sets the
    // button, whatever the wanted state.
    if (snoozeShown_ && *snoozeShown_ == wanted)
        return;
    const bool first = !snoozeShown_;
    snoozeShown_ = wanted;
    // A fade stopped before its end does not emit finished(), so the old one cannot later set its
    // own visibility over the new state.
    if (snoozeFade_)
        snoozeFade_->stop();
    // No fade for the first state, without animation, behind another card or off screen. Dropping
    // the effect matters here: one left by the fade just stopped would keep the button half
    // transparent.
    if (first || !context_.animated || input_.isPeeking || !isVisible()) {
        snoozeButton_->setGraphicsEffect(nullptr);
        snoozeButton_->setVisible(wanted);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(snoozeButton_);
    effect->setOpacity(wanted ? 0 : 1);
    snoozeButton_->setGraphicsEffect(effect);
    // Shown for a fade-out as well, since a hidden button could not be seen fading; the finished
    // handler below hides it.
    snoozeButton_->setVisible(true);
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(snoozeFadeMSecs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(effect->opacity());
    fade->setEndValue(wanted ? 1.0 : 0.0);
    // The effect is the connection's context. Setting another effect on the button, or none,
    // deletes this one, and the connection ends with it.
    connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    connect(fade, &QVariantAnimation::finished, this, [this, wanted] {
        snoozeButton_->setGraphicsEffect(nullptr);
        snoozeButton_->setVisible(wanted);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    snoozeFade_ = fade;
}

void NotificationCardView::setHovered(bool hovered)
{
    if (hovered == isHovered_)
        return;
    isHovered_ = hovered;
    updateCloseButton();
}

void NotificationCardView::updateCloseButton()
{
    const bool visible = closeVisible();
    // Follows the target and not the fade: a button that is fading out lets clicks through to the
    // card from the first moment.
    closeButton_->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    const qreal target = visible ? 1.0 : 0.0;
    if (closeFade_)
        closeFade_->stop();
    if (!context_.animated || !isVisible()) {
        setCloseOpacity(target);
        return;
    }
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(closeFadeMSecs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Starts from the opacity reached so far. If the pointer leaves when the fade-in is at 0.4,
    // the new fade runs from 0.4 to 0 without a jump.
    fade->setStartValue(closeOpacity_);
    fade->setEndValue(target);
    connect(fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setCloseOpacity(value.toReal()); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    closeFade_ = fade;
}

void NotificationCardView::setCloseOpacity(qreal opacity)
{
    const bool shownBefore = closeOpacity_ > 0;
    closeOpacity_ = opacity;
    // The region changes only when the opacity leaves zero or comes back to it, so the steps in
    // between send no signal. The new opacity is stored first because drawnRegion() reads it.
    if ((opacity > 0) != shownBefore)
        Q_EMIT drawnRegionChanged();
    closeButton_->setVisible(opacity > 0 && !input_.isPeeking);
    applyColors();
    // The circle behind the glyph is painted by the card and not by the button, so this corner of
    // the card needs a repaint too.
    update(QRect(0, 0, hoverMargin + closeSize, hoverMargin + closeSize));
}

// --- layout -----------------------------------------------------------------------------------

void NotificationCardView::resizeEvent(QResizeEvent*)
{
    layoutContent();
}

int NotificationCardView::buttonGroupLeft() const
{
    const QRect card = cardRect();
    // QRect::right() is the last pixel inside, one short of the edge: a card from 10 with width
    // 100 has right() 109 and its edge at 110.
    int left = card.right() + 1 - horizontalPadding - primaryButton_->sizeHint().width();
    // Asks whether snoozing is offered and not whether the button is visible, so the text gets its
    // final width at once while the button still fades.
    if (!input_.isPeeking && !choices().isEmpty())
        left -= buttonSpacing + snoozeButton_->sizeHint().width();
    return left;
}

QRectF NotificationCardView::iconRect() const
{
    const QRect card = cardRect();
    return QRectF(card.left() + horizontalPadding, card.top() + (cardHeight - iconTileSize) / 2.0, iconTileSize,
                  iconTileSize);
}

QRectF NotificationCardView::textColumn() const
{
    const qreal left = iconRect().right() + rowSpacing;
    const qreal right = buttonGroupLeft() - minimumSpacer;
    // Wide buttons could leave less than nothing; the width then stops at 0.
    return QRectF(left, cardRect().top(), std::max<qreal>(0, right - left), cardHeight);
}

QRectF NotificationCardView::titleRect() const
{
    const QRectF column = textColumn();
    const qreal titleHeight = titleLineHeight_ * titleLines_.size();
    // Centres the title lines, the gap and the status line as one block. In a column 64 high with
    // lines of 16 and a status line of 15, two title lines start at 7 and one starts at 15.
    // Depends on layoutTitle() having filled in the lines.
    const qreal top = column.top() + (column.height() - titleHeight - columnSpacing - statusLineHeight()) / 2;
    return QRectF(column.left(), top, column.width(), titleHeight);
}

QRectF NotificationCardView::statusLineRect() const
{
    const QRectF title = titleRect();
    return QRectF(title.left(), title.bottom() + columnSpacing, title.width(), statusLineHeight());
}

// The taller of the plain text and the padded badge. statusParts() works out the same height for
// its rectangles, so the two have to change together.
qreal NotificationCardView::statusLineHeight()
{
    return std::max(QFontMetricsF(statusFont()).height(),
                    QFontMetricsF(badgeFont()).height() + 2 * badgeVerticalPadding);
}

QRectF NotificationCardView::statusTextRect() const
{
    const QRectF line = statusLineRect();
    QRectF status = statusParts(statusLine_).status.translated(line.topLeft());
    // The measured text is wider than the line in this variant, so its right edge is pulled in
    // just as paintStatusLine() does.
    if (statusLine_ == StatusLine::shrunk)
        status.setRight(line.right());
    return status;
}

void NotificationCardView::layoutTitle(int width)
{
    titleLines_.clear();
    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    titleLineHeight_ = metrics.height();
    // Line breaks are flattened first. The positions that the text layout reports below are
    // indexes into this string, not into title().
    const QString text = PanelText::singleLine(title());
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (int lineNumber = 0; lineNumber < 2; ++lineNumber) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lineNumber == 1) {
            // The second line takes the rest, cut at the tail.
            titleLines_.append(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimmed because the space at which the line wraps still belongs to it.
        titleLines_.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // Even an empty title keeps one line, so the status line stays where a one-line title would
    // put it.
    if (titleLines_.isEmpty())
        titleLines_.append(QString());
}

NotificationCardView::StatusParts NotificationCardView::statusParts(StatusLine line) const
{
    // The text is demi-bold for all kinds but the upcoming one. It has to be measured in the
    // weight it is painted with, or the parts after it would be misplaced.
    const QFontMetricsF statusMetrics(
        statusFont(status().kind() == ReminderCardStatus::Kind::upcoming ? QFont::Medium : QFont::DemiBold));
    const QFontMetricsF plainMetrics(statusFont());
    const QFontMetricsF badgeMetrics(badgeFont());
    const qreal height = std::max(plainMetrics.height(), badgeMetrics.height() + 2 * badgeVerticalPadding);
    StatusParts parts;
    // x runs along the line as parts are added. With a status text 60 wide, the text covers 11 to
    // 71; the separator then starts at 76, or, where the time is left out, the badge starts at 78.
    qreal x = 0;
    parts.dot = QRectF(x, (height - dotSize) / 2, dotSize, dotSize);
    x += dotSize + statusSpacing;
    const qreal statusWidth = statusMetrics.horizontalAdvance(status().text());
    parts.status = QRectF(x, 0, statusWidth, height);
    x += statusWidth;
    if (line == StatusLine::timeAndCount) {
        x += statusSpacing;
        const qreal dotWidth = plainMetrics.horizontalAdvance(QStringLiteral("·"));
        parts.separator = QRectF(x, 0, dotWidth, height);
        x += dotWidth + statusSpacing;
        const qreal timeWidth = plainMetrics.horizontalAdvance(startTime());
        parts.time = QRectF(x, 0, timeWidth, height);
        x += timeWidth;
    }
    if ((line == StatusLine::timeAndCount || line == StatusLine::count) && input_.hiddenCount > 0) {
        x += statusSpacing + badgeGap;
        const QString badge = QStringLiteral("+%1").arg(input_.hiddenCount);
        const qreal badgeWidth = badgeMetrics.horizontalAdvance(badge) + 2 * badgeHorizontalPadding;
        const qreal badgeHeight = badgeMetrics.height() + 2 * badgeVerticalPadding;
        parts.badge = QRectF(x, (height - badgeHeight) / 2, badgeWidth, badgeHeight);
        x += badgeWidth;
    }
    parts.width = x;
    return parts;
}

qreal NotificationCardView::statusWidth(StatusLine line) const
{
    return statusParts(line).width;
}

void NotificationCardView::layoutContent()
{
    const QRectF column = textColumn();
    layoutTitle(int(column.width()));
    // Stays in force when even the plain variant is too wide; the text is then cut with an
    // ellipsis. Otherwise the first variant that fits wins, from fullest to barest: with widths of
    // 190, 120 and 90 in a column of 150, the time goes and the badge stays.
    statusLine_ = StatusLine::shrunk;
    for (const StatusLine line : {StatusLine::timeAndCount, StatusLine::count, StatusLine::plain}) {
        if (statusWidth(line) <= column.width()) {
            statusLine_ = line;
            break;
        }
    }
    const QRect card = cardRect();
    const int centre = card.top() + (cardHeight - ReminderSplitButton::height) / 2;
    int x = card.right() + 1 - horizontalPadding - primaryButton_->sizeHint().width();
    primaryButton_->setGeometry(x, centre, primaryButton_->sizeHint().width(), ReminderSplitButton::height);
    // The Snooze button gets its place even while it is not offered, so it is already in position
    // when it fades in.
    x -= buttonSpacing + snoozeButton_->sizeHint().width();
    snoozeButton_->setGeometry(x, centre, snoozeButton_->sizeHint().width(), ReminderSplitButton::height);
}

// --- drawing ----------------------------------------------------------------------------------

void NotificationCardView::paintStatusLine(QPainter& painter, const QRectF& line) const
{
    const VantoryTheme& theme = context_.theme();
    const Appearance appearance = context_.currentAppearance();
    const StatusParts parts = statusParts(statusLine_);
    const QPointF origin = line.topLeft();

    painter.setPen(Qt::NoPen);
    painter.setBrush(HexColor::color(meeting().calendarColorHex()).resolve(appearance));
    painter.drawEllipse(parts.dot.translated(origin));

    const bool upcoming = status().kind() == ReminderCardStatus::Kind::upcoming;
    painter.setFont(statusFont(upcoming ? QFont::Medium : QFont::DemiBold));
    painter.setPen(statusColor());
    QRectF statusRect = parts.status.translated(origin);
    QString statusText = status().text();
    // The painter's font metrics are those of the font set just above, so the cut fits the weight
    // being drawn.
    if (statusLine_ == StatusLine::shrunk) {
        statusRect.setRight(line.right());
        statusText = painter.fontMetrics().elidedText(statusText, Qt::ElideRight, int(statusRect.width()));
    }
    painter.drawText(statusRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, statusText);

    if (statusLine_ == StatusLine::timeAndCount) {
        painter.setFont(statusFont());
        painter.setPen(theme.text.tertiary.resolve(appearance));
        painter.drawText(parts.separator.translated(origin), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("·"));
        painter.setPen(theme.text.secondary.resolve(appearance));
        painter.drawText(parts.time.translated(origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         startTime());
    }
    if (!parts.badge.isEmpty()) {
        const QRectF badge = parts.badge.translated(origin);
        // Half the height as the radius turns the ends of the badge into half circles.
        const qreal radius = badge.height() / 2;
        const QPainterPath capsule = roundedInside(badge, radius, strokeWidth);
        painter.fillPath(capsule, theme.surface.elevated.resolve(appearance));
        painter.strokePath(capsule, QPen(theme.surface.stroke.resolve(appearance), strokeWidth));
        painter.setFont(badgeFont());
        painter.setPen(theme.text.secondary.resolve(appearance));
        painter.drawText(badge, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("+%1").arg(input_.hiddenCount));
    }
}

void NotificationCardView::paintCloseBackground(QPainter& painter) const
{
    if (closeOpacity_ <= 0 || input_.isPeeking)
        return;
    const VantoryTheme& theme = context_.theme();
    const Appearance appearance = context_.currentAppearance();
    const QRectF circle(closeButton_->geometry());
    painter.save();
    // Set on the painter, so shadow, fill and rim fade together with the glyph.
    painter.setOpacity(closeOpacity_);
    painter.setPen(Qt::NoPen);
    // A small soft shadow, a point below the circle.
    for (int ring = 2; ring >= 1; --ring) {
        // The wider ring comes first with an opacity of 0.06, then the narrower one with 0.09;
        // where they overlap the shadow is darker, which softens its edge.
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(0.18 / (ring + 1))));
        painter.drawEllipse(circle.translated(0, 1).adjusted(-ring * 0.6, -ring * 0.6, ring * 0.6, ring * 0.6));
    }
    painter.setBrush(ReminderColors::material(appearance));
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.surface.stroke.resolve(appearance), strokeWidth));
    painter.drawEllipse(circle.adjusted(strokeWidth / 2, strokeWidth / 2, -strokeWidth / 2, -strokeWidth / 2));
    painter.restore();
}

void NotificationCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const VantoryTheme& theme = context_.theme();
    const Appearance appearance = context_.currentAppearance();

    const QPainterPath shape = roundedInside(shapeRect(), cornerRadius, strokeWidth);
    painter.fillPath(shape, ReminderColors::material(appearance));
    painter.strokePath(shape, QPen(theme.surface.stroke.resolve(appearance), strokeWidth));
    // A peeking card ends here: the card in front covers the rest, and its own buttons are hidden.
    if (input_.isPeeking)
        return;

    // The platform's logo on a small tile.
    const QRectF tile = iconRect();
    const QPainterPath tileShape = roundedInside(tile, iconTileRadius, strokeWidth);
    painter.fillPath(tileShape, theme.surface.elevated.resolve(appearance));
    painter.strokePath(tileShape, QPen(theme.surface.stroke.resolve(appearance), strokeWidth));
    // 20 pixels, which leaves 8 on each side of the 36-pixel tile.
    const qreal logo = 16 * 1.25;
    PlatformIcon::paint(painter, QRectF(tile.center() - QPointF(logo / 2, logo / 2), QSizeF(logo, logo)),
                        meeting().platform(), theme.text.secondary.resolve(appearance));

    const QRectF title = titleRect();
    painter.setFont(titleFont());
    painter.setPen(theme.text.primary.resolve(appearance));
    for (qsizetype i = 0; i < titleLines_.size(); ++i) {
        painter.drawText(QRectF(title.left(), title.top() + i * titleLineHeight_, title.width(), titleLineHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, titleLines_[i]);
    }
    painter.save();
    const QRectF line = statusLineRect();
    // Cuts off what would run into the buttons; the two pixels above and below leave room for
    // strokes that reach past the line's height.
    painter.setClipRect(line.adjusted(0, -2, 0, 2));
    paintStatusLine(painter, line);
    painter.restore();

    // Painted last so that the circle lies over the card's corner. The glyph comes on top of it,
    // because child widgets are painted after their parent.
    paintCloseBackground(painter);
}

QString NotificationCardView::helpText(QPoint position) const
{
    if (input_.isPeeking)
        return {};
    const QPointF point(position);
    // The whole title, since the drawn one may be cut after two lines.
    if (titleRect().contains(point))
        return title();
    const StatusParts parts = statusParts(statusLine_);
    const QPointF origin = statusLineRect().topLeft();
    // Two pixels more on each side make the 6-pixel dot a target of 10.
    if (parts.dot.translated(origin).adjusted(-2, -2, 2, 2).contains(point))
        return meeting().calendarName().value_or(QStringLiteral("Calendar"));
    // Gives the start time also in the variants that leave it out of the line.
    if (parts.status.translated(origin).contains(point))
        return startTime();
    if (!parts.badge.isEmpty() && parts.badge.translated(origin).contains(point))
        return QStringLiteral("%1 more — click to show all").arg(input_.hiddenCount);
    return {};
}

// --- events -----------------------------------------------------------------------------------

void NotificationCardView::enterEvent(QEnterEvent*)
{
    setHovered(true);
}

void NotificationCardView::leaveEvent(QEvent*)
{
    setHovered(false);
}

void NotificationCardView::mousePressEvent(QMouseEvent* event)
{
    // Tested against the card's rounded shape, so presses in the margin around it or outside its
    // corners do not count.
    const QPainterPath shape = roundedInside(cardRect(), cornerRadius, 0);
    pressed_ = event->button() == Qt::LeftButton && shape.contains(event->position());
    event->accept();
}

void NotificationCardView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPainterPath shape = roundedInside(cardRect(), cornerRadius, 0);
    // A tap needs the left button pressed and released inside the card; dragging out before the
    // release cancels it.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && shape.contains(event->position());
    // Cleared before any callback runs, as the callback may remove the card.
    pressed_ = false;
    event->accept();
    if (!tapped)
        return;
    // A card with onTap hands the click over to it, and the others open the meeting's details.
    if (actions_.onTap)
        run(actions_.onTap);
    else
        run(actions_.onOpenDetail, Meeting(meeting()));
}

bool NotificationCardView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpText(help->pos());
        // Nothing to explain at this spot: a tip still open from a neighbouring part is taken
        // down.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Calendar text: shown as written, never as markup.
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), this);
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace vantory
