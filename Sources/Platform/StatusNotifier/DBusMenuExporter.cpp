/*
 * Serves a flat status menu over D-Bus. setEntries stores the entries, gives each key a number and
 * announces a new revision when the layout changed; the client then reads it through the Get
 * methods, which share properties(). Clicks come back through the event methods and run the
 * entry's action from the event loop. Id 0 is the root, and ids_ runs parallel to entries_, so an
 * index into one fits the other.
 */
#include "Platform/StatusNotifier/DBusMenuExporter.h"

#include <QPointer>
#include <QTimer>

namespace vantory {

namespace {

// Leaves the action out of the comparison, so a new action alone raises no revision.
bool sameLayout(const QList<StatusMenuEntry>& a, const QList<StatusMenuEntry>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const StatusMenuEntry& x, const StatusMenuEntry& y) {
        return x.kind == y.kind && x.key == y.key && x.title == y.title && x.enabled == y.enabled;
    });
}

} // namespace

DBusMenuExporter::DBusMenuExporter(QObject* parent) : QObject(parent)
{
    registerStatusNotifierTypes();
}

QString DBusMenuExporter::escapeLabel(const QString& title)
{
    return QString(title).replace(u'_', QStringLiteral("__"));
}

// A key keeps its id even while its entry is gone, and the number is not given to another key. A
// click on an outdated layout therefore cannot hit a different entry.
int DBusMenuExporter::idFor(const QString& key)
{
    auto found = idsByKey_.constFind(key);
    if (found != idsByKey_.constEnd())
        return *found;
    const int id = nextID_++;
    idsByKey_.insert(key, id);
    return id;
}

void DBusMenuExporter::setEntries(QList<StatusMenuEntry> entries)
{
    const bool changed = !sameLayout(entries, entries_);
    // Stored even when the layout is the same, as the actions may be new.
    entries_ = std::move(entries);
    ids_.clear();
    for (const StatusMenuEntry& e : entries_)
        ids_.append(idFor(e.key));
    if (changed) {
        ++revision_;
        // Parent 0 tells the client to fetch the whole menu again.
        Q_EMIT LayoutUpdated(revision_, 0);
    }
}

// The pointer is valid until the next setEntries; null means no current entry has this id.
const StatusMenuEntry* DBusMenuExporter::entry(int id) const
{
    const qsizetype index = ids_.indexOf(id);
    return index < 0 ? nullptr : &entries_[index];
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList& names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const StatusMenuEntry* e = entry(id)) {
        if (e->kind == StatusMenuEntry::Kind::separator) {
            all.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            all.insert(QStringLiteral("label"), escapeLabel(e->title));
            // An entry that is not a command is shown disabled whatever its own flag says.
            all.insert(QStringLiteral("enabled"), e->enabled && e->kind == StatusMenuEntry::Kind::command);
        }
        all.insert(QStringLiteral("visible"), true);
    }
    // No names means all properties; names the item lacks are dropped.
    if (names.isEmpty())
        return all;
    QVariantMap chosen;
    for (const QString& name : names)
        if (all.contains(name))
            chosen.insert(name, all.value(name));
    return chosen;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout)
{
    // Depth 0 returns the item alone; any other depth, -1 included, adds the root's entries.
    layout = {parentId, properties(parentId, propertyNames), {}};
    // Entries have no submenus: only the root has children.
    if (parentId == 0 && recursionDepth != 0)
        for (int id : std::as_const(ids_))
            layout.children.append({id, properties(id, propertyNames), {}});
    return revision_;
}

QList<DBusMenuItemProperties> DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                   const QStringList& propertyNames)
{
    QList<DBusMenuItemProperties> result;
    for (int id : ids)
        if (id == 0 || entry(id))
            result.append({id, properties(id, propertyNames)});
    return result;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name)
{
    const QVariantMap all = properties(id, {name});
    if (!all.contains(name)) {
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such menu item or property"));
        // The error reply has already been sent, so this empty value does not reach the client.
        return {};
    }
    return QDBusVariant(all.value(name));
}

// False means that the id is unknown; a separator or disabled entry gives true though nothing
// runs. The timer holds its own copy of the action, since setEntries may replace the entry first.
bool DBusMenuExporter::activate(int id)
{
    const StatusMenuEntry* e = entry(id);
    if (!e)
        return false;
    if (e->kind != StatusMenuEntry::Kind::command || !e->enabled || !e->action)
        return true;
    // After the reply: an action may quit, or rebuild this menu.
    QTimer::singleShot(0, this, [action = e->action] { action(); });
    return true;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    if (eventId == u"clicked")
        activate(id);
}

QList<int> DBusMenuExporter::EventGroup(const QList<DBusMenuEvent>& events)
{
    QList<int> errors;
    for (const DBusMenuEvent& event : events) {
        if (event.id != 0 && !entry(event.id))
            errors.append(event.id);
        else if (event.eventId == u"clicked")
            activate(event.id);
    }
    return errors;
}

bool DBusMenuExporter::refreshBeforeShowing()
{
    // The callback may call setEntries, which raises the revision only for a changed layout;
    // comparing revisions tells whether the client must fetch again.
    const uint before = revision_;
    if (aboutToShow_)
        aboutToShow_();
    return revision_ != before;
}

bool DBusMenuExporter::AboutToShow(int id)
{
    return id == 0 ? refreshBeforeShowing() : false;
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    QList<int> updatesNeeded;
    // Example: for ids 0 and 7, with a changed menu and no entry 7, the result is {0} and idErrors
    // gets 7.
    for (int id : ids) {
        if (id == 0) {
            if (refreshBeforeShowing())
                updatesNeeded.append(0);
        } else if (!entry(id)) {
            idErrors.append(id);
        }
    }
    return updatesNeeded;
}

} // namespace vantory
