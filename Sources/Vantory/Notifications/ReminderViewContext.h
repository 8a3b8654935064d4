#pragma once

#include "Vantory/Shared/PanelStyle.h"
#include "Vantory/Shared/ViewClock.h"
#include "Vantory/Shell/Appearance.h"
#include "Vantory/Shell/VantoryTheme.h"

#include <QColor>

#include <optional>

class QObject;

namespace vantory {

// What the reminder views draw and time with: the clock of their texts and timers, the appearance
// their colours resolve against, and whether they animate. The application gives the system clock
// and the desktop's appearance; tests and screenshots fix both.
struct ReminderViewContext {
    ViewClock* clock = &ViewClock::system();
    // Nothing: the desktop's appearance, followed as it changes.
    std::optional<Appearance> appearance;
    bool animated = true;

    Appearance currentAppearance() const;
    // The theme and the appearance as they are now.
    PanelStyle style() const { return PanelStyle{VantoryTheme::standard(), currentAppearance()}; }
    static const VantoryTheme& theme() { return VantoryTheme::standard(); }

    // Calls `update` on `widget` whenever the desktop's appearance changes (not for a fixed one).
    void followAppearance(QObject* widget, std::function<void()> update) const;
};

// The desktop's colours the cards use beyond the theme: a positive green and a warning orange (each
// at 4.5:1 on the card), the background of the cards and the accent of their main buttons.
namespace ReminderColors {
QColor green(const Appearance& appearance);
QColor orange(const Appearance& appearance);
// The translucent card and tip background, standing in for a blurred material.
QColor material(const Appearance& appearance);
QColor accent();
} // namespace ReminderColors

} // namespace vantory
