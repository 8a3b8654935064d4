/*
 * Reads other applications' accessible trees over a named connection to the accessibility bus. The
 * constructor asks the session bus for that bus's address, connects, subscribes to state changes
 * and registers as a listener, keeping a failure in error_. Signals then fill shown_, which
 * windows() joins with the application's direct children by climbing from each shown object to its
 * top-level window. The tree readers, walk() and what builds on it, ask afresh through blocking
 * calls of up to five seconds each, so a tree may change between two reads.
 */
#include "AccessibilityBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace vantory::test {

namespace {

using namespace Qt::StringLiterals;

// Names both the service to call and the interface that RegisterEvent belongs to.
const QString registry = u"org.a11y.atspi.Registry"_s;
// The registry and the applications have their roots at this same path: application() reads the
// registry's, and topLevel() knows by it that the climb has reached an application's root.
const QString rootPath = u"/org/a11y/atspi/accessible/root"_s;
const QString accessible = u"org.a11y.atspi.Accessible"_s;

// The bus the desktop's accessibility bus launcher started, as it tells on the session bus.
QString accessibilityBusAddress(QString* error)
{
    const QDBusMessage reply = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.a11y.Bus"_s, u"GetAddress"_s),
        QDBus::Block, 5000);
    // An empty address tells the constructor to stop; the reason is in error by then.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *error = u"no accessibility bus: "_s + reply.errorMessage();
        return {};
    }
    return reply.arguments().constFirst().toString();
}

// Reads one pair of service and path and leaves the argument just behind it, so that calling it
// again in a loop moves through an array of them.
AccessibleObject reference(const QDBusArgument& argument)
{
    AccessibleObject object;
    QDBusObjectPath path;
    argument.beginStructure();
    argument >> object.service >> path;
    argument.endStructure();
    object.path = path.path();
    return object;
}

} // namespace

// QDBusConnection has no default constructor, so bus_ starts as an unconnected one. If no address
// is found it stays so, and later calls on it come back as errors.
AccessibilityBus::AccessibilityBus() : bus_(QString())
{
    const QString address = accessibilityBusAddress(&error_);
    if (address.isEmpty())
        return;
    bus_ = QDBusConnection::connectToBus(address, u"vantory-test-accessibility"_s);
    if (!bus_.isConnected()) {
        error_ = u"cannot connect to the accessibility bus: "_s + bus_.lastError().message();
        return;
    }
    // Neither service nor path is named, so the signal is taken from any object of any
    // application. This comes before the registration below, so that no event sent because of it
    // is missed. Qt delivers the signal through the event loop: shown_ does not grow while a
    // blocking call waits.
    if (!bus_.connect(QString(), QString(), u"org.a11y.atspi.Event.Object"_s, u"StateChanged"_s, this,
                      SLOT(stateChanged(QDBusMessage)))) {
        error_ = u"cannot listen to the accessibility events"_s;
        return;
    }
    // Applications send the events that some listener registered for, and read the list when they join.
    QDBusMessage listen =
        QDBusMessage::createMethodCall(registry, u"/org/a11y/atspi/registry"_s, registry, u"RegisterEvent"_s);
    listen.setArguments({u"object:state-changed:showing"_s, QStringList(), QString()});
    const QDBusMessage reply = bus_.call(listen, QDBus::Block, 5000);
    // The connection stays open after a refusal, so trees can still be read; error() tells that
    // showing events may not come.
    if (reply.type() != QDBusMessage::ReplyMessage)
        error_ = u"the accessibility registry refused the listener: "_s + reply.errorMessage();
}

AccessibilityBus::~AccessibilityBus()
{
    // Qt keeps a named connection until it is disconnected by name. Without this, the next
    // AccessibilityBus would be handed the old connection instead of a new one.
    QDBusConnection::disconnectFromBus(u"vantory-test-accessibility"_s);
}

void AccessibilityBus::stateChanged(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // The signal carries the state's name, then 1 when it is set or 0 when it is cleared. Only
    // showing set to 1 passes; an object that hides stays in shown_, which is why windows() checks
    // the state again.
    if (arguments.size() < 2 || arguments.at(0).toString() != u"showing"_s || arguments.at(1).toInt() != 1)
        return;
    const AccessibleObject object{message.service(), message.path()};
    if (!shown_.contains(object))
        shown_.append(object);
}

