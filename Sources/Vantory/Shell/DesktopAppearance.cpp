#include "Vantory/Shell/DesktopAppearance.h"

#include "Platform/Appearance/ColorSchemePortal.h"
#include "Vantory/Shell/SchemePalette.h"

#include <QApplication>
#include <QEvent>
#include <QToolTip>

namespace vantory {

namespace {
// Set while an instance gives the application its scheme's palette: that change is ours, not the
// desktop's, for every instance.
bool applyingPalette = false;
} // namespace

DesktopAppearance::DesktopAppearance(std::optional<QDBusConnection> bus, QObject* parent, Scope scope)
    : QObject(parent),
      scope_(scope),
      desktopPalette_(QGuiApplication::palette())
{
    if (bus) {
        portal_ = new ColorSchemePortal(*bus, this);
        connect(portal_, &ColorSchemePortal::schemeChanged, this, &DesktopAppearance::update);
        portal_->start();
    }
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    current_ = Appearance::fromPalette(desktopPalette_, Appearance::isDarkPalette(desktopPalette_));
    applyToApplication();
}

DesktopAppearance::~DesktopAppearance()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

DesktopAppearance& DesktopAppearance::instance()
{
    static DesktopAppearance* const shared =
        new DesktopAppearance(QDBusConnection::sessionBus(), qApp, Scope::wholeApplication);
    return *shared;
}

bool DesktopAppearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange
        && !applyingPalette) {
        desktopPalette_ = QGuiApplication::palette();
        const Appearance before = current_;
        update();
        // Same scheme: the application's palette is still built on the desktop's new one.
        if (current_ == before)
            applyToApplication();
    }
    return QObject::eventFilter(watched, event);
}

void DesktopAppearance::update()
{
    bool dark = Appearance::isDarkPalette(desktopPalette_);
    if (portal_ && portal_->scheme() && portal_->scheme() != ColorSchemePortal::Scheme::noPreference)
        dark = portal_->scheme() == ColorSchemePortal::Scheme::dark;
    const Appearance next = Appearance::fromPalette(desktopPalette_, dark);
    if (next == current_)
        return;
    current_ = next;
    // The stock controls first, so that views rebuilding their colours on the signal find the
    // application's palette already in the new scheme.
    applyToApplication();
    Q_EMIT changed();
}

void DesktopAppearance::applyToApplication()
{
    if (scope_ != Scope::wholeApplication || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The desktop's own palette, untouched, where it matches: one Qt took from the platform theme
    // (no role set) keeps following the theme.
    const QPalette palette = SchemePalette::make(desktopPalette_, current_);
    applyingPalette = true;
    QApplication::setPalette(palette);
    // Tool tips keep a palette of their own, taken once from the application's.
    QToolTip::setPalette(palette);
    applyingPalette = false;
}

} // namespace vantory
