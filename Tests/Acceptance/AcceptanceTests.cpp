// The whole application on a desktop of its own, started as a user starts it: a panel hosting the
// status item, a window manager, a notification daemon, an unlocked keyring, the accessibility bus,
// the calendar store with a local calendar, a feed on a loopback https server, and a stand-in
// meeting application. The feed is subscribed through the preferences window with the keyboard and
// the mouse on the X server. Each step is checked through what the desktop itself reports (the
// panel host's D-Bus answers, the accessible trees a screen reader reads, the windows on the X
// server, the meeting application's record) and photographed for the tour.

#include "LauncherCore/Launching/MeetingLauncher.h"
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"

#include "Acceptance/AccessibilityBus.h"
#include "AppLaunch/X11WindowTree.h"
#include "EdsSupport/EdsTestCalendar.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedTestServer.h"
#include "LauncherCore/CalendarLinks/Feeds/TlsLoopbackFront.h"
#include "TestSupport/DBusMenuLayout.h"
#include "TestSupport/ProcessEnd.h"
#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

const QString zoomTitle = u"Design Review"_s;
const QString zoomLink = u"https://us02web.zoom.us/j/81234567890?pwd=Tour2026"_s;
const QString teamsTitle = u"Feed Sync"_s;
const QString teamsLink =
    u"https://teams.microsoft.com/l/meetup-join/19%3ameeting_TourFeed%40thread.v2/0?context=%7b%22Tid%22%3a%221%22%7d"_s;
// The address's path stands for the private token a feed address carries.
const QString feedPath = u"/partners/tour-secret.ics"_s;

