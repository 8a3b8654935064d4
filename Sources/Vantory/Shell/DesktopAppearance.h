#pragma once

#include "Vantory/Shell/Appearance.h"

#include <QDBusConnection>
#include <QObject>
#include <QPalette>

#include <optional>

namespace vantory {

class ColorSchemePortal;

// Whether the desktop is dark: the settings portal's colour scheme when it states one, else the
// lightness of the desktop's palette (the one Qt was given) window colour. Views repaint on
// `changed()`.
//
// The application's instance also gives the whole application a palette of that scheme, before it
// announces a change: every window, dialog, menu, drop-down and tool tip draws in the roles of one
// palette, and a live switch reaches the ones already open. Qt keeps its own light palette on most
// Linux desktops whatever they ask for, so without this every stock popup stayed light.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    enum class Scope { readOnly, wholeApplication };

    // Follows the portal on `bus` (none: the palette alone) and the desktop's palette.
    explicit DesktopAppearance(std::optional<QDBusConnection> bus, QObject* parent = nullptr,
                               Scope scope = Scope::readOnly);
    ~DesktopAppearance() override;

    // The application's one instance, on the session bus, giving the application its palette;
    // created on first use (GUI thread).
    static DesktopAppearance& instance();

    Appearance current() const { return current_; }
    bool isDark() const { return current_.isDark; }
    // The palette the desktop gave the application, before the scheme's.
    QPalette desktopPalette() const { return desktopPalette_; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void applyToApplication();

    ColorSchemePortal* portal_ = nullptr;
    Scope scope_;
    QPalette desktopPalette_;
    Appearance current_;
};

} // namespace vantory
