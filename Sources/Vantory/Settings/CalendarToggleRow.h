#pragma once

#include "LauncherCore/Calendars/CalendarDescriptor.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace vantory {

class CalendarColorControl;

// One calendar of a source in the Calendars pane: its checkbox, its colour swatch (with "Use
// Calendar color" while an override is set) and its name, which toggles the checkbox on a click.
class CalendarToggleRow final : public QWidget {
    Q_OBJECT

public:
    using OnColorChange = std::function<void(const std::optional<QString>& hex)>;

    CalendarToggleRow(const CalendarDescriptor& calendar, OnColorChange onColorChange, QWidget* parent = nullptr);

    // Shows the calendar as the draft has it.
    void showState(bool enabled, const std::optional<QString>& overrideHex);
    const CalendarDescriptor& calendar() const { return calendar_; }

    QCheckBox* checkBox() const { return checkBox_; }
    CalendarColorControl* colorControl() const { return color_; }
    QLabel* nameLabel() const { return name_; }

Q_SIGNALS:
    // The user ticked or unticked the calendar (by the checkbox or by its name).
    void enabledToggled(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CalendarDescriptor calendar_;
    QCheckBox* checkBox_;
    CalendarColorControl* color_;
    QLabel* name_;
};

} // namespace vantory
