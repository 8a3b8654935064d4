#include "Vantory/MenuBar/StatusItem.h"
#include "LauncherCore/Launching/MeetingJoinHistoryModel.h"
#include "LauncherCore/Launching/MeetingLauncher.h"
#include "LauncherCore/Launching/MeetingPlatformUsageModel.h"
#include "LauncherCore/Panel/MeetingListViewModel.h"
#include "LauncherCore/Repository/FakeCalendarProvider.h"
#include "Platform/StatusNotifier/StatusNotifierItem.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "Vantory/Container/AppContainer.h"
#include "Vantory/MenuBar/MeetingListPopover.h"
#include "Vantory/MenuBar/PanelStatusItem.h"
#include "Vantory/MenuBar/RecordingNotificationScheduler.h"
#include "Vantory/MenuBar/StatusItemController.h"
#include "Vantory/Shared/FakeViewClock.h"

#include "TestSupport/RecordingLogSink.h"
#include "TestSupport/SmallFileSystem.h"
#include "VantoryDBus/EventBarriers.h"
#include "VantoryDBus/FakeStatusNotifierWatcher.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QXmlStreamReader>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::FakeStatusNotifierWatcher;

// What a panel host sees of the item: calls made from a connection of its own.
class HostConnection {
public:
    HostConnection()
        : name_(u"host-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces)),
          bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name_))
    {
        registerStatusNotifierTypes();
    }
    ~HostConnection() { QDBusConnection::disconnectFromBus(name_); }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return bus_.call(message, QDBus::BlockWithGui, 5000);
    }

    QVariantMap properties(const QString& service)
    {
        const QDBusMessage reply = call(service, u"/StatusNotifierItem"_s, u"org.freedesktop.DBus.Properties"_s,
                                        u"GetAll"_s, {u"org.kde.StatusNotifierItem"_s});
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().constFirst().value<QDBusArgument>());
    }

    QString introspect(const QString& service, const QString& path)
    {
        const QDBusMessage reply = call(service, path, u"org.freedesktop.DBus.Introspectable"_s, u"Introspect"_s);
        return reply.arguments().value(0).toString();
    }

    // A call that the item answers once it has handled the calls before it and run what they left
    // queued (a menu entry's action runs after the call that chose it has been answered).
    bool roundTrip(const QString& service)
    {
        return call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"GetLayout"_s, {0, 0, QStringList()}).type()
               == QDBusMessage::ReplyMessage;
    }

    DBusMenuLayoutItem layout(const QString& service)
    {
        const QDBusMessage reply =
            call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"GetLayout"_s, {0, -1, QStringList()});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return {};
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().at(1).value<QDBusArgument>());
    }

    QDBusConnection& bus() { return bus_; }

private:
    QString name_;
    QDBusConnection bus_;
};

// Records XAyatanaNewLabel as the Ayatana host receives it.
class LabelListener : public QObject {
    Q_OBJECT
public:
    QStringList labels;
public Q_SLOTS:
    void onLabel(const QString& label, const QString&) { labels.append(label); }
};

class StatusItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("VANTORY_PRIVATE_SESSION_BUS"))
            GTEST_SKIP() << "runs only inside the private session bus that CTest starts for it";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        ASSERT_TRUE(iconFolder.isValid());
    }

    static QList<StatusMenuEntry> standardEntries(QStringList& ran)
    {
        return {
            StatusMenuEntry::command(u"open"_s, u"Open Vantory"_s, [&ran] { ran.append(u"open"_s); }),
            StatusMenuEntry::command(u"refresh"_s, u"Refresh"_s, [&ran] { ran.append(u"refresh"_s); }),
            StatusMenuEntry::separator(u"s1"_s),
            StatusMenuEntry::command(u"settings"_s, u"Settings…"_s, [&ran] { ran.append(u"settings"_s); }),
            StatusMenuEntry::command(u"quit"_s, u"Quit Vantory"_s, [&ran] { ran.append(u"quit"_s); }),
        };
    }

    std::unique_ptr<StatusItem> makeItem()
    {
        auto item = std::make_unique<StatusItem>(QDBusConnection::sessionBus(), iconFolder.path() + u"/icons"_s);
        item->setTrayFallbackDelay(trayFallbackDelay);
        item->setIcon(MenuBarIcon(u"MON"_s, u"5"_s, MenuBarIconStyle::color, false));
        return item;
    }

    // Runs the event loop until a timer of twice the items' fallback delay, started now, has fired.
    // The loop fires timers in the order they run out, so a fallback started before it (which Qt may
    // fire a twentieth of its delay late) has fired by then.
    static void outlastTrayFallback()
    {
        QTimer outlasting;
        outlasting.setSingleShot(true);
        outlasting.setTimerType(Qt::PreciseTimer);
        outlasting.start(2 * trayFallbackDelay);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !outlasting.isActive(); }, 60'000));
    }

    static constexpr int trayFallbackDelay = 200;
    QTemporaryDir iconFolder;
};