QString icsTime(const QDateTime& time)
{
    return time.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

// The titles of the viewable windows that the process owns (by _NET_WM_PID).
QStringList viewableWindows(test::X11WindowTree& tree, qint64 pid)
{
    const xcb_atom_t pidAtom = tree.atom("_NET_WM_PID"), nameAtom = tree.atom("_NET_WM_NAME"),
                     utf8 = tree.atom("UTF8_STRING");
    QStringList titles;
    for (const xcb_window_t window : tree.windows()) {
        const QByteArray owner = tree.property(window, pidAtom, XCB_ATOM_CARDINAL);
        if (owner.size() != 4 || *reinterpret_cast<const quint32*>(owner.constData()) != quint32(pid))
            continue;
        if (tree.isViewable(window))
            titles.append(QString::fromUtf8(tree.property(window, nameAtom, utf8)));
    }
    return titles;
}

bool isLocked(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(15000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class AcceptanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("VANTORY_PRIVATE_X11_SESSION") != u"1"_s
            || qEnvironmentVariable("VANTORY_X11_SESSION_PANEL") != u"indicator"_s
            || qEnvironmentVariable("VANTORY_PRIVATE_KEYRING") != u"1"_s
            || qEnvironmentVariable("VANTORY_X11_SESSION_ACCESSIBILITY") != u"1"_s)
            GTEST_SKIP() << "needs run-in-x11-session --panel=indicator --keyring --notifications --accessibility";
        // The loopback server's certificate joins the system's trust store in a mount namespace
        // of the application's own, which takes the administrator's rights.
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root, for a trust store of the application's own";
        // This whole session is throw-away: its calendar store may be written to.
        qputenv("VANTORY_PRIVATE_EDS_SESSION", "1");
        ASSERT_TRUE(screen.isConnected());
        records = qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/meeting-app-launches"_s;
        ASSERT_TRUE(QDir().mkpath(records));
        accessibility = std::make_unique<test::AccessibilityBus>();
        ASSERT_EQ(accessibility->error(), QString());
        ASSERT_TRUE(tlsFolder.isValid());
        front = std::make_unique<test::TlsLoopbackFront>(quint16(QUrl(server.url(u"/"_s)).port()), tlsFolder.path());
        ASSERT_EQ(front->error(), QString());
    }
    // A copy still running at the end (a step failed) ends as a logout ends it, with status 0.
    void TearDown() override
    {
        for (QProcess* process : processes) {
            if (process->state() != QProcess::NotRunning) {
                EXPECT_TRUE(test::endsOnStopSignal(*process, 10'000)) << "a copy still running at the test's end";
            }
            delete process;
        }
    }

    // Waits for the condition while this thread's event loop runs (the feed server lives on it).
    template <typename Condition> bool waitFor(Condition done, int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        return done();
    }

    // The meeting application's starts, each as the arguments it got, in the order they came.
    QList<QStringList> launches() const
    {
        QList<QPair<QDateTime, QStringList>> found;
        for (const QFileInfo& file : QDir(records).entryInfoList({u"launch-*"_s}, QDir::Files)) {
            if (file.fileName().endsWith(u".part"_s))
                continue;
            QFile record(file.filePath());
            if (!record.open(QIODevice::ReadOnly))
                continue;
            QStringList arguments = QString::fromUtf8(record.readAll()).split(QChar(0), Qt::SkipEmptyParts);
            found.append({file.lastModified(), arguments});
        }
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QList<QStringList> out;
        for (const auto& [when, arguments] : found)
            out.append(arguments);
        return out;
    }
    qsizetype launchesOf(const QString& link) const
    {
        const QList<QStringList> all = launches();
        return std::count(all.cbegin(), all.cend(), QStringList{link});
    }

    // The fake meeting application: the desktop file GIO finds for Zoom, also the default handler of
    // the Zoom scheme and of web links, recording each start's arguments.
    void installMeetingApp()
    {
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_s;
        ASSERT_TRUE(QDir().mkpath(applications));
        QFile entry(applications + u"/Zoom.desktop"_s);
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Zoom (test stand-in)\nExec=\"" VANTORY_ARGV_RECORDER
                    "\" \""
                    + records.toUtf8()
                    + "\" %u\nMimeType=x-scheme-handler/zoommtg;x-scheme-handler/https;x-scheme-handler/http;\n"
                      "NoDisplay=true\n");
        entry.close();
        QFile defaults(qEnvironmentVariable("XDG_CONFIG_HOME") + u"/mimeapps.list"_s);
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\nx-scheme-handler/zoommtg=Zoom.desktop\n"
                       "x-scheme-handler/https=Zoom.desktop\nx-scheme-handler/http=Zoom.desktop\n");
    }

    // The local calendar: the Zoom meeting in 90 s, an all-day event, a declined meeting and a
    // weekly series.
    void seedCalendar(const QDateTime& zoomStart)
    {
        QString error;
        const auto calendar = test::EdsTestCalendar::openPersonal(&error);
        ASSERT_TRUE(calendar) << error.toStdString();
        const QString people = u"ORGANIZER;CN=Ada:mailto:ada@example.com\r\n"
                               u"ATTENDEE;CN=Ada;PARTSTAT=ACCEPTED:mailto:ada@example.com\r\n"
                               u"ATTENDEE;CN=Ben;PARTSTAT=ACCEPTED:mailto:ben@example.com\r\n"_s;
        const QDate today = QDate::currentDate();
        const QStringList events{
            u"BEGIN:VEVENT\r\nUID:tour-zoom@tests\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:%1\r\nDTEND:%2\r\n"
            u"SUMMARY:%3\r\nDESCRIPTION:Join: %4\r\n%5END:VEVENT\r\n"_s.arg(
                icsTime(zoomStart), icsTime(zoomStart.addSecs(1800)), zoomTitle, zoomLink, people),
            u"BEGIN:VEVENT\r\nUID:tour-all-day@tests\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:%1\r\n"
            u"DTEND;VALUE=DATE:%2\r\nSUMMARY:Company Offsite\r\nEND:VEVENT\r\n"_s.arg(
                today.toString(u"yyyyMMdd"_s), today.addDays(1).toString(u"yyyyMMdd"_s)),
            u"BEGIN:VEVENT\r\nUID:tour-declined@tests\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:%1\r\nDTEND:%2\r\n"
            u"SUMMARY:Declined Budget Call\r\nDESCRIPTION:https://meet.google.com/abc-defg-hij\r\n"
            u"ORGANIZER;CN=Ben:mailto:ben@example.com\r\n"
            u"ATTENDEE;CN=Ada;PARTSTAT=DECLINED:mailto:ada@example.com\r\n"
            u"ATTENDEE;CN=Ben;PARTSTAT=ACCEPTED:mailto:ben@example.com\r\nEND:VEVENT\r\n"_s.arg(
                icsTime(zoomStart.addSecs(3600)), icsTime(zoomStart.addSecs(5400))),
            u"BEGIN:VEVENT\r\nUID:tour-weekly@tests\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:%1\r\nDTEND:%2\r\n"
            u"RRULE:FREQ=WEEKLY;COUNT=8\r\nSUMMARY:Weekly Planning\r\n"
            u"DESCRIPTION:https://meet.google.com/wkl-plan-now\r\n%3END:VEVENT\r\n"_s.arg(
                icsTime(zoomStart.addSecs(7200)), icsTime(zoomStart.addSecs(9000)), people),
        };
        ASSERT_TRUE(calendar->add(events, &error)) << error.toStdString();
    }

    QByteArray feed(const QDateTime& teamsStart) const
    {
        return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantory//Tour//EN\r\nX-WR-CALNAME:Partners\r\n"
                "BEGIN:VEVENT\r\nUID:tour-teams@tests\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:"
                + icsTime(teamsStart).toUtf8() + "\r\nDTEND:" + icsTime(teamsStart.addSecs(1800)).toUtf8()
                + "\r\nSUMMARY:" + teamsTitle.toUtf8() + "\r\nURL:" + teamsLink.toUtf8()
                + "\r\nORGANIZER;CN=Cy:mailto:cy@example.com\r\n"
                  "ATTENDEE;CN=Cy;PARTSTAT=ACCEPTED:mailto:cy@example.com\r\n"
                  "ATTENDEE;CN=Di;PARTSTAT=ACCEPTED:mailto:di@example.com\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    }

    // Reminders a minute ahead. Auto-join stays off until the Zoom meeting has been joined by hand:
    // how long the steps before take depends on the machine's load, and a full refresh (the list
    // runs one when it opens) after the Zoom meeting's start would join it by itself first.
    void setUpReminders()
    {
        KeyValueStore defaults(KeyValueStore::defaultFilePath());
        SettingsStore settings(defaults);
        ASSERT_FALSE(settings.update([](VantorySettings& s) {
            s.notifications.autoJoinAtStart = false;
            // A card one minute before: 30 s into the run for the meeting 90 s away.
            s.notifications.leadTimeMinutes = 1;
        }));
    }

    static VantorySettings storedSettings()
    {
        KeyValueStore defaults(KeyValueStore::defaultFilePath());
        SettingsStore settings(defaults);
        return settings.settings();
    }
    static QByteArray storedSettingsText()
    {
        QFile file(KeyValueStore::defaultFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The settings file with each stored value decoded from its base64 form, as anyone reading
    // the file could.
    static QByteArray storedSettingsReadable()
    {
        const QByteArray text = storedSettingsText();
        QByteArray readable = text;
        const QJsonObject values = QJsonDocument::fromJson(text).object();
        for (const QJsonValue& value : values)
            readable += '\n' + QByteArray::fromBase64(value.toObject().value(u"data"_s).toString().toLatin1());
        return readable;
    }

    QProcess* startVantory()
    {
        auto* process = new QProcess;
        processes.append(process);
        // As scripts/run starts it: the session's own environment, nothing of the test harness.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"QT_QPA_PLATFORM", "VANTORY_UITEST", "VANTORY_UITEST_OPEN", "VANTORY_PRIVATE_EDS_SESSION"})
            environment.remove(QString::fromLatin1(name));
        process->setProcessEnvironment(environment);
        // The machine trusts the loopback server: in a mount namespace of its own, the system's
        // certificate folder is the one with that server's certificate. `exec` keeps the process id.
        process->start(u"unshare"_s, {u"--mount"_s, u"--propagation"_s, u"private"_s, u"--"_s, u"/bin/sh"_s, u"-c"_s,
                                      u"mount --bind \"$0\" /etc/ssl/certs && exec \"$1\""_s, front->trustStore(),
                                      QStringLiteral(VANTORY_EXECUTABLE)});
        return process;
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
    }

    // The label the Ayatana host shows for the item of `pid`; nothing while it does not list it.
    std::optional<QString> panelLabel(qint64 pid)
    {
        const QDBusMessage reply =
            call(u"org.ayatana.indicator.application"_s, u"/org/ayatana/indicator/application/service"_s,
                 u"org.ayatana.indicator.application.service"_s, u"GetApplications"_s);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QString ours = u"org.kde.StatusNotifierItem-%1-1"_s.arg(pid);
        const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
        std::optional<QString> label;
        array.beginArray();
        while (!array.atEnd()) {
            QVariantList fields;
            array.beginStructure();
            while (!array.atEnd())
                fields.append(array.asVariant());
            array.endStructure();
            if (fields.contains(QVariant(ours)) && fields.size() > 5)
                label = fields.at(5).toString();
        }
        array.endArray();
        return label;
    }

    // The item's menu entry with this label, from its exported dbusmenu; 0 when absent.
    int menuEntry(qint64 pid, const QString& label)
    {
        const QString service = u"org.kde.StatusNotifierItem-%1-1"_s.arg(pid);
        call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"AboutToShow"_s, {0});
        return test::dbusMenuEntryID(
            call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"GetLayout"_s, {0, -1, QStringList{u"label"_s}}),
            label);
    }

    void screenshot(const QString& name)
    {
        const QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(u"shot.png"_s);
        ASSERT_TRUE(run(u"import"_s, {u"-window"_s, u"root"_s, path}));
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_FALSE(test::saveScreenshot(image, u"tour/"_s + name).isEmpty());
    }
    void keys(const QString& combination) { ASSERT_TRUE(run(u"xdotool"_s, {u"key"_s, combination})); }
    void type(const QString& text) { ASSERT_TRUE(run(u"xdotool"_s, {u"type"_s, u"--delay"_s, u"20"_s, text})); }
    // A click in the middle of the object, where a user clicks it.
    void click(const test::AccessibleObject& object)
    {
        const QRect box = accessibility->extents(object);
        ASSERT_FALSE(box.isEmpty()) << accessibility->name(object).toStdString();
        ASSERT_TRUE(run(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(box.center().x()),
                                       QString::number(box.center().y()), u"click"_s, u"1"_s}));
    }

    // The application's windows as the accessibility bus shows them.
    QList<test::AccessibleObject> accessibleWindows(qint64 pid)
    {
        if (!application)
            application = accessibility->application(pid);
        return application ? accessibility->windows(*application) : QList<test::AccessibleObject>();
    }
    // Waits until a matching object shows in one of the application's windows.
    std::optional<test::AccessibleObject> waitForObject(
        qint64 pid, const std::function<bool(const QString& name, const QString& role)>& matches, int milliseconds)
    {
        std::optional<test::AccessibleObject> found;
        waitFor(
            [&] {
                for (const test::AccessibleObject& window : accessibleWindows(pid))
                    if ((found = accessibility->find(window, matches)))
                        return true;
                return false;
            },
            milliseconds);
        return found;
    }
    std::optional<test::AccessibleObject> waitForObject(qint64 pid, const QString& name, const QString& role,
                                                        int milliseconds)
    {
        return waitForObject(
            pid,
            [&](const QString& objectName, const QString& objectRole) {
                return objectName == name && (role.isEmpty() || objectRole == role);
            },
            milliseconds);
    }
    // The titles among `titles` that the window shows, top to bottom.
    QStringList rowsOnScreen(const test::AccessibleObject& window, const QStringList& titles)
    {
        QList<QPair<int, QString>> rows;
        accessibility->walk(window, [&](const test::AccessibleObject& object, const QString& name, const QString&) {
            if (titles.contains(name))
                rows.append({accessibility->extents(object).top(), name});
            return true;
        });
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList names;
        for (const auto& [top, name] : rows)
            names.append(name);
        return names;
    }
    // What a screen reader finds in the application's windows: for failure messages.
    std::string accessibleTree(qint64 pid)
    {
        QStringList windows;
        for (const test::AccessibleObject& window : accessibleWindows(pid))
            windows.append(accessibility->describe(window));
        return windows.join(u"\n\n"_s).toStdString();
    }

    static QString errorLines(const QString& log)
    {
        QStringList errors;
        for (const QString& line : log.split(u'\n'))
            if (line.contains(u"] error: "_s))
                errors.append(line);
        return errors.join(u'\n');
    }

    test::X11WindowTree screen;
    test::FeedTestServer server;
    QTemporaryDir tlsFolder;
    std::unique_ptr<test::TlsLoopbackFront> front;
    std::unique_ptr<test::AccessibilityBus> accessibility;
    std::optional<test::AccessibleObject> application;
    QString records;
    QList<QProcess*> processes;
};

