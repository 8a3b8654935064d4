/*
 * Builds a fixed-size card for one meeting: a header, an optional invitation box, optional notes
 * and a row of actions. The constructor makes the sections once from the stored meeting; later
 * changes touch only folding, the copy confirmation and colours. Labels are tagged with a tone as
 * they are made, and applyColors then finds them and colours them, so it has to run after the
 * sections are built and after each change of style. Parts that paint themselves read the style as
 * they draw. Some widgets exist only for certain meetings, so code that reaches them must test for
 * them or be started by them.
 */
#include "Vantory/MenuBar/MeetingDetailView.h"

#include "LauncherCore/Panel/MeetingDetailText.h"
#include "Vantory/Components/MeetingActions.h"
#include "Vantory/Components/PaletteSymbolIcon.h"
#include "Vantory/Components/PlatformIcon.h"
#include "Vantory/Components/Symbol.h"
#include "Vantory/Components/SymbolButton.h"
#include "Vantory/MenuBar/MeetingRow.h"
#include "Vantory/Shared/ClampedLabel.h"
#include "Vantory/Shared/MeetingTimeFormatter.h"
#include "Vantory/Shared/PanelBox.h"
#include "Vantory/Shared/PanelText.h"
#include "Vantory/Shell/ReadableColor.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace vantory {

namespace {

// The rank of a text, stored on its widget as an int and turned into a theme colour by
// applyColors.
enum class Tone { primary, secondary, tertiary };

// Labels remember the text colour they take from the theme, so a new appearance can recolour them.
const char* const toneProperty = "vantoryTone";

void setTone(QWidget* widget, Tone tone)
{
    // Sets no colour by itself. A widget tagged after applyColors has run keeps its old colour
    // until the next run.
    widget->setProperty(toneProperty, int(tone));
}

QLabel* plainLabel(const QString& text, const QFont& font, Tone tone, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Without this a QLabel guesses the format, and text that looks like markup would be rendered
    // as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    setTone(label, tone);
    return label;
}

// The platform's logo, 16 by 16 in an 18-wide frame, 2 below the top.
class IconView final : public QWidget {
public:
    IconView(const PanelStyle* style, MeetingPlatform platform, QWidget* parent)
        : QWidget(parent),
          style_(style),
          platform_(platform)
    {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The offsets fill the 18 by 18 frame to its lower edge: 2 + 16 is 18 down, and 1 + 16
        // leaves 1 free at the right.
        PlatformIcon::paint(painter, QRectF(1, 2, 16, 16), platform_, style_->color(style_->theme.text.secondary));
    }

private:
    const PanelStyle* style_;
    MeetingPlatform platform_;
};

// A glyph in a 14-wide frame, for the detail lines and the notes heading.
class GlyphView final : public QWidget {
public:
    GlyphView(const PanelStyle* style, QString symbol, qreal size, QWidget* parent)
        : QWidget(parent),
          style_(style),
          symbol_(std::move(symbol)),
          size_(size)
    {
        // The height follows the glyph with 1 to spare above and below. A size of 10 gives a frame
        // of 14 by 12, and paintEvent then centres the glyph at (2, 1).
        setFixedSize(14, int(std::ceil(size + 2)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Symbol::paint(painter, QRectF((width() - size_) / 2, (height() - size_) / 2, size_, size_), symbol_,
                      style_->color(style_->theme.text.secondary));
    }

private:
    const PanelStyle* style_;
    QString symbol_;
    qreal size_;
};

// The disclosure chevron in `box` (8 by 8), pointing right or down, in a bold stroke: the symbol's
// own hairline at this size shows only its anti-aliased edge, lighter than the colour it is given.
void paintChevron(QPainter& painter, const QRectF& box, bool down, const QColor& color)
{
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal unit = box.width() / 8;
    // Maps a point on an 8 by 8 grid into the box. For the downward chevron x and y change places,
    // which mirrors the shape on its diagonal: the tip at (5.25, 4) moves to (4, 5.25), so one set
    // of points serves both directions.
    const auto at = [&](qreal x, qreal y) {
        return down ? box.topLeft() + QPointF(y, x) * unit : box.topLeft() + QPointF(x, y) * unit;
    };
    const QPointF points[] = {at(2.5, 1.25), at(5.25, 4), at(2.5, 6.75)};
    painter.drawPolyline(points, 3);
    painter.restore();
}

QPushButton* smallButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(PanelStyle::font(11));
    // In a QDialog a push button is auto-default, and would take over the default role from Join
    // when it gets the focus.
    button->setAutoDefault(false);
    button->setIconSize(QSize(12, 12));
    return button;
}

} // namespace

// "Participants", the count and a chevron; opens and folds the participant summary.
class MeetingDetailView::DisclosureButton final : public QAbstractButton {
public:
    DisclosureButton(MeetingDetailView* view, qsizetype count) : QAbstractButton(view), view_(view), count_(count)
    {
        setCursor(Qt::PointingHandCursor);
        // Reached with the Tab key, while a click does not move the focus here.
        setFocusPolicy(Qt::TabFocus);
        updateAccessibleName();
    }

