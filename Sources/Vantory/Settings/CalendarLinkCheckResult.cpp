/*
 * Turns the phase of a link check into one row of spinner, symbol and text. setPhase() stores a
 * changed phase, and paint() then derives visibility, text, symbol and colour from it alone. A
 * palette change runs paint() again, because the text colour and the symbol's pixmap are fixed
 * when they are made.
 */
#include "Vantory/Settings/CalendarLinkCheckResult.h"

#include "Vantory/Components/Symbol.h"
#include "Vantory/Settings/ActivitySpinner.h"
#include "Vantory/Settings/SettingsViewStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace vantory {

using Kind = CalendarLinkSheetPhase::Kind;

CalendarLinkCheckResult::CalendarLinkCheckResult(QWidget* parent)
    : QWidget(parent),
      spinner_(new ActivitySpinner(this)),
      symbol_(new QLabel(this)),
      label_(SettingsViewStyle::wrappingLabel({}, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    symbol_->setFixedSize(16, 16);
    layout->addWidget(spinner_, 0, Qt::AlignTop);
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    layout->addWidget(label_, 1);
    // Brings the row in line with the initial phase, since setPhase() returns early when given an
    // equal one.
    paint();
}

QString CalendarLinkCheckResult::upcomingText(qint64 count, bool isComplete)
{
    // The singular needs a complete count: an incomplete count of 1 falls through to the last line
    // and reads "1+ events in the next 2 weeks".
    if (isComplete && count == 1)
        return tr("1 event in the next 2 weeks");
    if (isComplete)
        return QString::number(count) + tr(" events in the next 2 weeks");
    if (count == 0)
        return tr("Too many events to count in the next 2 weeks");
    return QString::number(count) + tr("+ events in the next 2 weeks");
}

void CalendarLinkCheckResult::setPhase(const CalendarLinkSheetPhase& phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    paint();
}

QString CalendarLinkCheckResult::text() const
{
    return phase_.is(Kind::editing) ? QString() : label_->text();
}

void CalendarLinkCheckResult::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paint();
}

void CalendarLinkCheckResult::paint()
{
    setVisible(!phase_.is(Kind::editing));
    spinner_->setVisible(phase_.is(Kind::checking));
    symbol_->setVisible(phase_.is(Kind::checked) || phase_.is(Kind::failed));
    QColor color = SettingsViewStyle::secondaryText(*this);
    switch (phase_.kind) {
    case Kind::editing:
        label_->clear();
        // Leaves before the colour is applied: the row is hidden, and the next phase sets its own.
        return;
    case Kind::checking:
        label_->setText(tr("Checking the link…"));
        break;
    case Kind::checked:
        color = SettingsViewStyle::green(*this);
        // A phase of kind `checked` must carry a preview, as it is read here directly.
        label_->setText(upcomingText(phase_.preview->upcomingCount, phase_.preview->isComplete));
        // Made for the screen's pixel ratio: 16 by 16 logical pixels are 32 by 32 device pixels at
        // a ratio of 2.
        symbol_->setPixmap(
            Symbol::icon(u"checkmark.circle.fill", color, 16).pixmap(QSize(16, 16), devicePixelRatioF()));
        break;
    case Kind::failed:
        color = SettingsViewStyle::red(*this);
        label_->setText(phase_.failure);
        symbol_->setPixmap(
            Symbol::icon(u"exclamationmark.circle.fill", color, 16).pixmap(QSize(16, 16), devicePixelRatioF()));
        break;
    }
    SettingsViewStyle::setTextColor(*label_, color);
}

} // namespace vantory
