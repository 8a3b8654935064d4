// The whole application on a desktop of its own, started as a user starts it: a panel hosting the
// status item, a window manager, a notification daemon, an unlocked keyring, the calendar store with
// a local calendar, a subscribed feed on a loopback server, and a stand-in meeting application. Each
// step is checked through what the desktop itself reports (the panel host's D-Bus answers, the
// windows on the X server, the meeting application's record) and photographed for the tour.

#include "LauncherCore/Launching/MeetingLauncher.h"
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"

#include "AppLaunch/X11WindowTree.h"
#include "EdsSupport/EdsTestCalendar.h"
#include "LauncherCore/CalendarLinks/Feeds/FeedTestServer.h"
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
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <csignal>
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
const Uuid linkID = *Uuid::parse(u"5A1F3C2D-7B4E-4F60-9A8B-0C1D2E3F4A5B");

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
            || qEnvironmentVariable("VANTORY_PRIVATE_KEYRING") != u"1"_s)
            GTEST_SKIP() << "needs run-in-x11-session --panel=indicator --keyring --notifications";
        // This whole session is throw-away: its calendar store may be written to.
        qputenv("VANTORY_PRIVATE_EDS_SESSION", "1");
        ASSERT_TRUE(screen.isConnected());
        records = qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/meeting-app-launches"_s;
        ASSERT_TRUE(QDir().mkpath(records));
    }
    void TearDown() override
    {
        for (QProcess* process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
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

    // The feed as the add-link flow leaves it: its address in the keyring under the link's id, the
    // link in the settings; auto-join on, reminders a minute ahead.
    void subscribeFeed()
    {
        KeychainCalendarLinkSecretStore secrets(KeychainCalendarLinkSecretStore::applicationService());
        const auto stored = secrets.setURL(*Url::parse(server.url(feedPath)), linkID);
        ASSERT_FALSE(stored.has_value());
        KeyValueStore defaults(KeyValueStore::defaultFilePath());
        SettingsStore settings(defaults);
        ASSERT_FALSE(settings.update([](VantorySettings& s) {
            s.calendars.addLink(CalendarLink{linkID, u"Partners"_s, std::nullopt}, u"#5856D6"_s);
            s.notifications.autoJoinAtStart = true;
            // A card one minute before: 30 s into the run for the meeting 90 s away.
            s.notifications.leadTimeMinutes = 1;
        }));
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
        process->start(QStringLiteral(VANTORY_EXECUTABLE), {});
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
        const QDBusMessage reply =
            call(service, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"GetLayout"_s, {0, -1, QStringList{u"label"_s}});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
            return 0;
        const QDBusArgument layout = reply.arguments().at(1).value<QDBusArgument>();
        int id = 0;
        QVariantMap properties;
        QVariantList children;
        layout.beginStructure();
        layout >> id >> properties >> children;
        layout.endStructure();
        for (const QVariant& child : children) {
            const QVariant inner =
                child.userType() == qMetaTypeId<QDBusVariant>() ? child.value<QDBusVariant>().variant() : child;
            const QDBusArgument entry = inner.value<QDBusArgument>();
            int entryID = 0;
            QVariantMap entryProperties;
            QVariantList grandchildren;
            entry.beginStructure();
            entry >> entryID >> entryProperties >> grandchildren;
            entry.endStructure();
            if (entryProperties.value(u"label"_s).toString().remove(u'_') == label)
                return entryID;
        }
        return 0;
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
    QString records;
    QList<QProcess*> processes;
};

TEST_F(AcceptanceTest, TheTour)
{
    const QDateTime zoomStart = QDateTime::currentDateTimeUtc().addSecs(90);
    const QDateTime teamsStart = zoomStart.addSecs(10);
    installMeetingApp();
    seedCalendar(zoomStart);
    server.setRoute(feedPath, test::FeedTestServer::Route(200, feed(teamsStart)));
    subscribeFeed();
    const QString settingsPath = KeyValueStore::defaultFilePath();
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

    // 2. The feed was downloaded with the address from the keyring.
    ASSERT_TRUE(waitFor([&] { return !server.requests(feedPath).isEmpty(); }, 30'000))
        << app->readAllStandardError().toStdString();

    // 3. A reminder card for the Zoom meeting, before it starts.
    // Cards are placed at the minute's refresh, so the one due 60 s ahead may come up to a minute later.
    const int untilStart = int(QDateTime::currentDateTimeUtc().msecsTo(zoomStart));
    ASSERT_TRUE(waitFor([&] { return !viewableWindows(screen, pid).isEmpty(); }, untilStart))
        << "no reminder card before the start";
    EXPECT_LT(QDateTime::currentDateTimeUtc(), zoomStart);
    const QStringList cardWindows = viewableWindows(screen, pid);
    // The card slides in; the picture waits for the end of that.
    QThread::msleep(800);
    screenshot(u"02-reminder-card"_s);

    // 4. The meeting list through its hot key: the calendar's and the feed's meetings together.
    keys(u"super+shift+o"_s);
    ASSERT_TRUE(waitFor([&] { return viewableWindows(screen, pid).size() > cardWindows.size(); }, 15'000))
        << "the list did not open";
    QThread::msleep(500);
    screenshot(u"03-meeting-list"_s);
    // The same hot key closes it again.
    keys(u"super+shift+o"_s);
    ASSERT_TRUE(waitFor([&] { return viewableWindows(screen, pid).size() == cardWindows.size(); }, 15'000));

    // 5. The join hot key opens the Zoom meeting in the meeting application, as its deep link.
    const std::optional<Url> deepLink = MeetingLauncher::convertToZoomMTG(*Url::parse(zoomLink));
    ASSERT_TRUE(deepLink);
    keys(u"super+shift+j"_s);
    ASSERT_TRUE(waitFor([&] { return launchesOf(deepLink->text()) == 1; }, 20'000))
        << "launches: " << launches().size();
    EXPECT_EQ(launches(), QList<QStringList>{QStringList{deepLink->text()}});
    screenshot(u"04-joined"_s);

    // 6. A second copy ends at once and leaves the first running.
    QProcess* copy = startVantory();
    ASSERT_TRUE(copy->waitForFinished(10'000));
    EXPECT_EQ(copy->exitCode(), 0);
    EXPECT_EQ(app->state(), QProcess::Running);

    // 7. Auto-join: the feed's Teams meeting opens by itself at its start, once.
    ASSERT_TRUE(waitFor([&] { return launchesOf(teamsLink) >= 1; }, 150'000)) << "launches: " << launches().size();
    EXPECT_GE(QDateTime::currentDateTimeUtc(), teamsStart);
    screenshot(u"05-auto-joined"_s);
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

    // 8. SIGTERM: a clean exit, the lock released, the settings as they were.
    const QByteArray settingsBefore = [&] {
        QFile file(settingsPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    ::kill(pid_t(pid), SIGTERM);
    ASSERT_TRUE(app->waitForFinished(10'000));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    EXPECT_FALSE(isLocked(lockPath));
    QFile settingsFile(settingsPath);
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(settingsFile.readAll(), settingsBefore);
    KeyValueStore defaults(settingsPath);
    SettingsStore settings(defaults);
    EXPECT_FALSE(settings.loadFailedToDecode());
    ASSERT_EQ(settings.settings().calendars.calendarLinks.size(), 1);
    EXPECT_EQ(settings.settings().calendars.calendarLinks.first().id, linkID);
    const QString log = QString::fromUtf8(app->readAllStandardError());
    EXPECT_EQ(errorLines(log), QString()) << log.toStdString();
    EXPECT_FALSE(log.contains(u"tour-secret"_s)) << "the feed's address never reaches the log";
}

} // namespace
} // namespace vantory
