#include "Vantory/Shell/VantoryMotion.h"

#include <cmath>
#include <numbers>

namespace vantory {

qreal SpringAnimation::value(qreal seconds) const
{
    if (seconds <= 0)
        return 0;
    const qreal omega = 2 * std::numbers::pi / response;
    const qreal zeta = dampingFraction;
    const qreal decay = std::exp(-zeta * omega * seconds);
    if (zeta < 1) {
        const qreal damped = omega * std::sqrt(1 - zeta * zeta);
        return 1 - decay * (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
    }
    // Critically damped (and beyond, taken as critical: the panels use no over-damped spring).
    return 1 - decay * (1 + omega * seconds);
}

int SpringAnimation::durationMSecs() const
{
    const qreal omega = 2 * std::numbers::pi / response;
    const qreal zeta = std::min<qreal>(dampingFraction, 1);
    // The envelope e^(-zeta*omega*t) bounds the distance from rest (times a factor near 1 here).
    return int(std::ceil(std::log(1000.0) / (zeta * omega) * 1000));
}

namespace VantoryMotion {

SpringAnimation panel()
{
    return {0.32, 0.86, 0};
}

namespace {
qreal panelProgress(qreal progress)
{
    static const SpringAnimation spring = panel();
    static const qreal duration = spring.durationMSecs() / 1000.0;
    // The last frame lands exactly at rest.
    return progress >= 1 ? 1 : spring.value(progress * duration);
}
} // namespace

QEasingCurve panelEasingCurve()
{
    QEasingCurve curve;
    curve.setCustomType(&panelProgress);
    return curve;
}

} // namespace VantoryMotion

} // namespace vantory