TEST_F(StatusItemTest, HostsFindEveryMethodAndSignal)
{
    StatusNotifierItem item(QDBusConnection::sessionBus(), u"com.vantory.app"_s, u"Vantory"_s, iconFolder.path());
    ASSERT_TRUE(item.publish());
    HostConnection host;
    const QString itemXml = host.introspect(item.serviceName(), u"/StatusNotifierItem"_s);
    const QString menuXml = host.introspect(item.serviceName(), u"/MenuBar"_s);
    ASSERT_FALSE(itemXml.isEmpty());
    ASSERT_FALSE(menuXml.isEmpty());

    // name -> signature of each member of one kind in one interface: the argument types, results
    // after the arguments marked "out:" (signals have no results).
    auto members = [](const QString& xml, const QString& interfaceName, const QString& kind) {
        QMap<QString, QStringList> inputs, outputs;
        QMap<QString, QString> found;
        QXmlStreamReader reader(xml);
        QString interface, member;
        while (!reader.atEnd()) {
            const auto token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QString tag = reader.name().toString();
                const auto attributes = reader.attributes();
                if (tag == u"interface") {
                    interface = attributes.value(u"name"_s).toString();
                } else if (interface == interfaceName && tag == kind) {
                    member = attributes.value(u"name"_s).toString();
                    found.insert(member, kind == u"property" ? attributes.value(u"type"_s).toString() : QString());
                    inputs[member];
                } else if (interface == interfaceName && tag == u"arg" && !member.isEmpty()) {
                    const QString type = attributes.value(u"type"_s).toString();
                    if (kind == u"method" && attributes.value(u"direction"_s) == u"out")
                        outputs[member].append(u"out:"_s + type);
                    else
                        inputs[member].append(type);
                }
            } else if (token == QXmlStreamReader::EndElement) {
                if (reader.name() == kind)
                    member.clear();
                else if (reader.name() == u"interface")
                    interface.clear();
            }
        }
        if (kind != u"property")
            for (auto it = found.begin(); it != found.end(); ++it)
                it.value() = (inputs.value(it.key()) + outputs.value(it.key())).join(u' ');
        return found;
    };
    const QString sni = u"org.kde.StatusNotifierItem"_s;
    const auto methods = members(itemXml, sni, u"method"_s);
    EXPECT_EQ(methods.value(u"Activate"_s), u"i i"_s);
    EXPECT_EQ(methods.value(u"SecondaryActivate"_s), u"i i"_s);
    EXPECT_EQ(methods.value(u"ContextMenu"_s), u"i i"_s);
    EXPECT_EQ(methods.value(u"Scroll"_s), u"i s"_s);
    EXPECT_EQ(methods.value(u"XAyatanaSecondaryActivate"_s), u"u"_s);
    EXPECT_EQ(methods.value(u"ProvideXdgActivationToken"_s), u"s"_s);
    const auto signals_ = members(itemXml, sni, u"signal"_s);
    EXPECT_EQ(signals_.value(u"XAyatanaNewLabel"_s), u"s s"_s);
    for (const QString& name : {u"NewIcon"_s, u"NewToolTip"_s, u"NewTitle"_s})
        EXPECT_TRUE(signals_.contains(name)) << name.toStdString();
    const auto properties = members(itemXml, sni, u"property"_s);
    EXPECT_EQ(properties.value(u"IconPixmap"_s), u"a(iiay)"_s);
    EXPECT_EQ(properties.value(u"ToolTip"_s), u"(sa(iiay)ss)"_s);
    EXPECT_EQ(properties.value(u"Menu"_s), u"o"_s);
    EXPECT_EQ(properties.value(u"XAyatanaLabel"_s), u"s"_s);
    EXPECT_EQ(properties.value(u"XAyatanaOrderingIndex"_s), u"u"_s);

    const QString dbusmenu = u"com.canonical.dbusmenu"_s;
    const auto menuMethods = members(menuXml, dbusmenu, u"method"_s);
    EXPECT_EQ(menuMethods.value(u"GetLayout"_s), u"i i as out:u out:(ia{sv}av)"_s);
    EXPECT_EQ(menuMethods.value(u"GetGroupProperties"_s), u"ai as out:a(ia{sv})"_s);
    EXPECT_EQ(menuMethods.value(u"GetProperty"_s), u"i s out:v"_s);
    EXPECT_EQ(menuMethods.value(u"Event"_s), u"i s v u"_s);
    EXPECT_EQ(menuMethods.value(u"EventGroup"_s), u"a(isvu) out:ai"_s);
    EXPECT_EQ(menuMethods.value(u"AboutToShow"_s), u"i out:b"_s);
    EXPECT_EQ(menuMethods.value(u"AboutToShowGroup"_s), u"ai out:ai out:ai"_s);
    const auto menuSignals = members(menuXml, dbusmenu, u"signal"_s);
    EXPECT_EQ(menuSignals.value(u"LayoutUpdated"_s), u"u i"_s);
    EXPECT_EQ(menuSignals.value(u"ItemsPropertiesUpdated"_s), u"a(ia{sv}) a(ias)"_s);
    EXPECT_EQ(menuSignals.value(u"ItemActivationRequested"_s), u"i u"_s);
    EXPECT_EQ(members(menuXml, dbusmenu, u"property"_s).value(u"Version"_s), u"u"_s);
}