QDBusMessage AccessibilityBus::call(const AccessibleObject& object, const QString& interface, const QString& method,
                                    const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(object.service, object.path, interface, method);
    message.setArguments(arguments);
    return bus_.call(message, QDBus::Block, 5000);
}

// Get wraps the value in a D-Bus variant, which is unwrapped here. A string comes out ready to
// use, while a structure such as Parent comes out as a QDBusArgument still to be read. A failed
// call gives an invalid QVariant.
QVariant AccessibilityBus::property(const AccessibleObject& object, const QString& name)
{
    const QDBusMessage reply = call(object, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {accessible, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

std::optional<AccessibleObject> AccessibilityBus::application(qint64 pid)
{
    const QDBusMessage reply = call({registry, rootPath}, accessible, u"GetChildren"_s);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    QList<AccessibleObject> applications;
    list.beginArray();
    while (!list.atEnd())
        applications.append(reference(list));
    list.endArray();
    for (const AccessibleObject& each : applications) {
        // The registry lists applications by bus name and path, so the bus itself is asked which
        // process owns each name. An application that has left since the list was read gets an
        // error reply and is passed over.
        const QDBusMessage owner =
            bus_.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                     u"org.freedesktop.DBus"_s, u"GetConnectionUnixProcessID"_s)
                          << each.service,
                      QDBus::Block, 5000);
        if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty()
            && owner.arguments().constFirst().toLongLong() == pid)
            return each;
    }
    return std::nullopt;
}

QList<AccessibleObject> AccessibilityBus::children(const AccessibleObject& object)
{
    const QDBusMessage reply = call(object, accessible, u"GetChildren"_s);
    QList<AccessibleObject> found;
    // A failed read looks like an object without children, so a walk goes on past an object that
    // has vanished.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return found;
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd())
        found.append(reference(list));
    list.endArray();
    return found;
}

QString AccessibilityBus::name(const AccessibleObject& object)
{
    return property(object, u"Name"_s).toString();
}

