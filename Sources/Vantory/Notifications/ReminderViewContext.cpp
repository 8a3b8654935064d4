/*
 * Supplies the reminder views with an appearance, either fixed by the context or taken from the
 * desktop, and with colours derived from it. The green and orange are adjusted against the card's
 * own material, so changing that material can change them too.
 */
#include "Vantory/Notifications/ReminderViewContext.h"

#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/ReadableColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace vantory {

Appearance ReminderViewContext::currentAppearance() const
{
    return appearance ? *appearance : DesktopAppearance::instance().current();
}

// Does not call `update` right away, so callers apply their first colours themselves. The
// connection ends when `widget` is destroyed, which lets callbacks capture it.
void ReminderViewContext::followAppearance(QObject* widget, std::function<void()> update) const
{
    if (appearance)
        return;
    QObject::connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, widget, std::move(update));
}

namespace ReminderColors {

namespace {

// `color` made to read on the card, whatever shows through its slightly translucent material.
QColor readableOnCard(const QColor& color, const Appearance& appearance)
{
    // Black and white behind the card are the extremes: at alpha 0.96 the dark material's red of
    // 44 blends to about 42 or 52.
    const QColor card = material(appearance);
    return ReadableColor::on(color, {ReadableColor::over(card, Qt::black), ReadableColor::over(card, Qt::white)});
}

} // namespace

QColor green(const Appearance& appearance)
{
    return readableOnCard(appearance.isDark ? QColor(48, 209, 88) : QColor(40, 167, 69), appearance);
}

QColor orange(const Appearance& appearance)
{
    return readableOnCard(appearance.isDark ? QColor(255, 159, 10) : QColor(230, 126, 0), appearance);
}

QColor material(const Appearance& appearance)
{
    QColor color = appearance.isDark ? QColor(44, 44, 46) : QColor(250, 250, 250);
    color.setAlphaF(0.96f);
    return color;
}

// Read from the palette at each call. Naming the Active group keeps the colour the same when the
// window is inactive.
QColor accent()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
}

} // namespace ReminderColors

} // namespace vantory