TEST_F(StatusItemTest, RegistersWithTheWatcherAndShowsTitleIconAndToolTip)
{
    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(watcher.isRegistered());
    auto item = makeItem();
    item->setTitle(u" Standup 5m"_s);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
    EXPECT_EQ(item->trayIcon(), nullptr);
    const QString service = item->panelItem()->serviceName();
    EXPECT_TRUE(service.startsWith(u"org.kde.StatusNotifierItem-%1-"_s.arg(QCoreApplication::applicationPid())));
    EXPECT_EQ(watcher.registeredItems(), QStringList{service});
    // The host read the item while it handled the registration: nothing waited on anything.
    EXPECT_TRUE(watcher.itemAnsweredDuringRegistration());

    HostConnection host;
    const QVariantMap properties = host.properties(service);
    EXPECT_EQ(properties.value(u"Category"_s), u"ApplicationStatus"_s);
    EXPECT_EQ(properties.value(u"Status"_s), u"Active"_s);
    EXPECT_EQ(properties.value(u"Id"_s), u"com.vantory.app"_s);
    EXPECT_EQ(properties.value(u"ItemIsMenu"_s), false);
    EXPECT_EQ(properties.value(u"Menu"_s).value<QDBusObjectPath>().path(), u"/MenuBar"_s);
    EXPECT_EQ(properties.value(u"XAyatanaLabel"_s), u"Standup 5m"_s);

    const auto pixmaps =
        qdbus_cast<QList<StatusNotifierPixmap>>(properties.value(u"IconPixmap"_s).value<QDBusArgument>());
    ASSERT_EQ(pixmaps.size(), 4);
    QList<int> sizes;
    for (const StatusNotifierPixmap& p : pixmaps) {
        sizes.append(p.width);
        EXPECT_EQ(p.height, p.width);
        EXPECT_EQ(p.bytes.size(), p.width * p.height * 4);
    }
    EXPECT_EQ(sizes, (QList<int>{16, 22, 32, 48}));
    // Network byte order: alpha, red, green, blue. Row 1 of the 48-pixel icon, in the middle, is
    // the red band, opaque.
    const StatusNotifierPixmap& large = pixmaps.last();
    const qsizetype at = (1 * 48 + 24) * 4;
    EXPECT_EQ(QByteArray(large.bytes.mid(at, 4)), QByteArray::fromHex("ffff453a"));

    // The file for hosts that read only IconName and IconThemePath.
    const QString name = properties.value(u"IconName"_s).toString();
    const QString folder = properties.value(u"IconThemePath"_s).toString();
    EXPECT_EQ(folder, iconFolder.path() + u"/icons"_s);
    const QImage file(folder + u'/' + name + u".png"_s);
    EXPECT_EQ(file.size(), QSize(22, 22));
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    const auto toolTip = qdbus_cast<StatusNotifierToolTip>(properties.value(u"ToolTip"_s).value<QDBusArgument>());
    EXPECT_EQ(toolTip.title, u"Vantory"_s);
    EXPECT_EQ(toolTip.description, u"Standup 5m"_s);
}

TEST_F(StatusItemTest, SaysOnceWhenItsHostFirstHasTheTitle)
{
    const struct {
        bool panel;
        QString line;
    } cases[] = {
        {true, u"The panel shows the status item with its title"_s},
        {false, u"The status item shows as a tray icon, its title in the tool tip"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel ? "panel" : "tray");
        test::ScopedLogCapture log;
        const auto itemLines = [&log] {
            QStringList lines;
            for (const test::RecordingLogSink::Line& line : log.sink().lines())
                if (line.category == rawValue(LogCategory::statusItem))
                    lines.append(line.message);
            return lines;
        };
        std::optional<FakeStatusNotifierWatcher> watcher;
        if (c.panel)
            watcher.emplace();
        auto item = makeItem();
        item->show();
        const StatusItem::Host host = c.panel ? StatusItem::Host::panel : StatusItem::Host::tray;
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == host; }));
        // No meeting yet: the item has no title to show.
        EXPECT_EQ(itemLines(), QStringList());
        item->setTitle(u" Standup 5m"_s);
        item->setTitle(u" Design review 12m"_s);
        EXPECT_EQ(itemLines(), QStringList{c.line});
    }
}

TEST_F(StatusItemTest, LabelAndIconChangesReachTheHost)
{
    FakeStatusNotifierWatcher watcher;
    auto item = makeItem();
    item->setTitle(u" Standup 5m"_s);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
    const QString service = item->panelItem()->serviceName();

    HostConnection host;
    LabelListener listener;
    ASSERT_TRUE(host.bus().connect(service, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s,
                                   u"XAyatanaNewLabel"_s, &listener, SLOT(onLabel(QString, QString))));
    QSignalSpy newIcon(item->panelItem(), &StatusNotifierItem::NewIcon);
    const QString firstIcon = host.properties(service).value(u"IconName"_s).toString();

    item->setTitle(u" Design review 12m"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.labels.isEmpty(); }));
    EXPECT_EQ(listener.labels, QStringList{u"Design review 12m"_s});
    EXPECT_EQ(host.properties(service).value(u"XAyatanaLabel"_s), u"Design review 12m"_s);

    // Plain text for the label; markup escaped in the tool tip, which hosts may read as markup.
    item->setTitle(u" <b>Q&A</b> 3m"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listener.labels.size() == 2; }));
    EXPECT_EQ(listener.labels.last(), u"<b>Q&A</b> 3m"_s);
    const auto toolTip =
        qdbus_cast<StatusNotifierToolTip>(host.properties(service).value(u"ToolTip"_s).value<QDBusArgument>());
    EXPECT_EQ(toolTip.description, u"&lt;b&gt;Q&amp;A&lt;/b&gt; 3m"_s);

    // A new day: a fresh icon name (hosts cache icons by name), older files cleaned up.
    item->setIcon(MenuBarIcon(u"TUE"_s, u"6"_s, MenuBarIconStyle::color, false));
    item->setIcon(MenuBarIcon(u"WED"_s, u"7"_s, MenuBarIconStyle::color, false));
    EXPECT_EQ(newIcon.size(), 2);
    const QString lastIcon = host.properties(service).value(u"IconName"_s).toString();
    EXPECT_NE(lastIcon, firstIcon);
    const QString folder = iconFolder.path() + u"/icons"_s;
    EXPECT_FALSE(QFile::exists(folder + u'/' + firstIcon + u".png"_s));
    EXPECT_TRUE(QFile::exists(folder + u'/' + lastIcon + u".png"_s));
    // The same icon again changes nothing.
    item->setIcon(MenuBarIcon(u"WED"_s, u"7"_s, MenuBarIconStyle::color, false));
    EXPECT_EQ(newIcon.size(), 2);
}

