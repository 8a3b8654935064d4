#pragma once

#include "Platform/StatusNotifier/StatusMenuEntry.h"
#include "Platform/StatusNotifier/StatusNotifierTypes.h"

#include <QDBusContext>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

namespace vantory {

// The status item's menu for panel hosts (com.canonical.dbusmenu): a flat list under the root.
// Hosts differ in the calls they use (the group calls alone, or the single ones alone), so both are
// answered. Chosen entries run after the host's call has been answered.
class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuExporter(QObject* parent = nullptr);

    // Replaces the entries; hosts are told when what they show changes.
    void setEntries(QList<StatusMenuEntry> entries);
    const QList<StatusMenuEntry>& entries() const { return entries_; }
    uint revision() const { return revision_; }
    // Called when a host is about to show the menu, so it can be rebuilt with current values.
    void setAboutToShow(std::function<void()> handler) { aboutToShow_ = std::move(handler); }

    // "_" is dbusmenu's mnemonic marker: doubled, it shows as itself.
    static QString escapeLabel(const QString& title);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   vantory::DBusMenuLayoutItem& layout);
    QList<vantory::DBusMenuItemProperties> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<vantory::DBusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const QList<vantory::DBusMenuItemProperties>& updatedProps,
                                const QList<vantory::DBusMenuItemPropertyNames>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    int idFor(const QString& key);
    const StatusMenuEntry* entry(int id) const;
    QVariantMap properties(int id, const QStringList& names) const;
    // Runs the entry's action on the next turn of the event loop; false for an unknown id.
    bool activate(int id);
    bool refreshBeforeShowing();

    QList<StatusMenuEntry> entries_;
    QList<int> ids_;
    QHash<QString, int> idsByKey_;
    int nextID_ = 1;
    uint revision_ = 1;
    std::function<void()> aboutToShow_;
};

} // namespace vantory