    void updateAccessibleName()
    {
        // The name tells what a click will do, not the present state, so toggleParticipants has to
        // call this after each change.
        setAccessibleName(view_->participantsExpanded_ ? QStringLiteral("Hide participants")
                                                       : QStringLiteral("Show participants"));
    }

    QSize sizeHint() const override
    {
        // The width is the right edge of the last part, so the hint follows the same chain of
        // rectangles as the painting. The height is at least 14, which leaves 1 above and below
        // the 12-high symbol; a font 15.2 high gives 16.
        return {int(std::ceil(chevronRect().right())), int(std::ceil(std::max(14.0, QFontMetricsF(font()).height())))};
    }

    // Where the parts are drawn, left to right: the symbol, "Participants", the count, the chevron.
    QRectF labelRect() const
    {
        // Starts after the 12-wide symbol and a gap of 5. The extra 1 in the width gives the text
        // some slack so that rounding does not cut it; the next part takes it off again.
        return {12 + 5, 0, QFontMetricsF(font()).horizontalAdvance(label()) + 1, qreal(height())};
    }
    QRectF countRect() const
    {
        // Measured from the true end of the label. With a label 60 wide, its rectangle runs from
        // 17 to 78 and the count starts at 82, which is 5 after 77. A count 12 wide then ends its
        // rectangle at 95, and the chevron starts at 99.
        return {labelRect().right() - 1 + 5, 0, QFontMetricsF(font()).horizontalAdvance(count()) + 1, qreal(height())};
    }
    QRectF chevronRect() const { return {countRect().right() - 1 + 5, height() / 2.0 - 4, 8, 8}; }

    // "Participants" in the secondary grey, the count in the tertiary one and the chevron in the
    // secondary one, each deepened or lightened until it reads on the invitation box: the two texts,
    // small, in their thin strokes; the chevron at 3:1, a glyph's ratio.
    QColor labelColor() const
    {
        const PanelStyle& style = view_->style_;
        return ReadableColor::thinStrokesOn(style.color(style.theme.text.secondary), {boxColor()});
    }
    QColor countColor() const
    {
        const PanelStyle& style = view_->style_;
        return ReadableColor::thinStrokesOn(style.color(style.theme.text.tertiary), {boxColor()});
    }
    QColor chevronColor() const
    {
        const PanelStyle& style = view_->style_;
        return ReadableColor::solidOn(style.color(style.theme.text.secondary), {boxColor()},
                                      ReadableColor::graphicRatio);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PanelStyle& style = view_->style_;
        const QColor secondary = style.color(style.theme.text.secondary);
        const qreal mid = height() / 2.0;
        Symbol::paint(painter, QRectF(0, mid - 6, 12, 12), u"person.2", secondary);
        painter.setFont(font());
        painter.setPen(labelColor());
        painter.drawText(labelRect(), Qt::AlignVCenter, label());
        painter.setPen(countColor());
        painter.drawText(countRect(), Qt::AlignVCenter, count());
        paintChevron(painter, chevronRect(), view_->participantsExpanded_, chevronColor());
    }

private:
    static QString label() { return QStringLiteral("Participants"); }
    QString count() const { return QString::number(count_); }
    // The invitation box the button lies in, over the card.
    QColor boxColor() const
    {
        const PanelStyle& style = view_->style_;
        // The same blend that applyColors makes for labels in the invitation box, so both judge
        // contrast against one background. Change the two together.
        return ReadableColor::over(style.color(style.theme.surface.elevated),
                                   style.color(style.theme.surface.background));
    }