TEST_F(StatusItemTest, AnIconFileThatCannotBeWrittenWholeIsNeverNamed)
{
    // The icon folder on a full disk of the test's own: hosts get the pixmaps, never the name of
    // an empty or cut-off file.
    test::SmallFileSystem disk(iconFolder.path() + u"/icons"_s);
    VANTORY_REQUIRE_SMALL_FILE_SYSTEM(disk);
    StatusNotifierItem item(QDBusConnection::sessionBus(), u"com.vantory.app"_s, u"Vantory"_s, disk.folder());
    QImage image(22, 22, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    item.setIcon({image}, image);
    ASSERT_FALSE(item.iconName().isEmpty()) << "written while there is room";
    ASSERT_TRUE(disk.fill());

    item.setIcon({image}, image);
    EXPECT_EQ(item.iconName(), QString());
    EXPECT_EQ(item.iconThemePath(), QString());
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2)
        << "the earlier icon and the filler, no empty or temporary file";
}

TEST_F(StatusItemTest, TrayUntilAWatcherComesAndRegistersAgainWithEachNewOne)
{
    auto item = makeItem();
    item->setTitle(u" Standup 5m"_s);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::tray; }));
    ASSERT_NE(item->trayIcon(), nullptr);
    EXPECT_EQ(item->trayIcon()->toolTip(), u"<p>Vantory, Standup 5m</p>"_s);

    auto watcher = std::make_unique<FakeStatusNotifierWatcher>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
    EXPECT_FALSE(item->trayIcon()->isVisible());
    EXPECT_EQ(watcher->registeredItems().size(), 1);

    // The panel restarts: a new watcher gets the item again, and the tray never shows meanwhile. The
    // delay outlasts the new watcher's answer however busy the machine: a short one runs out first.
    item->setTrayFallbackDelay(60'000);
    QSignalSpy hosts(item.get(), &StatusItem::hostChanged);
    watcher.reset();
    watcher = std::make_unique<FakeStatusNotifierWatcher>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher->registeredItems().size() == 1; }));
    // The item heard the old watcher go before the new one come, and registered only after that:
    // whatever it did when the panel went has been done by the time the new watcher's answer is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->panelItem()->isRegistered(); }));
    EXPECT_EQ(item->host(), StatusItem::Host::panel);
    EXPECT_TRUE(hosts.isEmpty());

    // The panel goes for good: the tray icon comes back.
    item->setTrayFallbackDelay(200);
    watcher.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::tray; }));
}

// The status item's own lines in the log.
QStringList itemLines(test::ScopedLogCapture& log)
{
    QStringList lines;
    for (const test::RecordingLogSink::Line& line : log.sink().lines())
        if (line.category == rawValue(LogCategory::statusItem))
            lines.append(line.message);
    return lines;
}

const QString noPlaceLine =
    u"No panel offers a place for the status icon: there is neither a status notifier host nor a system tray"_s;
const QString trayLine = u"The status item shows as a tray icon, its title in the tool tip"_s;

// Neither a panel host nor a system tray (stock GNOME Shell, a bare compositor): the item says it has
// no place instead of claiming a tray icon nobody shows, and goes to a tray or a panel that comes later.
TEST_F(StatusItemTest, WithNeitherPanelHostNorTrayItHasNoPlaceUntilOneComes)
{
    test::ScopedLogCapture log;
    auto item = makeItem();
    item->setTrayAvailable(false);
    item->setTitle(u" Standup 5m"_s);
    QSignalSpy hosts(item.get(), &StatusItem::hostChanged);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::nowhere; }));
    EXPECT_EQ(hosts.size(), 1);
    EXPECT_EQ(itemLines(log), QStringList{noPlaceLine});
    EXPECT_TRUE(!item->trayIcon() || !item->trayIcon()->isVisible());

    // A tray comes: the item takes it at once, and only now says it is a tray icon.
    item->setTrayAvailable(true);
    EXPECT_EQ(item->host(), StatusItem::Host::tray);
    ASSERT_NE(item->trayIcon(), nullptr);
    EXPECT_TRUE(item->trayIcon()->isVisible());
    EXPECT_EQ(itemLines(log), (QStringList{noPlaceLine, trayLine}));

    // The tray restarts within the delay: the icon stays in it, also once the delay has run out.
    item->setTrayAvailable(false);
    item->setTrayAvailable(true);
    ASSERT_NO_FATAL_FAILURE(outlastTrayFallback());
    EXPECT_EQ(item->host(), StatusItem::Host::tray);
    // It goes for good: no place again, said again.
    item->setTrayAvailable(false);
    EXPECT_EQ(item->host(), StatusItem::Host::tray);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::nowhere; }));
    EXPECT_FALSE(item->trayIcon()->isVisible());
    EXPECT_EQ(itemLines(log), (QStringList{noPlaceLine, trayLine, noPlaceLine}));

    // A panel host comes: the item is in the panel.
    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
    EXPECT_FALSE(item->trayIcon()->isVisible());
    ASSERT_EQ(hosts.size(), 4);
    EXPECT_EQ(hosts.last().at(0).value<StatusItem::Host>(), StatusItem::Host::panel);
}

