#include "Vantory/Shell/DesktopAppearance.h"

#include "Platform/Appearance/ColorSchemePortal.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace vantory {

DesktopAppearance::DesktopAppearance(std::optional<QDBusConnection> bus, QObject* parent) : QObject(parent)
{
    if (bus) {
        portal_ = new ColorSchemePortal(*bus, this);
        connect(portal_, &ColorSchemePortal::schemeChanged, this, &DesktopAppearance::update);
        portal_->start();
    }
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    current_ =
        Appearance::fromPalette(QGuiApplication::palette(), Appearance::isDarkPalette(QGuiApplication::palette()));
}

DesktopAppearance::~DesktopAppearance()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

DesktopAppearance& DesktopAppearance::instance()
{
    static DesktopAppearance* const shared = new DesktopAppearance(QDBusConnection::sessionBus(), qApp);
    return *shared;
}

bool DesktopAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void DesktopAppearance::update()
{
    const QPalette palette = QGuiApplication::palette();
    bool dark = Appearance::isDarkPalette(palette);
    if (portal_ && portal_->scheme() && portal_->scheme() != ColorSchemePortal::Scheme::noPreference)
        dark = portal_->scheme() == ColorSchemePortal::Scheme::dark;
    const Appearance next = Appearance::fromPalette(palette, dark);
    if (next == current_)
        return;
    current_ = next;
    Q_EMIT changed();
}

} // namespace vantory
