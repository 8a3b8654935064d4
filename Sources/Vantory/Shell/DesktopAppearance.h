#pragma once

#include "Vantory/Shell/Appearance.h"

#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace vantory {

class ColorSchemePortal;

// Whether the desktop is dark: the settings portal's colour scheme when it states one, else the
// lightness of the application palette's window colour. Views repaint on `changed()`.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    // Follows the portal on `bus` (none: the palette alone) and the application palette.
    explicit DesktopAppearance(std::optional<QDBusConnection> bus, QObject* parent = nullptr);
    ~DesktopAppearance() override;

    // The application's one instance, on the session bus; created on first use (GUI thread).
    static DesktopAppearance& instance();

    Appearance current() const { return current_; }
    bool isDark() const { return current_.isDark; }

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();

    ColorSchemePortal* portal_ = nullptr;
    Appearance current_;
};

} // namespace vantory
