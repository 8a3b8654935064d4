/*
 * Shows a whole number and lets the user step it within a range. Buttons and arrow keys meet in
 * step(), the one place that emits valueEdited; setValue() changes the number silently. Both end
 * in refresh(), which brings the label, the accessible description and the buttons in line with
 * value_.
 */
#include "Vantory/Preferences/ValueStepper.h"

#include "Vantory/Preferences/PreferenceRowStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantory {

namespace {

// Holding an arrow down repeats its clicks. It takes no focus, so clicking it leaves the keyboard
// focus where it was.
QToolButton* makeArrow(Qt::ArrowType arrow, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setAutoRaise(true);
    button->setFixedSize(18, 12);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    return button;
}

} // namespace

ValueStepper::ValueStepper(const QString& title, qint64 minimum, qint64 maximum, ValueText valueText, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(maximum),
      valueText_(std::move(valueText)),
      value_(minimum),
      valueLabel_(new QLabel(this)),
      up_(makeArrow(Qt::UpArrow, tr("Increase"), this)),
      down_(makeArrow(Qt::DownArrow, tr("Decrease"), this))
{
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    valueLabel_->setTextFormat(Qt::PlainText);
    valueLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueLabel_->setPalette(PreferenceRowStyle::secondaryPalette(palette()));
    // As wide as the widest text of the range, so the buttons stay put while stepping.
    int widest = 0;
    // At most the first 1000 values are measured, so a huge range cannot stall construction. The
    // result is only a minimum width: a wider text beyond those values can still widen the label.
    // valueText_ is already called here, once per measured value.
    for (qint64 value = minimum; value <= maximum && value - minimum < 1000; ++value)
        widest = qMax(widest, valueLabel_->fontMetrics().horizontalAdvance(valueText_ ? valueText_(value)
                                                                                      : QString::number(value)));
    valueLabel_->setMinimumWidth(widest);

    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(titleLabel);
    row->addStretch(1);
    row->addWidget(valueLabel_);
    row->addLayout(arrows);

    connect(up_, &QToolButton::clicked, this, &ValueStepper::stepUp);
    connect(down_, &QToolButton::clicked, this, &ValueStepper::stepDown);
    refresh();
}

void ValueStepper::setValue(qint64 value)
{
    if (value == value_)
        return;
    value_ = value;
    refresh();
}

QString ValueStepper::valueText() const
{
    return valueText_ ? valueText_(value_) : QString::number(value_);
}

void ValueStepper::keyPressEvent(QKeyEvent* event)
{
    // Anything else, including an arrow with a modifier, goes to the base class, which leaves it
    // for the parent to handle.
    if (event->key() == Qt::Key_Up && event->modifiers() == Qt::NoModifier)
        stepUp();
    else if (event->key() == Qt::Key_Down && event->modifiers() == Qt::NoModifier)
        stepDown();
    else
        QWidget::keyPressEvent(event);
}

void ValueStepper::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        valueLabel_->setPalette(PreferenceRowStyle::secondaryPalette(palette()));
    QWidget::changeEvent(event);
}

void ValueStepper::step(int direction)
{
    // From outside the range a step lands on the nearer bound, never further away.
    const qint64 next = std::clamp(value_ + direction, minimum_, maximum_);
    // With a range of 1 to 30 and a value of 45, up clamps 46 to 30, which would move down, so
    // nothing happens; down clamps 44 to 30 and is taken. At a bound the value stays equal and no
    // signal is sent.
    if (next == value_ || (direction > 0 && next < value_) || (direction < 0 && next > value_))
        return;
    value_ = next;
    refresh();
    Q_EMIT valueEdited(value_);
}

void ValueStepper::refresh()
{
    const QString text = valueText();
    valueLabel_->setText(text);
    setAccessibleDescription(text);
    // A value outside the range leaves just the button that leads back enabled: at 45 of 30, only
    // down.
    up_->setEnabled(value_ < maximum_);
    down_->setEnabled(value_ > minimum_);
}

} // namespace vantory
