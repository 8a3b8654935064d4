#include "Platform/Gio/GioWorkspace.h"
#include "Platform/Gio/WorkspaceOpener.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace vantory {
namespace {

// A Desktop Entry Exec argument in double quotes, then escaped once more for the key file.
QString execArgument(const QString& text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    QString argument = u'"' + quoted + u'"';
    return argument.replace(u"\\"_qs, u"\\\\"_qs);
}

// Throw-away XDG folders holding stand-in applications that record their arguments:
//  - google-chrome.desktop, a browser of the open behaviours;
//  - a handler of "zoommtg" links, standing in for the Zoom app (no Zoom desktop file exists);
//  - the default handler of web links;
//  - a softphone, the default handler of "sip" links.
// GIO reads the folders once per process, so they are set before its first use.
class DesktopLaunchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        root_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(root_->isValid());
        const QString base = root_->path();
        for (const char* folder : {"data/applications", "system-data", "config", "system-config", "records"})
            ASSERT_TRUE(QDir().mkpath(base + u'/' + QString::fromUtf8(folder)));
        qputenv("XDG_DATA_HOME", QFile::encodeName(base + u"/data"_qs));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(base + u"/system-data"_qs));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + u"/config"_qs));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(base + u"/system-config"_qs));

        writeApplication(u"google-chrome.desktop"_qs, u"chrome"_qs);
        writeApplication(u"vantory-test-zoom.desktop"_qs, u"zoom"_qs);
        writeApplication(u"vantory-test-browser.desktop"_qs, u"browser"_qs);
        writeApplication(u"vantory-test-softphone.desktop"_qs, u"softphone"_qs);
        // The user's choice of default handlers, as the desktop's settings write it.
        QFile defaults(base + u"/config/mimeapps.list"_qs);
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\n"
                       "x-scheme-handler/zoommtg=vantory-test-zoom.desktop\n"
                       "x-scheme-handler/http=vantory-test-browser.desktop\n"
                       "x-scheme-handler/https=vantory-test-browser.desktop\n"
                       "x-scheme-handler/sip=vantory-test-softphone.desktop\n");
    }

    static void TearDownTestSuite() { root_.reset(); }

    void SetUp() override
    {
        for (const QString& name : QDir(recordsFolder()).entryList(QDir::Files))
            QFile::remove(recordsFolder() + u'/' + name);
    }

    static QString recordsFolder() { return root_->path() + u"/records"_qs; }

    static void writeApplication(const QString& desktopFileId, const QString& record)
    {
        QFile file(root_->path() + u"/data/applications/"_qs + desktopFileId);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QString text = u"[Desktop Entry]\nType=Application\nName=Recorder "_qs + record + u"\nExec="_qs
                             + execArgument(QStringLiteral(VANTORY_ARGV_RECORDER)) + u' '
                             + execArgument(recordsFolder() + u'/' + record) + u" %u\n"_qs;
        file.write(text.toUtf8());
    }

    // The arguments the stand-in application `record` was started with; nothing when it was not
    // started within a generous deadline.
    static std::optional<QStringList> argumentsOf(const QString& record)
    {
        const QString path = recordsFolder() + u'/' + record;
        QDeadlineTimer deadline(20'000);
        while (!QFile::exists(path)) {
            if (deadline.hasExpired())
                return std::nullopt;
            // GIO reaps its launcher process from the event loop.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QStringList arguments;
        for (const QByteArray& piece : file.readAll().split('\0'))
            arguments.append(QString::fromUtf8(piece));
        arguments.removeLast(); // after the last NUL
        return arguments;
    }

    static inline std::unique_ptr<QTemporaryDir> root_;
};

Url link(const char* text)
{
    const auto url = Url::parse(QString::fromUtf8(text));
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(Url());
}

TEST_F(DesktopLaunchTest, LinkReachesTheApplicationAsExactlyOneArgument)
{
    const std::optional<QString> chrome = GioWorkspace::findApplication(u"com.google.Chrome"_qs);
    ASSERT_EQ(chrome, u"google-chrome.desktop"_qs);

    // Spaces, both quotes, ";" and what a shell would expand: none of it may split or change the link.
    const QString uri = u"https://zoom.us/j/1?pwd=a b\"c'd;e&f=$HOME`id`|g>h *"_qs;
    const auto failure = QCoro::waitFor(GioWorkspace::launch(uri, *chrome));
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(argumentsOf(u"chrome"_qs), QStringList{uri});
}

TEST_F(DesktopLaunchTest, OpenerLaunchesTheNamedApplicationOrItsSchemeHandler)
{
    int beeps = 0;
    WorkspaceOpener opener(GioWorkspace::operations([&] { ++beeps; }));

    EXPECT_TRUE(opener.open(link("https://acme.zoom.us/j/123?pwd=x;y&z='q'"), u"com.google.Chrome"_qs));
    EXPECT_EQ(argumentsOf(u"chrome"_qs), QStringList{u"https://acme.zoom.us/j/123?pwd=x;y&z='q'"_qs});

    // No Zoom desktop file: the handler of Zoom's first scheme counts as the Zoom app.
    EXPECT_EQ(GioWorkspace::findApplication(u"us.zoom.xos"_qs), u"vantory-test-zoom.desktop"_qs);
    EXPECT_TRUE(opener.open(link("https://zoom.us/wc/join/123"), u"us.zoom.xos"_qs));
    EXPECT_EQ(argumentsOf(u"zoom"_qs), QStringList{u"https://zoom.us/wc/join/123"_qs});
    EXPECT_EQ(beeps, 0);
}

TEST_F(DesktopLaunchTest, DefaultHandlersOpenWhatNoNamedApplicationTakes)
{
    WorkspaceOpener opener(GioWorkspace::operations([] {}));

    // Not installed here: the link goes to the default handler of its scheme.
    EXPECT_EQ(GioWorkspace::findApplication(u"com.brave.Browser"_qs), std::nullopt);
    EXPECT_EQ(GioWorkspace::findApplication(u"com.apple.Safari"_qs), std::nullopt);
    EXPECT_TRUE(opener.open(link("https://meet.google.com/abc-defg-hij"), u"com.brave.Browser"_qs));
    EXPECT_EQ(argumentsOf(u"browser"_qs), QStringList{u"https://meet.google.com/abc-defg-hij"_qs});

    EXPECT_TRUE(opener.open(link("zoommtg://zoom.us/join?confno=123&pwd=abc"), std::nullopt));
    EXPECT_EQ(argumentsOf(u"zoom"_qs), QStringList{u"zoommtg://zoom.us/join?confno=123&pwd=abc"_qs});

    // A deep link nothing handles is refused, and reported as not opened.
    EXPECT_FALSE(opener.open(link("chime://meeting?pin=1"), std::nullopt));
}

TEST_F(DesktopLaunchTest, OwnAddressesOpenWithTheirSchemesHandler)
{
    int beeps = 0;
    WorkspaceOpener opener(GioWorkspace::operations([&] { ++beeps; }));

    EXPECT_TRUE(opener.openOwnAddress(link("sip:standup@example.com;transport=tls")));
    EXPECT_EQ(argumentsOf(u"softphone"_qs), QStringList{u"sip:standup@example.com;transport=tls"_qs});
    EXPECT_EQ(beeps, 0);

    // Nothing handles "callto": refused, with a beep.
    EXPECT_FALSE(opener.openOwnAddress(link("callto:+4930123456")));
    EXPECT_EQ(beeps, 1);
}

} // namespace
} // namespace vantory