// A panel that starts beside the application (at login) comes within the delay: the item goes
// there without ever being reported as having no place.
TEST_F(StatusItemTest, APanelComingWithinTheDelayTakesTheItemWithoutANoPlaceMoment)
{
    test::ScopedLogCapture log;
    auto item = makeItem();
    item->setTrayFallbackDelay(10'000);
    item->setTrayAvailable(false);
    QSignalSpy hosts(item.get(), &StatusItem::hostChanged);
    item->show();
    // The bus refuses the registration with a watcher that is not there before it answers a call
    // this connection sends after it, and that answer is handled after the refusal.
    ASSERT_TRUE(test::roundTripThroughBus(QDBusConnection::sessionBus()));
    EXPECT_EQ(item->host(), StatusItem::Host::none);
    FakeStatusNotifierWatcher watcher;
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
    ASSERT_EQ(hosts.size(), 1);
    EXPECT_FALSE(itemLines(log).contains(noPlaceLine));
}

// The watcher's name is owned by a process that does not answer (a panel stopped, or hanging on its
// way out): the item is found without a place once the delay has run from its showing, not only when
// the bus gives up on the call, and a late answer still puts it in the panel.
TEST_F(StatusItemTest, AWatcherThatNeverAnswersLeavesNoPlaceAfterTheDelay)
{
    test::ScopedLogCapture log;
    FakeStatusNotifierWatcher watcher;
    watcher.holdReplies();
    auto item = makeItem();
    item->setTrayAvailable(false);
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.registeredItems().size() == 1; }, 60'000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::nowhere; }, 60'000));
    EXPECT_EQ(itemLines(log), QStringList{noPlaceLine});
    // The registration is answered now, as the bus passes the answer on only while the call waits.
    watcher.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }, 60'000))
        << "the answer came after the bus had given up on the call";
}

TEST_F(StatusItemTest, NeverWaitsForTheWatcher)
{
    FakeStatusNotifierWatcher watcher;
    watcher.holdReplies();
    auto item = makeItem();
    item->setTitle(u" Standup 5m"_s);
    item->show();
    // The registration is still unanswered, and the item answers hosts all the same.
    HostConnection host;
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.registeredItems().size() == 1; }));
    EXPECT_EQ(item->host(), StatusItem::Host::none);
    EXPECT_EQ(host.properties(item->panelItem()->serviceName()).value(u"XAyatanaLabel"_s), u"Standup 5m"_s);
    watcher.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
}

// Label of each entry of a layout, "-" for separators, with "(off)" for disabled ones.
QStringList describe(const DBusMenuLayoutItem& root)
{
    QStringList lines;
    for (const DBusMenuLayoutItem& child : root.children) {
        if (child.properties.value(u"type"_s).toString() == u"separator")
            lines.append(u"-"_s);
        else
            lines.append(child.properties.value(u"label"_s).toString()
                         + (child.properties.value(u"enabled"_s).toBool() ? QString() : u" (off)"_s));
    }
    return lines;
}

int idOf(const DBusMenuLayoutItem& root, const QString& label)
{
    for (const DBusMenuLayoutItem& child : root.children)
        if (child.properties.value(u"label"_s) == label)
            return child.id;
    return -1;
}