    MeetingDetailView* view_;
    qsizetype count_;
};

MeetingDetailView::MeetingDetailView(const PanelStyle& style, Meeting meeting, Display display, Actions actions,
                                     QWidget* parent)
    : QWidget(parent),
      style_(style),
      meeting_(std::move(meeting)),
      display_(std::move(display)),
      actions_(std::move(actions))
{
    // The card does not grow with its content, so long texts are clamped and the notes scroll.
    setFixedSize(width, height);
    setPalette(style_.palette(palette()));
    setAccessibleName(PanelText::singleLine(meeting_.title()));

    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(14, 14, 14, 14);
    card->setSpacing(12);
    card->addWidget(makeHeader());
    if (MeetingDetailText::hasInviteDetails(meeting_))
        card->addWidget(makeInviteBox());
    // No preview means no notes section. Whichever branch runs supplies the stretch that takes up
    // the spare height and keeps the divider and the actions at the bottom.
    const std::optional<QString> notes = MeetingDetailText::inviteNotesPreview(meeting_.notes());
    if (notes)
        card->addWidget(makeNotesSection(*notes), 1);
    else
        card->addStretch(1);
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("divider"));
    card->addWidget(divider);
    card->addWidget(makeActionsRow());

    copyConfirmation_.setSingleShot(true);
    copyConfirmation_.setInterval(copyConfirmationMSecs);
    // Puts the button back after a copy. The timer is started by copyLink, which has already used
    // copyLink_ by then, so the button exists here.
    connect(&copyConfirmation_, &QTimer::timeout, this, [this] {
        didCopyLink_ = false;
        copyLink_->setText(QStringLiteral("Copy link"));
        copyLink_->setIcon(Symbol::icon(u"link", style_.color(style_.theme.text.primary), 12));
    });
    // Comes last because it looks for the tagged labels among the children and uses hide_ without
    // a test.
    applyColors();
}

MeetingDetailView::~MeetingDetailView() = default;

QString MeetingDetailView::timeRangeText(const Meeting& meeting, const Display& display)
{
    // An all-day meeting keeps the calendar date it has in the system zone, whatever zone is shown.
    const QDate date =
        meeting.startDate().toDateTime(meeting.isAllDay() ? display.allDayZone : display.timeZone).date();
    // Takes the chosen date to its first moment in the shown zone, because dayLabel is given that
    // zone. Say an all-day meeting starts on 6 March at 00:00 in a zone one hour ahead of UTC and
    // the card shows UTC: the start itself is 23:00 on the 5th, but the label is asked for 00:00
    // on the 6th.
    const QDateTime dayStart = date.startOfDay(display.timeZone);
    // startOfDay is invalid when the zone skips the whole date; the meeting's own start then
    // stands in.
    const Instant day = dayStart.isValid() ? Instant::fromDateTime(dayStart) : meeting.startDate();
    const QString label = MeetingTimeFormatter::dayLabel(day, display.now, display.timeZone);
    if (meeting.isAllDay())
        return label + QStringLiteral(" \u00B7 All day");
    const QString start = MeetingTimeFormatter::time(meeting.startDate(), display.timeZone, display.use24HourClock);
    const QString end = MeetingTimeFormatter::time(meeting.endDate(), display.timeZone, display.use24HourClock);
    return label + QStringLiteral(" \u00B7 ") + start + QStringLiteral(" \u2013 ") + end;
}