QString AccessibilityBus::role(const AccessibleObject& object)
{
    const QDBusMessage reply = call(object, accessible, u"GetRoleName"_s);
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

bool AccessibilityBus::has(const AccessibleObject& object, State state)
{
    const QDBusMessage reply = call(object, accessible, u"GetState"_s);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QList<uint> words = qdbus_cast<QList<uint>>(reply.arguments().constFirst());
    const int bit = int(state);
    // The states come as 32-bit words, lowest first: showing is 25, so it is in word 25 / 32 = 0
    // under the mask 1 << 25. A reply with too few words counts as the state not being set.
    return words.size() > bit / 32 && (words.at(bit / 32) & (1u << (bit % 32))) != 0;
}

QRect AccessibilityBus::extents(const AccessibleObject& object)
{
    // 0: screen coordinates.
    const QDBusMessage reply = call(object, u"org.a11y.atspi.Component"_s, u"GetExtents"_s, {0u});
    // An object that has gone or has no Component interface gives a null rectangle, with width and
    // height 0.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    int x = 0, y = 0, width = 0, height = 0;
    const QDBusArgument box = reply.arguments().constFirst().value<QDBusArgument>();
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

QString AccessibilityBus::text(const AccessibleObject& object)
{
    // From offset 0 to -1, which AT-SPI takes as the end of the text.
    const QDBusMessage reply = call(object, u"org.a11y.atspi.Text"_s, u"GetText"_s, {0, -1});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

std::optional<AccessibleObject> AccessibilityBus::parent(const AccessibleObject& object)
{
    const QVariant value = property(object, u"Parent"_s);
    // Also catches a failed property read, whose invalid QVariant converts to nothing.
    if (!value.canConvert<QDBusArgument>())
        return std::nullopt;
    const AccessibleObject found = reference(value.value<QDBusArgument>());
    // AT-SPI writes "no object" as a reference to this null path, so it must not be taken for a
    // parent.
    if (found.service.isEmpty() || found.path.isEmpty() || found.path == u"/org/a11y/atspi/null"_s)
        return std::nullopt;
    return found;
}

// Climbs from parent to parent until the next one up is the application's root; the object just
// below that root is the window. For item, menu, pop-up, root, the paths of the first three are
// stored in topLevelPaths_ with the pop-up's path, so a later climb that meets one of them ends
// there without another call.
std::optional<AccessibleObject> AccessibilityBus::topLevel(const AccessibleObject& object)
{
    QList<QString> visited;
    AccessibleObject current = object;
    // The bound ends the climb should the parent links form a loop.
    for (int depth = 0; depth < 64; ++depth) {
        if (topLevelPaths_.contains(current.path)) {
            const QString known = topLevelPaths_.value(current.path);
            for (const QString& path : visited)
                topLevelPaths_.insert(path, known);
            return AccessibleObject{object.service, known};
        }
        const std::optional<AccessibleObject> above = parent(current);
        if (!above)
            return std::nullopt;
        // Added before the root check, so that the window's own path is stored too.
        visited.append(current.path);
        if (above->path == rootPath) {
            for (const QString& path : visited)
                topLevelPaths_.insert(path, current.path);
            return current;
        }
        current = *above;
    }
    return std::nullopt;
}

QList<AccessibleObject> AccessibilityBus::windows(const AccessibleObject& application)
{
    QList<AccessibleObject> found;
    for (const AccessibleObject& window : children(application))
        if (has(window, State::showing))
            found.append(window);
    for (const AccessibleObject& shown : std::as_const(shown_)) {
        if (shown.service != application.service)
            continue;
        const std::optional<AccessibleObject> window = topLevel(shown);
        // The window may come from topLevelPaths_ and be hidden by now, and an ordinary window
        // that has shown is already in found as a child, so both are checked.
        if (window && !found.contains(*window) && has(*window, State::showing))
            found.append(*window);
    }
    return found;
}

void AccessibilityBus::walk(const AccessibleObject& root,
                            const std::function<bool(const AccessibleObject&, const QString&, const QString&)>& visit)
{
    // True for a hidden object only skips its branch, while false from the visitor travels up
    // through every level and ends the walk. The std::function type lets the lambda call itself by
    // name.
    const std::function<bool(const AccessibleObject&)> step = [&](const AccessibleObject& object) {
        if (!has(object, State::showing))
            return true;
        if (!visit(object, name(object), role(object)))
            return false;
        for (const AccessibleObject& child : children(object))
            if (!step(child))
                return false;
        return true;
    };
    step(root);
}

std::optional<AccessibleObject> AccessibilityBus::find(
    const AccessibleObject& root, const std::function<bool(const QString& name, const QString& role)>& matches)
{
    std::optional<AccessibleObject> found;
    walk(root, [&](const AccessibleObject& object, const QString& objectName, const QString& objectRole) {
        if (matches(objectName, objectRole))
            found = object;
        // Turns false at the first match, which stops the walk before a later match could replace
        // it.
        return !found;
    });
    return found;
}

std::optional<AccessibleObject> AccessibilityBus::find(const AccessibleObject& root, const QString& name,
                                                       const QString& role)
{
    return find(root, [&](const QString& objectName, const QString& objectRole) {
        return objectName == name && (role.isEmpty() || objectRole == role);
    });
}

QStringList AccessibilityBus::names(const AccessibleObject& root)
{
    QStringList found;
    walk(root, [&](const AccessibleObject&, const QString& objectName, const QString&) {
        if (!objectName.isEmpty())
            found.append(objectName);
        return true;
    });
    return found;
}

QString AccessibilityBus::describe(const AccessibleObject& root)
{
    QStringList lines;
    // Recurses by itself, since the visitor of walk() is not told the depth. An object two levels
    // below the root gets four spaces, then its role and its name in quotes.
    const std::function<void(const AccessibleObject&, int)> step = [&](const AccessibleObject& object, int depth) {
        if (!has(object, State::showing))
            return;
        lines.append(QString(depth * 2, u' ') + role(object) + u" \""_s + name(object) + u'"');
        for (const AccessibleObject& child : children(object))
            step(child, depth + 1);
    };
    step(root, 0);
    return lines.join(u'\n');
}

} // namespace vantory::test