TEST_F(StatusItemTest, MenuEntriesRunThroughGroupAndSingleEvents)
{
    FakeStatusNotifierWatcher watcher;
    auto item = makeItem();
    QStringList ran;
    int built = 0;
    item->setMenuProvider([&] {
        ++built;
        return standardEntries(ran);
    });
    int joined = 0;
    item->onJoinClick = [&] { ++joined; };
    item->setTitle(u" Team_sync now"_s);
    item->setJoinPill(MenuBarJoinPill::join(u"m1"_s));
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
    const QString service = item->panelItem()->serviceName();

    HostConnection host;
    const DBusMenuLayoutItem root = host.layout(service);
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value(u"children-display"_s), u"submenu"_s);
    EXPECT_EQ(describe(root), (QStringList{u"Team__sync now (off)"_s, u"Join"_s, u"-"_s, u"Open Vantory"_s,
                                           u"Refresh"_s, u"-"_s, u"Settings…"_s, u"Quit Vantory"_s}));

    // The group call, as libdbusmenu hosts make it.
    DBusMenuEvent join{idOf(root, u"Join"_s), u"clicked"_s, QDBusVariant(0), 0};
    DBusMenuEvent unknown{999, u"clicked"_s, QDBusVariant(0), 0};
    const QDBusMessage group = host.call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"EventGroup"_s,
                                         {QVariant::fromValue(QList<DBusMenuEvent>{join, unknown})});
    ASSERT_EQ(group.type(), QDBusMessage::ReplyMessage) << group.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(group.arguments().value(0).value<QDBusArgument>()), QList<int>{999});
    ASSERT_TRUE(QTest::qWaitFor([&] { return joined == 1; }));

    // The single call, as other hosts make it.
    const QDBusMessage single =
        host.call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"Event"_s,
                  {idOf(root, u"Refresh"_s), u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_EQ(single.type(), QDBusMessage::ReplyMessage) << single.errorMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran == QStringList{u"refresh"_s}; }));
    // Hovering or opening runs nothing; the title line cannot be chosen.
    host.call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"Event"_s,
              {idOf(root, u"Open Vantory"_s), u"hovered"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
    host.call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"Event"_s,
              {idOf(root, u"Team__sync now"_s), u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_TRUE(host.roundTrip(service));
    EXPECT_EQ(ran, QStringList{u"refresh"_s});

    // Before showing, hosts ask: the menu is rebuilt, and the ids stay.
    const int before = built;
    item->setJoinPill(MenuBarJoinPill::hidden());
    const QDBusMessage aboutToShow = host.call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s,
                                               u"AboutToShowGroup"_s, {QVariant::fromValue(QList<int>{0})});
    ASSERT_EQ(aboutToShow.type(), QDBusMessage::ReplyMessage) << aboutToShow.errorMessage().toStdString();
    EXPECT_GT(built, before);
    const DBusMenuLayoutItem after = host.layout(service);
    EXPECT_EQ(describe(after).mid(0, 2), (QStringList{u"Team__sync now (off)"_s, u"-"_s}));
    EXPECT_EQ(idOf(after, u"Refresh"_s), idOf(root, u"Refresh"_s));
    EXPECT_EQ(host.call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"AboutToShow"_s, {0}).type(),
              QDBusMessage::ReplyMessage);
}

TEST_F(StatusItemTest, ClicksReachThePrimaryAction)
{
    FakeStatusNotifierWatcher watcher;
    auto item = makeItem();
    QList<std::optional<QPoint>> clicks;
    item->onClick = [&](std::optional<QPoint> at) { clicks.append(at); };
    item->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->host() == StatusItem::Host::panel; }));
    const QString service = item->panelItem()->serviceName();
    HostConnection host;
    const QString sni = u"org.kde.StatusNotifierItem"_s;
    host.call(service, u"/StatusNotifierItem"_s, sni, u"Activate"_s, {640, 12});
    host.call(service, u"/StatusNotifierItem"_s, sni, u"SecondaryActivate"_s, {641, 13});
    host.call(service, u"/StatusNotifierItem"_s, sni, u"XAyatanaSecondaryActivate"_s, {42u});
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 3; }));
    EXPECT_EQ(clicks[0], QPoint(640, 12));
    EXPECT_EQ(clicks[1], QPoint(641, 13));
    EXPECT_EQ(clicks[2], std::nullopt);
}

// The status item controller over the application's own status item, on each of its back-ends:
// what the panel shows for the calendar's meetings.
// `nowhere`: neither a panel host nor a system tray.
enum class Backend { panel, tray, nowhere };

void PrintTo(Backend backend, std::ostream* out)
{
    *out << (backend == Backend::panel ? "StatusNotifierItem" : backend == Backend::tray ? "tray icon" : "no place");
}

class OpensNothing final : public WorkspaceOpening {
public:
    bool open(const Url&, const std::optional<QString>&) override { return false; }
    bool openOwnAddress(const Url&) override { return false; }
};

