/*
 * Draws one meeting of the timeline as a card and turns clicks on it into actions. A new model
 * goes through modelChanged(), which renews the cached text lines, the height and the Join button;
 * painting then derives its rectangles and colours from the model, the style and the hover state.
 * The geometry methods build on each other from both edges towards the middle: the button fixes
 * the time's place, the time fixes the right end of the text column. Presses, releases and double
 * clicks share two flags and a timer, which keep a double click from also opening the detail.
 */
#include "Vantory/MenuBar/MeetingRow.h"

#include "LauncherCore/Links/MeetingPlatform.h"
#include "LauncherCore/Links/PlatformDescriptor.h"
#include "Vantory/Components/HexColor.h"
#include "Vantory/Components/PlatformIcon.h"
#include "Vantory/Shared/MeetingTimeFormatter.h"
#include "Vantory/Shared/PanelText.h"
#include "Vantory/Shell/ReadableColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantory {

namespace {

// Lengths of the row, in device-independent pixels.
constexpr qreal outerVertical = 3;
constexpr qreal outerHorizontal = 6;
constexpr qreal innerHorizontal = 12;
constexpr qreal spacing = 10;
constexpr qreal dotSize = 5;
constexpr qreal iconFrameWidth = 18;
constexpr qreal iconSize = 16;
constexpr qreal trailingWidth = 58;
constexpr qreal joinHeight = 28;
constexpr qreal titleToSubtitle = 2;
constexpr qreal badgeToSubtitle = 5;

// Applied above and below the content, so a minimal row is 6 pixels lower from this alone (2 × 4
// against 2 × 7).
qreal innerVertical(RowDensity density)
{
    return density == RowDensity::minimal ? 4 : 7;
}

// Measuring and painting both take the font from here. The current meeting is bold and therefore
// wider, which the eliding has to know.
QFont titleFont(RowDensity density, TimelineRowState state)
{
    return PanelStyle::font(density == RowDensity::minimal ? 12 : 12.5,
                            state == TimelineRowState::current ? QFont::Bold : QFont::DemiBold);
}

QFont badgeFont()
{
    return PanelStyle::font(9, QFont::Bold);
}

QFont subtitleFont()
{
    return PanelStyle::font(10.5);
}

QFont trailingFont()
{
    return PanelStyle::font(11, QFont::Medium);
}

QFont joinFont()
{
    return PanelStyle::font(11, QFont::DemiBold);
}

// Decides both the button's width and what it paints; the two must agree or the word would not fit
// the square button.
bool showsJoinText(TimelineRowState state)
{
    return state == TimelineRowState::current || state == TimelineRowState::next;
}

std::optional<QString> badgeText(TimelineRowState state)
{
    switch (state) {
    case TimelineRowState::current:
        return QStringLiteral("NOW");
    case TimelineRowState::next:
        return QStringLiteral("NEXT");
    case TimelineRowState::future:
    case TimelineRowState::past:
        break;
    }
    return std::nullopt;
}

// One pixel above and one below the line of text.
qreal badgeHeight()
{
    return QFontMetricsF(badgeFont()).height() + 2;
}

// The "arrow.up.right" glyph: a diagonal with a corner at its head.
void paintArrowUpRight(QPainter& painter, const QRectF& box, const QColor& color)
{
    QPen pen(color, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // In the 8 by 8 box used by the button the arms are 4.96 long: the corner starts at x = 3.04
    // on the top edge, turns at the top right and ends at y = 4.96.
    const qreal head = box.width() * 0.62;
    painter.drawLine(box.bottomLeft(), box.topRight());
    QPainterPath corner;
    corner.moveTo(box.right() - head, box.top());
    corner.lineTo(box.topRight());
    corner.lineTo(box.right(), box.top() + head);
    painter.drawPath(corner);
}

} // namespace

// The Join button: "Join" for the meeting now and the next one, an arrow for the others; tinted
// with the platform's colour, stronger while the row is hovered.
class MeetingRow::JoinButton final : public QAbstractButton {
public:
    // The button keeps no state of its own but reads the row's model, style and hover when it
    // paints. The row must therefore call update() on it whenever one of these changes.
    explicit JoinButton(MeetingRow* row) : QAbstractButton(row), row_(row)
    {
        setToolTip(QStringLiteral("Join"));
        setAccessibleName(QStringLiteral("Join meeting"));
        // Reachable with the Tab key, while a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        if (!showsJoinText(row_->model_.state))
            return {int(joinHeight), int(joinHeight)};
        const qreal text = QFontMetricsF(joinFont()).horizontalAdvance(QStringLiteral("Join"));
        // Ten pixels on each side of the word, rounded up so that a fractional text width is not
        // cut.
        return {int(std::ceil(text + 20)), int(joinHeight)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PanelStyle& style = *row_->style_;
        const ThemeColor& accent = accentColor(style.theme, row_->model_.meeting.platform());
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.color(accent, row_->hovered_ ? 0.22 : 0.12));
        painter.drawRoundedRect(QRectF(rect()), style.theme.radius.control, style.theme.radius.control);
        if (showsJoinText(row_->model_.state)) {
            painter.setPen(style.color(style.theme.text.primary));
            painter.setFont(joinFont());
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Join"));
        } else {
            const QRectF glyph(QPointF(0, 0), QSizeF(8, 8));
            // Moves the glyph's centre onto the button's: in a 28 by 28 button from (4, 4) to (14,
            // 14), so it covers 10 to 18 both ways.
            paintArrowUpRight(painter, glyph.translated(QRectF(rect()).center() - glyph.center()),
                              style.color(style.theme.text.secondary));
        }
    }

private:
    MeetingRow* row_;
};

// Style and actions are kept as pointers and must outlive the row. The button is made before
// modelChanged(), which uses it.
MeetingRow::MeetingRow(const PanelStyle* style, const MeetingRowActions* actions, Model model, QWidget* parent)
    : QWidget(parent),
      style_(style),
      actions_(actions),
      model_(std::move(model))
{
    // Started by the release of a click; when it runs out undisturbed, the click was a single one.
    singleClick_.setSingleShot(true);
    connect(&singleClick_, &QTimer::timeout, this, [this] {
        const Meeting meeting = model_.meeting; // the action may remove this row
        if (actions_->onShowDetail)
            actions_->onShowDetail(meeting);
    });
    join_ = new JoinButton(this);
    connect(join_, &QAbstractButton::clicked, this, [this] {
        const Meeting meeting = model_.meeting;
        if (actions_->onJoin)
            actions_->onJoin(meeting);
    });
    // Compares against an empty model, so the initial setup takes the same path as later changes.
    modelChanged(Model{});
}

QAbstractButton* MeetingRow::joinButton() const
{
    return join_;
}

void MeetingRow::setModel(Model model)
{
    // An equal model costs neither layout nor repaint.
    if (model == model_)
        return;
    // The new model is in place before modelChanged() runs, which reads model_ and uses the
    // previous one only for comparison.
    Model previous = std::exchange(model_, std::move(model));
    modelChanged(previous);
}

void MeetingRow::modelChanged(const Model& previous)
{
    const Meeting& meeting = model_.meeting;
    // The title line is rebuilt only when the title changed. The null test covers the first call,
    // where a title equal to that of the empty model would otherwise be skipped.
    if (meeting.title() != previous.meeting.title() || titleLine_.isNull())
        titleLine_ = PanelText::singleLine(meeting.title());
    subtitleLine_ = platformAndCalendarSubtitle(meeting);
    if (subtitleLine_)
        subtitleLine_ = PanelText::singleLine(*subtitleLine_);
    join_->setVisible(meeting.url().has_value());
    setAccessibleName(titleLine_);
    setAccessibleDescription(trailingText());
    // Density, state, subtitle or link may change the height; the layout is asked to measure again
    // only if the row's present height no longer fits.
    if (preferredHeight() != height())
        updateGeometry();
    // Called directly because a model change that leaves the row's size alone brings no resize
    // event, yet the button may switch between word and arrow.
    layoutJoinButton();
    update();
    join_->update();
}

QSize MeetingRow::sizeHint() const
{
    return {340, preferredHeight()};
}

// The tallest of text column, button and icon, plus both paddings. With a title line of 16, a
// subtitle of 13, no badge, a link and a density other than minimal: the column is 16 + 2 + 13 =
// 31, more than the button's 28, and 31 + 14 + 6 gives 51.
int MeetingRow::preferredHeight() const
{
    qreal column = QFontMetricsF(titleFont(model_.density, model_.state)).height();
    if (badgeText(model_.state) || subtitleLine_)
        column += titleToSubtitle
                  + std::max(badgeText(model_.state) ? badgeHeight() : 0.0,
                             subtitleLine_ ? QFontMetricsF(subtitleFont()).height() : 0.0);
    const qreal content = std::max({column, model_.meeting.url() ? joinHeight : 0.0, iconSize});
    return int(std::ceil(content + 2 * innerVertical(model_.density) + 2 * outerVertical));
}

QRectF MeetingRow::cardRect() const
{
    return QRectF(rect()).adjusted(outerHorizontal, outerVertical, -outerHorizontal, -outerVertical);
}

void MeetingRow::layoutJoinButton()
{
    // Without a link the button is hidden and keeps its old geometry; trailingRect() makes the
    // same test and so does not read it.
    if (!model_.meeting.url())
        return;
    const QSize size = join_->sizeHint();
    const QRectF card = cardRect();
    // Rounded to whole pixels, as widget geometry requires. In a row 340 wide the card ends at
    // 334, so the 28-pixel arrow button starts at 334 - 12 - 28 = 294.
    join_->setGeometry(int(std::round(card.right() - innerHorizontal - size.width())),
                       int(std::round(card.center().y() - size.height() / 2.0)), size.width(), size.height());
}

QColor MeetingRow::calendarColor() const
{
    return style_->color(HexColor::color(model_.meeting.calendarColorHex()));
}

// Returns a reference into the theme passed in, so it is valid only as long as that theme.
const ThemeColor& MeetingRow::accentColor(const VantoryTheme& theme, MeetingPlatform platform)
{
    switch (platform) {
    case MeetingPlatform::zoom:
        return theme.accent.platformZoom;
    case MeetingPlatform::meet:
    case MeetingPlatform::hangouts:
        return theme.accent.platformMeet;
    case MeetingPlatform::teams:
        return theme.accent.platformTeams;
    case MeetingPlatform::webex:
        return theme.accent.platformWebex;
    case MeetingPlatform::ringCentral:
        return theme.accent.platformRingCentral;
    case MeetingPlatform::amazonChime:
        return theme.accent.platformAmazonChime;
    case MeetingPlatform::goToMeeting:
        return theme.accent.platformGoToMeeting;
    case MeetingPlatform::whereby:
        return theme.accent.platformWhereby;
    case MeetingPlatform::faceTime:
    case MeetingPlatform::phone:
        return theme.accent.platformPhone;
    case MeetingPlatform::unknown:
        return theme.text.secondary;
    // Every platform without a case of its own ends here, including one added to the enumeration
    // later; the compiler will not point it out.
    default:
        return theme.accent.platformJitsi;
    }
}

std::optional<QString> MeetingRow::platformAndCalendarSubtitle(const Meeting& meeting)
{
    // The calendar name is shown as given: a blank name is still a name, an empty one is not.
    const std::optional<QString> calendar =
        meeting.calendarName() && !meeting.calendarName()->isEmpty() ? meeting.calendarName() : std::nullopt;
    // Without a known platform the calendar name stands alone. If that is missing too, the result
    // is empty and the row loses its subtitle.
    if (meeting.platform() == MeetingPlatform::unknown)
        return calendar;
    QString subtitle = descriptor(meeting.platform()).displayName;
    if (calendar)
        subtitle += QStringLiteral(" \u00B7 ") + *calendar;
    return subtitle;
}

QString MeetingRow::trailingText() const
{
    // Tested first, so that an all-day meeting does not show its start as a time.
    if (model_.meeting.isAllDay())
        return QStringLiteral("All day");
    return MeetingTimeFormatter::time(model_.meeting.startDate(), model_.timeZone, model_.use24HourClock);
}

QColor MeetingRow::backgroundColor() const
{
    return backgroundColor(hovered_);
}

// Takes the hover as an argument so that rowColors() can ask for both looks whatever the pointer
// does. Hovering overrides the state's colour.
QColor MeetingRow::backgroundColor(bool hovered) const
{
    const VantoryTheme& theme = style_->theme;
    const bool dark = style_->isDark();
    if (hovered)
        return style_->color(theme.surface.elevated, dark ? 1.4 : 1.0);
    switch (model_.state) {
    case TimelineRowState::current:
        return style_->color(theme.accent.current, dark ? 0.1 : 0.08);
    case TimelineRowState::next:
        return PanelStyle::withOpacity(calendarColor(), dark ? 0.16 : 0.09);
    case TimelineRowState::future:
        return PanelStyle::withOpacity(calendarColor(), dark ? 0.06 : 0.045);
    case TimelineRowState::past:
        break;
    }
    return PanelStyle::withOpacity(calendarColor(), dark ? 0.045 : 0.035);
}

QColor MeetingRow::strokeColor() const
{
    if (model_.state == TimelineRowState::current)
        return style_->color(style_->theme.accent.current, 0.22);
    return style_->color(style_->theme.surface.stroke);
}

QColor MeetingRow::badgeBackground() const
{
    // White reads on the violet only once it is deepened; the NEXT tint is faint enough as it is.
    if (model_.state == TimelineRowState::current)
        return ReadableColor::on(style_->color(style_->theme.accent.current), {QColor(Qt::white)});
    return style_->color(accentColor(style_->theme, model_.meeting.platform()), 0.16);
}

QColor MeetingRow::badgeForeground() const
{
    // badgeBackground() has already been adjusted for white in this state, so no further search
    // for a readable colour is needed.
    if (model_.state == TimelineRowState::current)
        return Qt::white;
    const QColor tint = style_->isDark() ? style_->color(accentColor(style_->theme, model_.meeting.platform()))
                                         : style_->color(style_->theme.text.primary);
    // The platform's tint on a faint wash of itself reads only once it is lighter (or deeper): the
    // badge lies on the row, which is the calendar's colour at rest and the elevated grey hovered.
    // A translucent tint that still lets too much of the badge through (the secondary grey of a
    // meeting without a platform, already white) is taken as it looks on the badge.
    const QColor badge = badgeBackground();
    // At rest first, hovered second. The text has to read on both, so its colour need not change
    // when the pointer enters.
    const QList<QColor> rows = rowColors();
    return ReadableColor::solidOn(tint, {ReadableColor::over(badge, rows[0]), ReadableColor::over(badge, rows[1])});
}

QList<QColor> MeetingRow::rowColors() const
{
    const QColor window = style_->color(style_->theme.surface.background);
    // The row's backgrounds may be translucent; laying them over the window colour gives the
    // colours actually seen, against which contrast can be measured.
    return {ReadableColor::over(backgroundColor(false), window), ReadableColor::over(backgroundColor(true), window)};
}

QColor MeetingRow::secondaryTextColor() const
{
    // The theme's secondary grey, white at 60 % in dark, falls to 4.4:1 on a NEXT row lit in a
    // light calendar colour on a desktop's own dark grey.
    return ReadableColor::solidOn(style_->color(style_->theme.text.secondary), rowColors());
}

// Has to match the steps paintEvent() takes for dot and icon: 6 + 12 + 5 + 10 + 18 + 10 = 61.
qreal MeetingRow::columnLeft() const
{
    return cardRect().left() + innerHorizontal + dotSize + spacing + iconFrameWidth + spacing;
}

qreal MeetingRow::secondLineHeight() const
{
    // Zero tells titleRect() to leave out the gap as well, which centres a lone title.
    // preferredHeight() repeats this choice of the taller item, so a change here belongs there
    // too.
    if (!badgeText(model_.state) && !subtitleLine_)
        return 0;
    return std::max(badgeText(model_.state) ? badgeHeight() : 0.0,
                    subtitleLine_ ? QFontMetricsF(subtitleFont()).height() : 0.0);
}

qreal MeetingRow::secondLineCenter() const
{
    // Badge and subtitle are both centred on this line, so they align although their heights
    // differ. titleRect() must not call this in turn, or the two would recurse.
    return titleRect().bottom() + titleToSubtitle + secondLineHeight() / 2;
}

QRectF MeetingRow::badgeRect() const
{
    const std::optional<QString> badge = badgeText(model_.state);
    if (!badge)
        return {};
    // Five pixels beside the text at each end.
    const qreal width = QFontMetricsF(badgeFont()).horizontalAdvance(*badge) + 10;
    return QRectF(columnLeft(), secondLineCenter() - badgeHeight() / 2, width, badgeHeight());
}

QRectF MeetingRow::trailingRect() const
{
    const QRectF card = cardRect();
    // Reads the button's actual geometry, so layoutJoinButton() must have run for the current size
    // and model. In a row 340 wide with the arrow button at 294 the time spans 226 to 284; without
    // a link it spans 264 to 322.
    const qreal right = model_.meeting.url() ? join_->geometry().left() - spacing : card.right() - innerHorizontal;
    const qreal height = QFontMetricsF(trailingFont()).height();
    return QRectF(right - trailingWidth, card.center().y() - height / 2, trailingWidth, height);
}

qreal MeetingRow::columnRight() const
{
    // In a very narrow row the time would reach into the text column; the limit makes the title's
    // width zero, not negative.
    return std::max(columnLeft(), trailingRect().left() - spacing);
}

QRectF MeetingRow::titleRect() const
{
    const qreal height = QFontMetricsF(titleFont(model_.density, model_.state)).height();
    const qreal secondLine = secondLineHeight();
    // Title and second line are centred as one block. With lines of 16 and 13 in a row 51 high,
    // the block is 31 high around 25.5: the title starts at 10 and ends at 26, and the second line
    // is centred at 34.5.
    const qreal columnHeight = height + (secondLine > 0 ? titleToSubtitle + secondLine : 0);
    return QRectF(columnLeft(), cardRect().center().y() - columnHeight / 2, columnRight() - columnLeft(), height);
}

QRectF MeetingRow::subtitleRect() const
{
    if (!subtitleLine_)
        return {};
    // Follows the badge if there is one, otherwise starts flush with the title.
    const qreal left = badgeText(model_.state) ? badgeRect().right() + badgeToSubtitle : columnLeft();
    const qreal height = QFontMetricsF(subtitleFont()).height();
    return QRectF(left, secondLineCenter() - height / 2, std::max(0.0, columnRight() - left), height);
}

void MeetingRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const VantoryTheme& theme = style_->theme;
    const QRectF card = cardRect();
    const qreal radius = theme.radius.control + 1;

    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColor());
    painter.drawRoundedRect(card, radius, radius);
    painter.setPen(QPen(strokeColor(), 1));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width so that the one-pixel line lies wholly inside the card; the
    // radius shrinks by the same half to stay concentric.
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const qreal centerY = card.center().y();
    qreal x = card.left() + innerHorizontal;

    painter.setPen(Qt::NoPen);
    painter.setBrush(calendarColor());
    painter.drawEllipse(QRectF(x, centerY - dotSize / 2, dotSize, dotSize));
    x += dotSize + spacing;

    // The 16-pixel icon sits in its 18-pixel frame with one pixel on either side.
    PlatformIcon::paint(painter,
                        QRectF(x + (iconFrameWidth - iconSize) / 2, centerY - iconSize / 2, iconSize, iconSize),
                        model_.meeting.platform(), style_->color(theme.text.secondary));

    // Worked out once for both the time and the subtitle, as it involves a contrast search over
    // the row's colours.
    const QColor secondary = secondaryTextColor();
    const QRectF trailing = trailingRect();
    painter.setFont(trailingFont());
    painter.setPen(secondary);
    painter.drawText(trailing, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, trailingText());

    // The text column: title, then badge and subtitle, in the rectangles the row reports.
    const QRectF titleBox = titleRect();
    // Must be the font set on the painter next, or the title would be elided to the wrong width.
    const QFontMetricsF titleMetrics(titleFont(model_.density, model_.state));
    painter.setFont(titleFont(model_.density, model_.state));
    painter.setPen(style_->color(theme.text.primary));
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     titleMetrics.elidedText(titleLine_, Qt::ElideRight, titleBox.width()));

    if (const std::optional<QString> badge = badgeText(model_.state)) {
        const QRectF capsule = badgeRect();
        painter.setPen(Qt::NoPen);
        painter.setBrush(badgeBackground());
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(badgeFont());
        painter.setPen(badgeForeground());
        painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, *badge);
    }
    if (subtitleLine_) {
        const QRectF subtitle = subtitleRect();
        painter.setFont(subtitleFont());
        painter.setPen(secondary);
        painter.drawText(subtitle, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         QFontMetricsF(subtitleFont()).elidedText(*subtitleLine_, Qt::ElideRight, subtitle.width()));
    }
}

void MeetingRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The button hangs on the card's right edge, and the time and text column follow its position.
    layoutJoinButton();
}

void MeetingRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void MeetingRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void MeetingRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Drops the hover together with the enabled state, in line with followPointer(), which does
    // not light a disabled row.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setHovered(false);
}

void MeetingRow::followPointer(const QWidget* underPointer)
{
    // Sets the hover from the widget under the pointer instead of from enter and leave events. A
    // child such as the Join button counts as the row; null clears the hover.
    setHovered(isEnabled() && underPointer && (underPointer == this || isAncestorOf(underPointer)));
}

void MeetingRow::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    update();
    // The button is a widget of its own and its tint depends on the row's hover, so it is
    // repainted too.
    join_->update();
}

void MeetingRow::mousePressEvent(QMouseEvent* event)
{
    // A press with another button clears the flag, so its release cannot count as a click.
    pressed_ = event->button() == Qt::LeftButton;
    // A double click arrives as press, release, double-click, release; a new press starts afresh
    // even when that last release went elsewhere.
    doubleClicked_ = false;
    event->accept();
}

void MeetingRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs a left press that began on this row and a release still inside it; dragging
    // out before letting go cancels it.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (!click)
        return;
    if (doubleClicked_) {
        doubleClicked_ = false; // the release that ends a double click
        return;
    }
    // The detail opens only once a second click can no longer make this a double click.
    singleClick_.start(QApplication::doubleClickInterval());
}

void MeetingRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The first release of the pair started the timer; stopping it here keeps the detail from
    // opening on top of the join.
    singleClick_.stop();
    doubleClicked_ = true;
    // Qt sends the double-click event in place of the second press. Setting the flag lets the
    // closing release pass as a click, reach the doubleClicked_ test and be swallowed there.
    pressed_ = true;
    if (!model_.meeting.url())
        return; // without a link a double click does nothing, not even the detail
    // A copy, because the action may replace the model or remove the row while it still uses the
    // meeting. Nothing of the row is touched after the call.
    const Meeting meeting = model_.meeting;
    if (actions_->onJoin)
        actions_->onJoin(meeting);
}

void MeetingRow::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A detail still pending from a click just before must not open while the menu is up.
    singleClick_.stop();
    const Meeting meeting = model_.meeting;
    if (actions_->onContextMenu)
        actions_->onContextMenu(meeting, event->globalPos());
}

} // namespace vantory