QWidget* MeetingDetailView::makeHeader()
{
    auto* header = new QWidget(this);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    controls->addStretch(1);
    if (meeting_.url()) {
        join_ = smallButton(QStringLiteral("Join"), header);
        join_->setDefault(true);
        join_->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
        // In the button's own text colour, chosen again whenever the button's palette changes:
        // on a switch of scheme the button may take its new palette only after the card hears of it.
        PaletteSymbolIcon::set(join_, QStringLiteral("arrow.up.right"), QPalette::ButtonText, 12);
        connect(join_, &QPushButton::clicked, this, [this] {
            // Hands over a local copy, so the argument does not refer to a member of the card
            // while the callback runs.
            const Meeting meeting = meeting_;
            if (actions_.onJoin)
                actions_.onJoin(meeting);
        });
        controls->addWidget(join_);
    } else {
        noLink_ =
            plainLabel(QStringLiteral("No join link"), PanelStyle::font(10, QFont::Medium), Tone::secondary, header);
        noLink_->setAccessibleName(QStringLiteral("No join link"));
        // The glyph gets a pointer to the card's own style_, as do the other helper widgets here,
        // so it sees the new style once setStyle has replaced the contents.
        controls->addWidget(new GlyphView(&style_, QStringLiteral("link"), 10, header));
        controls->addWidget(noLink_);
    }
    close_ = new SymbolButton(&style_, QStringLiteral("xmark"), 10, QStringLiteral("Close"),
                              QStringLiteral("Close detail"), header);
    close_->setFixedSize(24, 24);
    connect(close_, &QToolButton::clicked, this, [this] {
        if (actions_.onClose)
            actions_.onClose();
    });
    controls->addWidget(close_);
    column->addLayout(controls);

    auto* summary = new QHBoxLayout;
    summary->setSpacing(10);
    summary->addWidget(new IconView(&style_, meeting_.platform(), header), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = new ClampedLabel(2, header);
    title_->setFont(PanelStyle::font(15, QFont::Bold));
    title_->setFullText(meeting_.title());
    setTone(title_, Tone::primary);
    texts->addWidget(title_);
    time_ = plainLabel(timeRangeText(meeting_, display_), PanelStyle::font(11, QFont::Medium), Tone::secondary, header);
    texts->addWidget(time_);
    // Without a subtitle no label is added, so no empty line or spacing is left under the time.
    if (const std::optional<QString> subtitle = MeetingRow::platformAndCalendarSubtitle(meeting_)) {
        subtitle_ =
            plainLabel(PanelText::singleLine(*subtitle), PanelStyle::font(10, QFont::Medium), Tone::secondary, header);
        texts->addWidget(subtitle_);
    }
    summary->addLayout(texts, 1);
    column->addLayout(summary);
    return header;
}

QWidget* MeetingDetailView::makeDetailLine(const QString& symbol, const QString& title, const QString& value)
{
    // Made without a parent; the layout it is added to hands it to the invitation box. Until then
    // the caller has the only hold on it.
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new GlyphView(&style_, symbol, 10, line), 0, Qt::AlignTop);
    row->addWidget(plainLabel(title, PanelStyle::font(10, QFont::DemiBold), Tone::secondary, line), 0, Qt::AlignTop);
    auto* text = new ClampedLabel(2, line);
    text->setFont(PanelStyle::font(10, QFont::Medium));
    text->setFullText(value);
    setTone(text, Tone::primary);
    row->addWidget(text, 1, Qt::AlignTop);
    return line;
}

QWidget* MeetingDetailView::makeInviteBox()
{
    auto* box = new PanelBox(&style_, this);
    // Kept so that applyColors can tell which labels lie on the box and which on the card.
    inviteBox_ = box;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(9, 9, 9, 9);
    column->setSpacing(7);
    if (meeting_.location() && !meeting_.location()->isEmpty())
        column->addWidget(
            makeDetailLine(QStringLiteral("mappin.and.ellipse"), QStringLiteral("Location"), *meeting_.location()));
    const std::optional<MeetingParticipant>& organizer = meeting_.organizer();
    // With participants, the organizer shares a row with the disclosure button; without them, the
    // organizer gets a line alone. With neither, the box holds at most the location.
    if (!meeting_.participants().isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        if (organizer)
            row->addWidget(makeDetailLine(QStringLiteral("person.crop.circle"), QStringLiteral("Organizer"),
                                          organizer->displayName()),
                           1);
        // With an organizer, the detail line already takes the spare width. Without one, this
        // stretch takes it and keeps the disclosure button at the right.
        row->addStretch(organizer ? 0 : 1);
        auto* disclosure = new DisclosureButton(this, meeting_.participants().size());
        // Every rectangle of the button is measured with its font, so a change here also moves the
        // parts and alters the size hint.
        disclosure->setFont(PanelStyle::font(10, QFont::DemiBold));
        participants_ = disclosure;
        connect(disclosure, &QAbstractButton::clicked, this, &MeetingDetailView::toggleParticipants);
        row->addWidget(disclosure, 0, Qt::AlignTop);
        column->addLayout(row);
        summary_ = new ClampedLabel(3, box);
        summary_->setFont(PanelStyle::font(10, QFont::Medium));
        summary_->setFullText(MeetingDetailText::participantSummary(meeting_));
        setTone(summary_, Tone::secondary);
        // Starts folded. The text is filled in already, so toggleParticipants just has to show or
        // hide the label.
        summary_->hide();
        column->addWidget(summary_);
    } else if (organizer) {
        column->addWidget(makeDetailLine(QStringLiteral("person.crop.circle"), QStringLiteral("Organizer"),
                                         organizer->displayName()));
    }
    return box;
}