class StatusItemControllerFixture : public StatusItemTest {
protected:
    static Instant at(int hour, int minute)
    {
        return Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(hour, minute), QTimeZone("Europe/Berlin")));
    }

    // Starts the controller at `now` with these meetings and waits for its first title and its host.
    void start(Backend backend, Instant now, QList<Meeting> meetings)
    {
        if (backend == Backend::panel)
            watcher_ = std::make_unique<FakeStatusNotifierWatcher>();
        clock_ = std::make_unique<test::FakeViewClock>(now);
        AppContainer::Parts parts;
        parts.defaults = std::make_unique<KeyValueStore>(files_.filePath(u"defaults.json"_s));
        parts.settingsStore = std::make_unique<SettingsStore>(*parts.defaults);
        ASSERT_FALSE(parts.settingsStore->update([](VantorySettings& s) {
            s.general.timeZoneMode = TimeZoneMode::manual;
            s.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
        }));
        provider_ = std::make_shared<test::FakeCalendarProvider>();
        provider_->meetings = std::move(meetings);
        parts.calendarProvider = provider_;
        parts.meetingRepository = std::make_shared<MeetingRepository>(provider_, QTimeZone("Europe/Berlin"));
        parts.workspace = std::make_unique<OpensNothing>();
        parts.meetingLauncher = std::make_unique<MeetingLauncher>(*parts.workspace);
        auto notifications = std::make_unique<test::RecordingNotificationScheduler>([this] { return clock_->now(); });
        notifications_ = notifications.get();
        parts.notificationScheduler = std::move(notifications);
        SettingsStore* store = parts.settingsStore.get();
        parts.meetingListViewModel = std::make_unique<MeetingListViewModel>(
            parts.meetingRepository, [store] { return LauncherSettings(store->settings()); },
            [this] { return clock_->now(); });
        parts.platformUsage = std::make_unique<MeetingPlatformUsageModel>(*parts.defaults);
        parts.joinHistory = std::make_unique<MeetingJoinHistoryModel>(*parts.defaults, clock_->now());
        container_ = std::make_unique<AppContainer>(std::move(parts));
        stateDefaults_ = std::make_unique<KeyValueStore>(files_.filePath(u"state.json"_s));

        StatusItemController::Views views;
        auto item = std::make_unique<PanelStatusItem>(
            [store] { return store->settings(); },
            backend == Backend::tray ? std::nullopt : std::optional(QDBusConnection::sessionBus()));
        item->item().setTrayFallbackDelay(200);
        item->item().setTrayAvailable(backend != Backend::nowhere);
        panel_ = item.get();
        views.statusItem = std::move(item);
        StatusItemController::Environment environment;
        environment.clock = clock_.get();
        environment.beep = [] {};
        environment.systemTimeZone = [] { return QTimeZone("Europe/Berlin"); };
        controller_ = std::make_unique<StatusItemController>(*container_, std::function<void()>(), *stateDefaults_,
                                                             std::move(views), std::move(environment));
        controller_->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel_->item().title().isEmpty(); }));
        const StatusItem::Host host = backend == Backend::panel  ? StatusItem::Host::panel
                                      : backend == Backend::tray ? StatusItem::Host::tray
                                                                 : StatusItem::Host::nowhere;
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->item().host() == host; }));
    }

    QTemporaryDir files_;
    std::unique_ptr<FakeStatusNotifierWatcher> watcher_;
    std::unique_ptr<test::FakeViewClock> clock_;
    std::shared_ptr<test::FakeCalendarProvider> provider_;
    std::unique_ptr<AppContainer> container_;
    std::unique_ptr<KeyValueStore> stateDefaults_;
    PanelStatusItem* panel_ = nullptr;
    test::RecordingNotificationScheduler* notifications_ = nullptr;
    std::unique_ptr<StatusItemController> controller_;
};

class StatusItemControllerTest : public StatusItemControllerFixture, public ::testing::WithParamInterface<Backend> {
protected:
    void start(Instant now, QList<Meeting> meetings) { StatusItemControllerFixture::start(GetParam(), now, meetings); }

    // What the panel shows as the title: the host's label, or the tray icon's tool tip.
    QString shownTitle()
    {
        if (GetParam() == Backend::tray)
            return panel_->item().trayIcon()->toolTip();
        return HostConnection()
            .properties(panel_->item().panelItem()->serviceName())
            .value(u"XAyatanaLabel"_s)
            .toString();
    }
};

// No panel host draws a Join pill beside the title, so nothing but the title's " now" says that the
// meeting is on: it stays, while Join is the menu's first command.
TEST_P(StatusItemControllerTest, TheTitleOfAMeetingInProgressKeepsItsNow)
{
    const auto meeting = [](const QString& title) {
        return Meeting({.id = title,
                        .title = title,
                        .startDate = at(7, 50),
                        .endDate = at(8, 30),
                        .url = Url::parse(u"https://meet.google.com/abc-defg-hij"_s),
                        .platform = MeetingPlatform::meet});
    };
    start(at(8, 1), {meeting(u"Design crit"_s)});
    ASSERT_TRUE(container_->settingsStore().settings().menuBar.showJoinButton);
    EXPECT_EQ(controller_->statusJoinPill().kind(), MenuBarJoinPill::Kind::join);
    const StatusItem& item = panel_->item();
    EXPECT_EQ(item.title(), u" Design crit now"_s);
    EXPECT_EQ(item.accessibilityText(), u"Vantory, Design crit now, join current meeting"_s);
    const QList<StatusMenuEntry> entries = item.menuEntries();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0].title, u"Design crit now"_s);
    EXPECT_EQ(entries[1].title, u"Join"_s);
    EXPECT_EQ(shownTitle(), GetParam() == Backend::panel ? u"Design crit now"_s
                                                         : u"<p>Vantory, Design crit now, join current meeting</p>"_s);

    // With the time hidden, a meeting's own title that ends in "now" is shown whole.
    ASSERT_FALSE(
        container_->settingsStore().update([](VantorySettings& s) { s.menuBar.timeStyle = MenuBarTimeStyle::hidden; }));
    provider_->meetings = {meeting(u"Ship it now"_s)};
    controller_->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return item.title() == u" Ship it now"_s; })) << item.title().toStdString();
    EXPECT_EQ(controller_->statusJoinPill().kind(), MenuBarJoinPill::Kind::join);
    EXPECT_EQ(shownTitle(),
              GetParam() == Backend::panel ? u"Ship it now"_s : u"<p>Vantory, Ship it now, join current meeting</p>"_s);
}

