#pragma once

#include "Acceptance/AccessibleObject.h"

#include <QDBusConnection>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QStringList>

#include <functional>
#include <optional>

class QDBusMessage;

namespace vantory::test {

// The desktop's accessibility bus as an assistive technology sees it: the applications' accessible
// trees, read over D-Bus (org.a11y.atspi). Made before the application starts, it asks to hear when
// objects show, as screen readers do: a pop-up is no child of its application and is found only so.
class AccessibilityBus final : public QObject {
    Q_OBJECT

public:
    // The states of AT-SPI's state set that the tests read.
    enum class State { active = 1, focused = 12, sensitive = 24, showing = 25 };

    AccessibilityBus();
    ~AccessibilityBus() override;

    // Empty once connected and listening; else why not.
    const QString& error() const { return error_; }

    // The accessible root of the process's application, once it has joined the bus.
    std::optional<AccessibleObject> application(qint64 pid);
    // The application's windows showing now: its top-level windows and the pop-ups shown so far.
    QList<AccessibleObject> windows(const AccessibleObject& application);

    QString name(const AccessibleObject& object);
    QString role(const AccessibleObject& object);
    bool has(const AccessibleObject& object, State state);
    // On the screen, in its pixels.
    QRect extents(const AccessibleObject& object);
    // The text of an object with text (a text field), empty for others.
    QString text(const AccessibleObject& object);
    QList<AccessibleObject> children(const AccessibleObject& object);

    // Visits the showing objects below `root` (itself included) in tree order; hidden parts of the
    // tree are skipped whole. The visitor returns false to stop.
    void walk(const AccessibleObject& root,
              const std::function<bool(const AccessibleObject&, const QString& name, const QString& role)>& visit);
    // The first showing object below `root` that matches.
    std::optional<AccessibleObject> find(const AccessibleObject& root,
                                         const std::function<bool(const QString& name, const QString& role)>& matches);
    // The first showing object below `root` with this name (and role, when one is given).
    std::optional<AccessibleObject> find(const AccessibleObject& root, const QString& name,
                                         const QString& role = QString());
    // The names of the showing objects below `root` in tree order, empty names left out.
    QStringList names(const AccessibleObject& root);
    // Every showing object with its role and name, one per line, indented by depth: for failure messages.
    QString describe(const AccessibleObject& root);

private Q_SLOTS:
    void stateChanged(const QDBusMessage& message);

private:
    QDBusMessage call(const AccessibleObject& object, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    QVariant property(const AccessibleObject& object, const QString& name);
    std::optional<AccessibleObject> parent(const AccessibleObject& object);
    // The top-level window the object belongs to; nothing when it has gone.
    std::optional<AccessibleObject> topLevel(const AccessibleObject& object);

    QDBusConnection bus_;
    QString error_;
    QList<AccessibleObject> shown_;
    QHash<QString, QString> topLevelPaths_;
};

} // namespace vantory::test