QWidget* MeetingDetailView::makeNotesSection(const QString& preview)
{
    auto* section = new QWidget(this);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(new GlyphView(&style_, QStringLiteral("text.alignleft"), 10, section));
    heading->addWidget(
        plainLabel(QStringLiteral("Invite notes"), PanelStyle::font(10, QFont::DemiBold), Tone::secondary, section));
    heading->addStretch(1);
    column->addLayout(heading);

    auto* box = new PanelBox(&style_, section);
    auto* inside = new QVBoxLayout(box);
    inside->setContentsMargins(1, 1, 1, 1);
    notes_ = new QPlainTextEdit(box);
    notes_->setReadOnly(true);
    notes_->setFrameShape(QFrame::NoFrame);
    notes_->setFont(PanelStyle::font(11));
    // Read-only text that can still be selected, by mouse or keyboard, and so copied.
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notes_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    notes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    notes_->document()->setDocumentMargin(8);
    // The editor and its viewport each fill their own background by default; both are turned off
    // so that the box behind shows through.
    notes_->viewport()->setAutoFillBackground(false);
    notes_->setAutoFillBackground(false);
    // Plain text: the notes of an invitation are shown as written, markup included.
    notes_->setPlainText(preview);
    setTone(notes_, Tone::primary);
    inside->addWidget(notes_);
    // The stretch lets the box take all height left by the heading, and longer notes scroll inside
    // it.
    column->addWidget(box, 1);
    return section;
}

QWidget* MeetingDetailView::makeActionsRow()
{
    auto* row = new QWidget(this);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    if (meeting_.url()) {
        copyLink_ = smallButton(QStringLiteral("Copy link"), row);
        connect(copyLink_, &QPushButton::clicked, this, &MeetingDetailView::copyLink);
        buttons->addWidget(copyLink_);
    }
    // A meeting that cannot be opened gets no button at all, which is why applyColors tests
    // calendar_ before setting its icon.
    if (MeetingActions::canOpenInCalendar(meeting_, actions_.calendarOpener)) {
        calendar_ = smallButton(QStringLiteral("Calendar"), row);
        calendar_->setToolTip(QStringLiteral("Open in Calendar"));
        connect(calendar_, &QPushButton::clicked, this,
                [this] { MeetingActions::openInCalendar(meeting_, actions_.calendarOpener); });
        buttons->addWidget(calendar_);
    }
    buttons->addStretch(1);
    hide_ = smallButton(QStringLiteral("Hide"), row);
    hide_->setToolTip(
        QStringLiteral("Hide this meeting from the menu bar and list. Restore it in Settings \u203A Calendars."));
    connect(hide_, &QPushButton::clicked, this, [this] {
        // A local copy for the callback, for the same reason as in the Join handler.
        const Meeting meeting = meeting_;
        if (actions_.onDismissMeeting)
            actions_.onDismissMeeting(meeting);
    });
    buttons->addWidget(hide_);
    return row;
}

QRectF MeetingDetailView::participantsLabelRect() const
{
    // In the button's own coordinates, not the card's, and empty when the meeting has no
    // participants. The cast holds because makeInviteBox puts a DisclosureButton in participants_.
    // The two methods below work alike.
    return participants_ ? static_cast<DisclosureButton*>(participants_)->labelRect() : QRectF();
}

