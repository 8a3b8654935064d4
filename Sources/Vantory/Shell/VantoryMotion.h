#pragma once

#include <QEasingCurve>

namespace vantory {

// A damped spring, described as its response (the period of the undamped oscillation, in seconds)
// and damping fraction (1 = critically damped).
struct SpringAnimation {
    qreal response = 0.5;
    qreal dampingFraction = 0.825;
    qreal blendDuration = 0;

    // Position (0 at the start, 1 at rest) after `seconds`.
    qreal value(qreal seconds) const;
    // Time until the spring stays within 0.1 % of rest, rounded up to whole milliseconds.
    int durationMSecs() const;

    friend bool operator==(const SpringAnimation&, const SpringAnimation&) = default;
};

namespace VantoryMotion {

// Expanding and collapsing parts of the panels: response 0.32 s, damping fraction 0.86.
SpringAnimation panel();
// An easing curve of the panel spring over `panel().durationMSecs()`, for QPropertyAnimation.
QEasingCurve panelEasingCurve();

} // namespace VantoryMotion

} // namespace vantory