// No key does anything to the status menu's entries, whether the menu is open (the panel host or the
// desktop's tray draws it) or closed: none is shown beside an entry, on either back-end.
TEST_P(StatusItemControllerTest, NoEntryShowsAKeyThatDoesNothing)
{
    start(at(8, 1), {Meeting({.id = u"m1"_s,
                              .title = u"Standup"_s,
                              .startDate = at(7, 50),
                              .endDate = at(8, 30),
                              .url = Url::parse(u"https://meet.google.com/abc-defg-hij"_s),
                              .platform = MeetingPlatform::meet})});
    QStringList entries;
    QStringList keys;
    if (GetParam() == Backend::tray) {
        QMenu* menu = panel_->item().trayIcon()->contextMenu();
        ASSERT_TRUE(menu);
        Q_EMIT menu->aboutToShow();
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            entries.append(action->text());
            if (action->text().contains(u'\t') || !action->shortcut().isEmpty())
                keys.append(action->text());
        }
    } else {
        const DBusMenuLayoutItem root = HostConnection().layout(panel_->item().panelItem()->serviceName());
        for (const DBusMenuLayoutItem& child : root.children) {
            const QString label = child.properties.value(u"label"_s).toString();
            if (!label.isEmpty())
                entries.append(label);
            if (child.properties.contains(u"shortcut"_s))
                keys.append(label);
        }
    }
    EXPECT_TRUE(entries.contains(u"Settings…"_s) && entries.contains(u"Quit Vantory"_s))
        << entries.join(u", "_s).toStdString();
    EXPECT_EQ(keys, QStringList{});
}

INSTANTIATE_TEST_SUITE_P(Backends, StatusItemControllerTest, ::testing::Values(Backend::panel, Backend::tray),
                         [](const auto& info) { return info.param == Backend::panel ? "StatusNotifierItem" : "Tray"; });

// Nothing on screen leads to the list while the item has no place: the list opens in its window
// each time the item loses its place, the user is told why once (the notice goes once the item has
// a place), and a later start brings the list back, only while that lasts.
TEST_F(StatusItemControllerFixture, WithoutAPlaceTheListOpensInItsWindowEachTimeAndTheUserIsToldOnce)
{
    start(Backend::nowhere, at(8, 1),
          {Meeting({.id = u"m1"_s,
                    .title = u"Standup"_s,
                    .startDate = at(7, 50),
                    .endDate = at(8, 30),
                    .url = Url::parse(u"https://meet.google.com/abc-defg-hij"_s),
                    .platform = MeetingPlatform::meet})});
    StatusItemWindows& windows = *controller_->windows();
    const auto shownList = [&]() -> MeetingListWindow* {
        MeetingListWindow* window = windows.listPresentation().detachedWindow();
        return window && window->isVisible() ? window : nullptr;
    };
    const QString notice = u"Vantory has no icon in the panel"_s;
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownList() != nullptr; }));
    EXPECT_EQ(shownList()->windowTitle(), u"Vantory"_s);
    EXPECT_FALSE(windows.popover()->isVisible());
    ASSERT_EQ(notifications_->notices.size(), 1);
    EXPECT_EQ(notifications_->notices[0][0], notice);
    EXPECT_TRUE(notifications_->notices[0][1].contains(u"On GNOME, turn on the AppIndicator extension"_s));
    EXPECT_EQ(notifications_->withdrawnNotices, QStringList{});

    // Closed by the user, brought back by a later start; a second request brings the same window forward.
    shownList()->close();
    ASSERT_EQ(shownList(), nullptr);
    controller_->showMeetingListForLaterStart();
    ASSERT_NE(shownList(), nullptr);
    MeetingListWindow* reopened = shownList();
    controller_->showMeetingListForLaterStart();
    EXPECT_EQ(shownList(), reopened);

    // A tray comes: the item is there, the notice goes, and a later start changes nothing.
    panel_->item().setTrayAvailable(true);
    ASSERT_EQ(panel_->item().host(), StatusItem::Host::tray);
    EXPECT_EQ(notifications_->withdrawnNotices, QStringList{notice});
    reopened->close();
    controller_->showMeetingListForLaterStart();
    EXPECT_EQ(shownList(), nullptr);

    // It goes again, and later a panel that took the icon goes too (it crashed): each time the list
    // opens, as nothing else leads to it; the user is not told again, so there is nothing to withdraw.
    const auto placeGoes = [&](const std::function<void()>& go) {
        ASSERT_EQ(shownList(), nullptr);
        go();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->item().host() == StatusItem::Host::nowhere; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownList() != nullptr; })) << "the list did not open";
        shownList()->close();
    };
    ASSERT_NO_FATAL_FAILURE(placeGoes([&] { panel_->item().setTrayAvailable(false); }));
    auto watcher = std::make_unique<FakeStatusNotifierWatcher>();
    ASSERT_TRUE(watcher->isRegistered());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->item().host() == StatusItem::Host::panel; }));
    ASSERT_NO_FATAL_FAILURE(placeGoes([&] { watcher.reset(); }));
    EXPECT_EQ(notifications_->notices.size(), 1);
    EXPECT_EQ(notifications_->withdrawnNotices, QStringList{notice});
    controller_->showMeetingListForLaterStart();
    EXPECT_NE(shownList(), nullptr);
}

} // namespace
} // namespace vantory

#include "StatusItemTests.moc"