QRectF MeetingDetailView::participantsCountRect() const
{
    return participants_ ? static_cast<DisclosureButton*>(participants_)->countRect() : QRectF();
}

QRectF MeetingDetailView::participantsChevronRect() const
{
    return participants_ ? static_cast<DisclosureButton*>(participants_)->chevronRect() : QRectF();
}

void MeetingDetailView::toggleParticipants()
{
    // Connected to the disclosure button, which is created together with summary_, so neither is
    // tested here. The flag changes first because the accessible name and the chevron are both
    // read from it.
    participantsExpanded_ = !participantsExpanded_;
    summary_->setVisible(participantsExpanded_);
    static_cast<DisclosureButton*>(participants_)->updateAccessibleName();
    participants_->update();
}

void MeetingDetailView::copyLink()
{
    // Runs on each click, even while the confirmation shows, so the clipboard action is repeated
    // though the label stays.
    MeetingActions::copyLink(meeting_);
    // A second copy while "Copied" shows does not make the confirmation last longer.
    if (didCopyLink_)
        return;
    // Also read by applyColors, so a change of style while "Copied" shows keeps the checkmark
    // instead of bringing back the link icon.
    didCopyLink_ = true;
    copyLink_->setText(QStringLiteral("Copied"));
    copyLink_->setIcon(Symbol::icon(u"checkmark", style_.color(style_.theme.text.primary), 12));
    copyConfirmation_.start();
}

void MeetingDetailView::setStyle(const PanelStyle& style)
{
    // Replaces the contents in place. Child widgets hold the address of style_, so they need no
    // new pointer. This must come before the two calls below, which read it.
    style_ = style;
    setPalette(style_.palette(QPalette()));
    applyColors();
}

void MeetingDetailView::applyColors()
{
    const VantoryTheme& theme = style_.theme;
    const QColor card = style_.color(theme.surface.background);
    // The elevated colour is laid over the card first, since contrast has to be judged against the
    // colour that ends up on screen.
    const QColor box = ReadableColor::over(style_.color(theme.surface.elevated), card);
    // Searches all levels, so labels nested in the header, the box and the notes are found too.
    // Widgets without a tone are left alone.
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QVariant tone = widget->property(toneProperty);
        if (!tone.isValid())
            continue;
        QColor color = style_.color(Tone(tone.toInt()) == Tone::primary     ? theme.text.primary
                                    : Tone(tone.toInt()) == Tone::secondary ? theme.text.secondary
                                                                            : theme.text.tertiary);
        // The secondary texts are small and their thin strokes show fainter than the grey itself:
        // each is made to read as drawn on what it lies on, the card or the invitation box.
        if (Tone(tone.toInt()) != Tone::primary)
            color = ReadableColor::thinStrokesOn(color, {inviteBox_ && inviteBox_->isAncestorOf(widget) ? box : card});
        QPalette palette = widget->palette();
        // Two roles, because the kinds of widget differ: a QLabel draws with WindowText, the notes
        // editor with Text.
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    }
    // These icons are made in a fixed colour, so they have to be made again for each style. Join
    // is absent because its icon follows the button's palette.
    const QColor icon = style_.color(theme.text.primary);
    if (copyLink_)
        copyLink_->setIcon(Symbol::icon(didCopyLink_ ? u"checkmark" : u"link", icon, 12));
    if (calendar_)
        calendar_->setIcon(Symbol::icon(u"calendar", icon, 12));
    // Needs no test, as makeActionsRow creates this button for every meeting.
    hide_->setIcon(Symbol::icon(u"eye.slash", icon, 12));
    update();
}

void MeetingDetailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background goes first, so that the divider's line is drawn on top of it.
    painter.fillRect(rect(), style_.color(style_.theme.surface.background));
    // The divider is a bare widget that just reserves the place; the card paints the line. It is a
    // direct child, so its geometry is already in the card's coordinates. It is found by object
    // name, which must match the one set in the constructor.
    if (const QWidget* divider = findChild<QWidget*>(QStringLiteral("divider")))
        painter.fillRect(divider->geometry(), style_.color(style_.theme.surface.stroke));
}

} // namespace vantory
