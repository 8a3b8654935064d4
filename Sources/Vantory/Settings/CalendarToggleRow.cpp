/*
 * Lays out one calendar's checkbox, colour control and elided name in a row, and reports the
 * user's changes instead of storing them. Ticks leave as enabledToggled, colours through the
 * callback given to the colour control. The state to show comes in through showState, which does
 * not echo back as a signal.
 */
#include "Vantory/Settings/CalendarToggleRow.h"

#include "Vantory/Settings/CalendarColorControl.h"
#include "Vantory/Settings/MiddleElidedLabel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace vantory {

CalendarToggleRow::CalendarToggleRow(const CalendarDescriptor& calendar, OnColorChange onColorChange, QWidget* parent)
    : QWidget(parent),
      calendar_(calendar),
      checkBox_(new QCheckBox(this)),
      color_(new CalendarColorControl(calendar.colorHex, calendar.title, false, std::move(onColorChange), this)),
      name_(new MiddleElidedLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    checkBox_->setAccessibleName(calendar.title);
    layout->addWidget(checkBox_);
    layout->addWidget(color_);
    static_cast<MiddleElidedLabel*>(name_)->setFullText(calendar.title);
    // setFullText has just set a tooltip, so clearing it has to come afterwards.
    name_->setToolTip({});
    name_->installEventFilter(this);
    layout->addWidget(name_, 1);
    // Toggled, as a screen reader's action changes it too; showState fills it under a blocker.
    connect(checkBox_, &QCheckBox::toggled, this, &CalendarToggleRow::enabledToggled);
}

void CalendarToggleRow::showState(bool enabled, const std::optional<QString>& overrideHex)
{
    // Without the blocker, setChecked would emit toggled, and a mere refresh would go out as a
    // user's change.
    const QSignalBlocker quiet(checkBox_);
    checkBox_->setChecked(enabled);
    color_->setColorHex(overrideHex.value_or(calendar_.colorHex));
    color_->setShowsReset(overrideHex.has_value());
}

bool CalendarToggleRow::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the name toggles the calendar as the checkbox does.
    if (watched == name_ && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
        && name_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        // Only the signal is sent: on an unticked row it carries true, and the box itself stays
        // unticked until showState.
        Q_EMIT enabledToggled(!checkBox_->isChecked());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vantory
