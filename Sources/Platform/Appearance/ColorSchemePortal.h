#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

class QDBusVariant;

namespace vantory {

// The desktop's light or dark preference, read from the settings portal
// (org.freedesktop.appearance color-scheme) without ever blocking, and followed as it changes.
class ColorSchemePortal : public QObject {
    Q_OBJECT

public:
    enum class Scheme { noPreference, dark, light };

    explicit ColorSchemePortal(QDBusConnection bus, QObject* parent = nullptr);

    // Subscribes to changes, then asks once. Nothing happens on a bus that is not connected.
    void start();
    // Nothing until the portal has answered (and for good when there is no portal).
    std::optional<Scheme> scheme() const { return scheme_; }

    // The setting's value as the portal sends it (a number, possibly wrapped in variants): 1 is
    // dark, 2 light, anything else no preference. Nothing when it is not a number at all.
    static std::optional<Scheme> schemeFromValue(const QVariant& value);

Q_SIGNALS:
    void schemeChanged();

private Q_SLOTS:
    void onSettingChanged(const QString& settingNamespace, const QString& key, const QDBusVariant& value);

private:
    void apply(std::optional<Scheme> scheme);

    QDBusConnection bus_;
    std::optional<Scheme> scheme_;
    // A change signal that arrives before the first answer is newer than that answer.
    bool sawChange_ = false;
    bool started_ = false;
};

} // namespace vantory