TEST_F(AcceptanceTest, TheTour)
{
    // On a whole second, as the calendar and the feed write it: the application joins at the start
    // they give, up to a second before a start that kept this moment's milliseconds.
    const QDateTime zoomStart = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() + 90, Qt::UTC);
    const QDateTime teamsStart = zoomStart.addSecs(10);
    installMeetingApp();
    seedCalendar(zoomStart);
    server.setRoute(feedPath, test::FeedTestServer::Route(200, feed(teamsStart)));
    setUpReminders();
    const QString feedURL = front->url(feedPath);
    const QString lockPath = qEnvironmentVariable("XDG_DATA_HOME") + u"/Vantory/com.vantory.app.lock"_s;

    // 1. Start-up: the panel shows the next meeting's title.
    QElapsedTimer clock;
    clock.start();
    QProcess* app = startVantory();
    ASSERT_TRUE(app->waitForStarted());
    const qint64 pid = app->processId();
    ASSERT_TRUE(waitFor([&] { return panelLabel(pid).value_or(QString()).contains(zoomTitle); }, 60'000))
        << "label: " << panelLabel(pid).value_or(u"(none)"_s).toStdString()
        << app->readAllStandardError().toStdString();
    std::printf("[ measured ] first title on the panel %lld ms after the start\n",
                static_cast<long long>(clock.elapsed()));
    EXPECT_TRUE(isLocked(lockPath));
    screenshot(u"01-panel-title"_s);

    // 2. The feed subscribed as a user does it: the menu's Settings…, the Calendars section, its add
    //    button, the address typed into the sheet and checked, then the calendar added.
    // The settings window as a user opens it: the status item menu's Settings… (the call a panel
    // click on the entry sends), then a section of its sidebar clicked.
    const auto openSettingsSection = [&](const QString& section, std::optional<test::AccessibleObject>& found) {
        const int settingsEntry = menuEntry(pid, u"Settings…"_s);
        ASSERT_NE(settingsEntry, 0);
        call(u"org.kde.StatusNotifierItem-%1-1"_s.arg(pid), u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"Event"_s,
             {settingsEntry, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
        // Clicks go where the window manager has put the window once it shows it.
        ASSERT_TRUE(waitFor([&] { return viewableWindows(screen, pid).contains(u"Vantory Settings"_s); }, 30'000));
        found = waitForObject(pid, section, u"list item"_s, 30'000);
        ASSERT_TRUE(found) << "no settings window\n" << accessibleTree(pid);
        ASSERT_NO_FATAL_FAILURE(click(*found));
    };
    std::optional<test::AccessibleObject> calendarsSection;
    ASSERT_NO_FATAL_FAILURE(openSettingsSection(u"Calendars"_s, calendarsSection));
    const auto addButton = waitForObject(pid, u"Add calendar link…"_s, u"push button"_s, 15'000);
    ASSERT_TRUE(addButton) << accessibleTree(pid);
    screenshot(u"02-settings-calendars"_s);
    ASSERT_NO_FATAL_FAILURE(click(*addButton));
    ASSERT_TRUE(waitFor([&] { return viewableWindows(screen, pid).contains(u"Add Calendar Link"_s); }, 15'000));
    const auto linkField = waitForObject(pid, u"Calendar link"_s, QString(), 15'000);
    ASSERT_TRUE(linkField) << "no sheet\n" << accessibleTree(pid);
    ASSERT_NO_FATAL_FAILURE(click(*linkField));
    ASSERT_TRUE(
        waitFor([&] { return accessibility->has(*linkField, test::AccessibilityBus::State::focused); }, 10'000));
    ASSERT_NO_FATAL_FAILURE(type(feedURL));
    ASSERT_TRUE(waitFor([&] { return accessibility->text(*linkField) == feedURL; }, 10'000))
        << accessibility->text(*linkField).toStdString();
    screenshot(u"03-add-link-entered"_s);
    // Return runs the check: the feed is downloaded and the calendar named after it.
    keys(u"Return"_s);
    const auto confirmButton = waitForObject(pid, u"Add Calendar"_s, u"push button"_s, 30'000);
    ASSERT_TRUE(confirmButton) << accessibleTree(pid);
    ASSERT_TRUE(
        waitFor([&] { return accessibility->has(*confirmButton, test::AccessibilityBus::State::sensitive); }, 10'000));
    const auto nameField = waitForObject(pid, u"Name"_s, QString(), 5'000);
    ASSERT_TRUE(nameField) << accessibleTree(pid);
    EXPECT_EQ(accessibility->text(*nameField), u"Partners"_s);
    const qsizetype checkDownloads = server.requests(feedPath).size();
    EXPECT_GE(checkDownloads, 1);
    screenshot(u"04-add-link-checked"_s);
    ASSERT_NO_FATAL_FAILURE(click(*confirmButton));
    ASSERT_TRUE(waitFor([&] { return storedSettings().calendars.calendarLinks.size() == 1; }, 15'000))
        << storedSettingsText().toStdString();
    ASSERT_TRUE(waitFor([&] { return !viewableWindows(screen, pid).contains(u"Add Calendar Link"_s); }, 15'000));
    // The new row tells of the feed's first download, with the address from the keyring.
    const auto updated = waitForObject(
        pid, [](const QString& name, const QString&) { return name.startsWith(u"Updated "_s); }, 30'000);
    EXPECT_TRUE(updated) << accessibleTree(pid);
    EXPECT_GT(server.requests(feedPath).size(), checkDownloads);
    screenshot(u"05-calendar-link-added"_s);
    // The link is in the settings, its address only in the keyring.
    const CalendarLink link = storedSettings().calendars.calendarLinks.constFirst();
    EXPECT_EQ(link.name, u"Partners"_s);
    const QByteArray settingsText = storedSettingsReadable();
    EXPECT_TRUE(settingsText.contains(link.id.text().toUtf8())) << settingsText.toStdString();
    EXPECT_FALSE(settingsText.contains("tour-secret")) << settingsText.toStdString();
    EXPECT_FALSE(settingsText.contains("127.0.0.1")) << settingsText.toStdString();
    KeychainCalendarLinkSecretStore secrets(KeychainCalendarLinkSecretStore::applicationService());
    const std::optional<Url> storedURL = secrets.url(link.id);
    ASSERT_TRUE(storedURL);
    EXPECT_EQ(storedURL->text(), feedURL);
    // The window closes through the window manager's key, once it has the focus back from the sheet.
    const auto settingsWindow = waitForObject(pid, u"Vantory Settings"_s, QString(), 5'000);
    ASSERT_TRUE(settingsWindow);
    ASSERT_NO_FATAL_FAILURE(click(*calendarsSection));
    ASSERT_TRUE(
        waitFor([&] { return accessibility->has(*settingsWindow, test::AccessibilityBus::State::active); }, 10'000));
    keys(u"alt+F4"_s);
    ASSERT_TRUE(waitFor([&] { return !viewableWindows(screen, pid).contains(u"Vantory Settings"_s); }, 15'000));

    // 3. A reminder card for the Zoom meeting, before it starts.
    // Cards are placed at the minute's refresh, so the one due 60 s ahead may come up to a minute later.
    const int untilStart = int(QDateTime::currentDateTimeUtc().msecsTo(zoomStart));
    ASSERT_TRUE(waitFor([&] { return !viewableWindows(screen, pid).isEmpty(); }, untilStart))
        << "no reminder card before the start";
    EXPECT_LT(QDateTime::currentDateTimeUtc(), zoomStart);
    // The card slides in; the picture waits for the end of that.
    QThread::msleep(800);
    screenshot(u"06-reminder-card"_s);

    // 4. The meeting list through its hot key: the calendar's and the feed's meetings in one list, in
    //    the order they start, as a screen reader reads it.
    // Reminder cards may come and go meanwhile: the list is the window that opened with the hot key
    // and lists the meetings.
    const QList<test::AccessibleObject> windowsBefore = accessibleWindows(pid);
    keys(u"super+shift+o"_s);
    // The local calendar names no owner, so nobody in it is the user: its declined call is listed.
    const QString declinedTitle = u"Declined Budget Call"_s;
    std::optional<test::AccessibleObject> list;
    QStringList listed;
    ASSERT_TRUE(waitFor(
        [&] {
            for (const test::AccessibleObject& window : accessibleWindows(pid)) {
                if (windowsBefore.contains(window))
                    continue;
                listed = rowsOnScreen(window, {zoomTitle, teamsTitle, declinedTitle});
                if (listed.contains(zoomTitle) && listed.contains(teamsTitle) && listed.contains(declinedTitle)) {
                    list = window;
                    return true;
                }
            }
            return false;
        },
        15'000))
        << "the list did not open; listed: " << listed.join(u" | "_s).toStdString() << "\n"
        << accessibleTree(pid);
    // The feed's meeting sits among the calendar's by its start: between the Zoom meeting 10 s before
    // it and the call an hour after it, whichever way the list runs.
    const qsizetype zoomRow = listed.indexOf(zoomTitle), teamsRow = listed.indexOf(teamsTitle),
                    declinedRow = listed.indexOf(declinedTitle);
    EXPECT_TRUE((zoomRow < teamsRow && teamsRow < declinedRow) || (declinedRow < teamsRow && teamsRow < zoomRow))
        << listed.join(u" | "_s).toStdString();
    QThread::msleep(500);
    screenshot(u"07-meeting-list"_s);
    // The same hot key closes it again, whether or not the list holds the keyboard.
    keys(u"super+shift+o"_s);
    ASSERT_TRUE(waitFor([&] { return !accessibility->has(*list, test::AccessibilityBus::State::showing); }, 15'000))
        << "the list did not close";

    // 5. The join hot key opens the Zoom meeting in the meeting application, as its deep link.
    const std::optional<Url> deepLink = MeetingLauncher::convertToZoomMTG(*Url::parse(zoomLink));
    ASSERT_TRUE(deepLink);
    keys(u"super+shift+j"_s);
    ASSERT_TRUE(waitFor([&] { return launchesOf(deepLink->text()) == 1; }, 20'000))
        << "launches: " << launches().size();
    EXPECT_EQ(launches(), QList<QStringList>{QStringList{deepLink->text()}});
    screenshot(u"08-joined"_s);

    // 6. A second copy ends at once and leaves the first running.
    QProcess* copy = startVantory();
    EXPECT_TRUE(test::endsWithStatus(*copy, 0, 10'000));
    EXPECT_EQ(app->state(), QProcess::Running);

    // 7. Auto-join switched on as a user does it: the menu's Settings…, the Joining section, its
    //    check box. The Zoom meeting, joined by hand, is never joined again by itself.
    std::optional<test::AccessibleObject> joiningSection;
    ASSERT_NO_FATAL_FAILURE(openSettingsSection(u"Joining"_s, joiningSection));
    const auto autoJoinBox = waitForObject(pid, u"Join automatically when a meeting starts"_s, u"check box"_s, 15'000);
    ASSERT_TRUE(autoJoinBox) << accessibleTree(pid);
    ASSERT_NO_FATAL_FAILURE(click(*autoJoinBox));
    ASSERT_TRUE(waitFor([&] { return storedSettings().notifications.autoJoinAtStart; }, 15'000))
        << storedSettingsText().toStdString();
    screenshot(u"09-auto-join-on"_s);
    ASSERT_TRUE(
        waitFor([&] { return accessibility->has(*settingsWindow, test::AccessibilityBus::State::active); }, 10'000));
    keys(u"alt+F4"_s);
    ASSERT_TRUE(waitFor([&] { return !viewableWindows(screen, pid).contains(u"Vantory Settings"_s); }, 15'000));

    // 8. Auto-join: the feed's Teams meeting opens by itself at its start, once.
    ASSERT_TRUE(waitFor([&] { return launchesOf(teamsLink) >= 1; }, 150'000)) << "launches: " << launches().size();
    EXPECT_GE(QDateTime::currentDateTimeUtc(), teamsStart);
    screenshot(u"10-auto-joined"_s);
    // The menu's Refresh runs the full refresh again and downloads the feed again; neither opens
    // a meeting twice.
    const int refresh = menuEntry(pid, u"Refresh"_s);
    ASSERT_NE(refresh, 0);
    const qsizetype downloads = server.requests(feedPath).size();
    call(u"org.kde.StatusNotifierItem-%1-1"_s.arg(pid), u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"Event"_s,
         {refresh, u"clicked"_s, QVariant::fromValue(QDBusVariant(0)), 0u});
    ASSERT_TRUE(waitFor([&] { return server.requests(feedPath).size() > downloads; }, 20'000));
    waitFor([] { return false; }, 1000);
    EXPECT_EQ(launchesOf(teamsLink), 1);
    EXPECT_EQ(launchesOf(deepLink->text()), 1);

    // 9. SIGTERM: a clean exit, the lock released, the settings as they were.
    const QByteArray settingsBefore = storedSettingsText();
    QString log;
    ASSERT_TRUE(test::endsOnStopSignal(*app, 10'000, &log));
    EXPECT_FALSE(isLocked(lockPath));
    EXPECT_EQ(storedSettingsText(), settingsBefore);
    KeyValueStore defaults(KeyValueStore::defaultFilePath());
    SettingsStore settings(defaults);
    EXPECT_FALSE(settings.loadFailedToDecode());
    ASSERT_EQ(settings.settings().calendars.calendarLinks.size(), 1);
    EXPECT_EQ(settings.settings().calendars.calendarLinks.first().id, link.id);
    EXPECT_EQ(errorLines(log), QString()) << log.toStdString();
    EXPECT_FALSE(log.contains(u"tour-secret"_s)) << "the feed's address never reaches the log";
}

} // namespace
} // namespace vantory
