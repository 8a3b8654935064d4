/*
 * Checks how WorkspaceOpener chooses between a named application and the default handler, and what
 * it does when a launch fails later. FakeDesktop supplies the opener's operations as lambdas that
 * record each call, and PendingLaunch holds a launch suspended until the test calls `finish`. A
 * test therefore opens a link, inspects the immediate result, then finishes the launch and
 * inspects the log, the beeps and the fall-back. `finish` resumes the waiting coroutine directly,
 * so its effects are there when it returns, with no event loop involved.
 */
#include "Platform/Gio/WorkspaceOpener.h"
#include "TestSupport/QtPrinters.h"
#include "TestSupport/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QPair>

#include <coroutine>
#include <memory>
#include <utility>

namespace vantory {
namespace {

using OpenFailure = WorkspaceOpener::OpenFailure;
using test::RecordingLogSink;

// A text that does not parse is recorded as a failure, and the test goes on with an empty Url
// instead of dereferencing nothing.
Url link(const char* text)
{
    const auto url = Url::parse(QString::fromUtf8(text));
    EXPECT_TRUE(url.has_value()) << text;
    return url.value_or(Url());
}

// A launch the test finishes when it likes, as the desktop would later.
class PendingLaunch {
public:
    // The awaiter may be copied into the coroutine frame, so it only points here.
    struct Awaiter {
        // Points into the fixture's FakeDesktop, which therefore has to outlive any launch still
        // waiting.
        PendingLaunch* launch;
        // Never ready, so the coroutine suspends each time and `open` has to return before the
        // outcome is known.
        bool await_ready() const noexcept { return false; }
        // There is room for one waiter only; a second launch before `finish` would replace the
        // first handle.
        void await_suspend(std::coroutine_handle<> handle) const noexcept { launch->waiter_ = handle; }
        std::optional<OpenFailure> await_resume() const { return launch->failure_; }
    };
    Awaiter outcome() { return Awaiter{this}; }

    void finish(std::optional<OpenFailure> failure)
    {
        // Catches a `finish` without a launch before it, as resuming an empty handle is undefined.
        // The assertion leaves this function only, not the calling test.
        ASSERT_TRUE(waiter_) << "no launch is waiting";
        // Stored before the resumption, because `await_resume` reads it while `resume` is running.
        failure_ = std::move(failure);
        // The handle is cleared first, so a second `finish` meets the assertion instead of
        // resuming a completed coroutine.
        std::exchange(waiter_, {}).resume();
    }

private:
    std::coroutine_handle<> waiter_;
    std::optional<OpenFailure> failure_;
};

// The desktop as the opener sees it: installed applications, a default handler, launches, beeps.
struct FakeDesktop {
    // Maps the id a caller names to the application that gets launched; an id missing here counts
    // as not installed.
    QHash<QString, QString> installed{{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom.desktop")},
                                      {QStringLiteral("com.google.Chrome"), QStringLiteral("google-chrome.desktop")}};
    bool defaultHandlerResult = true;
    QStringList openedByDefault;
    QList<QPair<QString, QString>> launched; // link, application
    PendingLaunch launch;
    int beeps = 0;

    // The lambdas capture this object's address, so it must stay in place and outlive the opener
    // and its launches.
    WorkspaceOpener::Operations operations()
    {
        return {
            .applicationURL = [this](const QString& bundle) -> std::optional<QString> {
                return installed.contains(bundle) ? std::optional(installed.value(bundle)) : std::nullopt;
            },
            .openWithDefaultApp =
                [this](const Url& url) {
                    // Recorded before the result is returned, so refused attempts show up in the
                    // list as well.
                    openedByDefault.append(url.text());
                    return defaultHandlerResult;
                },
            .openWithApplication = [this](const Url& url,
                                          const QString& application) -> QCoro::Task<std::optional<OpenFailure>> {
                // The task starts running when it is called, which is why `launched` is filled as
                // soon as `open` returns. Arguments and captures are used only before the
                // suspension; afterwards the awaiter's own pointer is enough, even if the opener
                // and this lambda are gone.
                launched.append({url.text(), application});
                co_return co_await launch.outcome();
            },
            .beep = [this] { ++beeps; },
        };
    }
};

class WorkspaceOpenerTest : public ::testing::Test {
protected:
    RecordingLogSink& log() { return capture_.sink(); }

    FakeDesktop desktop_;
    test::ScopedLogCapture capture_;
};

TEST_F(WorkspaceOpenerTest, InstalledApplicationOpensTheLinkAndReportsStartedAtOnce)
{
    WorkspaceOpener opener(desktop_.operations());
    // True here means started: the launch is still suspended and its outcome unknown.
    EXPECT_TRUE(opener.open(link("https://zoom.us/wc/join/123"), QStringLiteral("us.zoom.xos")));
    EXPECT_EQ(desktop_.launched, (QList<QPair<QString, QString>>{{"https://zoom.us/wc/join/123", "Zoom.desktop"}}));

    desktop_.launch.finish(std::nullopt);
    EXPECT_TRUE(desktop_.openedByDefault.isEmpty());
    EXPECT_EQ(desktop_.beeps, 0);
    EXPECT_TRUE(log().lines().isEmpty());
}

TEST_F(WorkspaceOpenerTest, MissingOrUnnamedApplicationGoesToTheDefaultHandlerQuietly)
{
    WorkspaceOpener opener(desktop_.operations());
    EXPECT_TRUE(opener.open(link("https://zoom.us/j/1"), QStringLiteral("com.brave.Browser")));
    EXPECT_TRUE(opener.open(link("zoommtg://zoom.us/join?confno=1"), std::nullopt));
    // With no handler the refusal shows only in the return value; `open` neither beeps nor logs on
    // this path.
    desktop_.defaultHandlerResult = false;
    EXPECT_FALSE(opener.open(link("msteams:/l/meetup-join/x"), std::nullopt));

    EXPECT_EQ(desktop_.openedByDefault,
              (QStringList{"https://zoom.us/j/1", "zoommtg://zoom.us/join?confno=1", "msteams:/l/meetup-join/x"}));
    EXPECT_TRUE(desktop_.launched.isEmpty());
    EXPECT_EQ(desktop_.beeps, 0);
    EXPECT_TRUE(log().lines().isEmpty());
}

TEST_F(WorkspaceOpenerTest, FailedLaunchIsLoggedAndFallsBackToTheDefaultHandler)
{
    for (const bool defaultHandlerStarts : {true, false}) {
        // Assigned in place, so the object keeps its address. The new opener below takes its
        // operations from the fresh state.
        desktop_ = FakeDesktop();
        desktop_.defaultHandlerResult = defaultHandlerStarts;
        // The capture lasts for the whole test, so the first round's line would otherwise break
        // the count in the second.
        log().clear();
        auto opener = std::make_unique<WorkspaceOpener>(desktop_.operations());
        ASSERT_TRUE(opener->open(link("https://zoom.us/wc/join/123"), QStringLiteral("us.zoom.xos")));
        // The launch outlives the opener that started it.
        opener.reset();
        // The second value tells a cancellation from a failure; false leads to the fall-back.
        desktop_.launch.finish(OpenFailure{QStringLiteral("g-spawn-exit-error-quark 1"), false});

        ASSERT_EQ(log().lines().size(), 1);
        const RecordingLogSink::Line line = log().lines().first();
        EXPECT_EQ(line.level, LogLevel::error);
        EXPECT_EQ(line.category, u"launcher");
        EXPECT_EQ(line.message, u"us.zoom.xos could not open the meeting link (g-spawn-exit-error-quark 1); "
                                u"opening it with its default app");
        EXPECT_EQ(desktop_.openedByDefault, QStringList{"https://zoom.us/wc/join/123"});
        // Only a failure of the fall-back too is signalled.
        EXPECT_EQ(desktop_.beeps, defaultHandlerStarts ? 0 : 1);
    }
}

TEST_F(WorkspaceOpenerTest, CancelledLaunchIsLoggedWithoutFallBack)
{
    WorkspaceOpener opener(desktop_.operations());
    ASSERT_TRUE(opener.open(link("https://meet.google.com/abc-defg-hij"), QStringLiteral("com.google.Chrome")));
    // True marks the launch as cancelled, which is logged as information only: opening the link
    // elsewhere would go against the cancellation.
    desktop_.launch.finish(OpenFailure{QStringLiteral("g-io-error-quark 19"), true});

    ASSERT_EQ(log().lines().size(), 1);
    EXPECT_EQ(log().lines().first().level, LogLevel::info);
    EXPECT_EQ(log().lines().first().message, u"opening the meeting link in com.google.Chrome was cancelled");
    EXPECT_TRUE(desktop_.openedByDefault.isEmpty());
    EXPECT_EQ(desktop_.beeps, 0);
}

TEST_F(WorkspaceOpenerTest, OnlyJoinLinkSchemesReachTheDefaultHandler)
{
    WorkspaceOpener opener(desktop_.operations());
    // The upper-case scheme shows that the comparison ignores case.
    for (const char* text : {"HTTPS://zoom.us/j/1", "webex://acme.webex.com/meet/x", "tel:+4930123"})
        EXPECT_TRUE(opener.open(link(text), std::nullopt)) << text;
    for (const char* text : {"file:///etc/passwd", "ssh://host", "x-unknown:run", "/relative/path"})
        EXPECT_FALSE(opener.open(link(text), std::nullopt)) << text;
    // The fake handler accepts anything, so a count of three proves that the four refused links
    // never reached it.
    EXPECT_EQ(desktop_.openedByDefault.size(), 3);

    // Nor after a failed launch: the fall-back counts as failed.
    ASSERT_TRUE(opener.open(link("file:///tmp/x.desktop"), QStringLiteral("us.zoom.xos")));
    // The scheme is not checked for a named application, so this launch did start. The check
    // applies to the fall-back, which hands nothing over and beeps once.
    desktop_.launch.finish(OpenFailure{QStringLiteral("g-io-error-quark 1"), false});
    EXPECT_EQ(desktop_.openedByDefault.size(), 3);
    EXPECT_EQ(desktop_.beeps, 1);
}

TEST_F(WorkspaceOpenerTest, OwnAddressesGoToTheirSchemesHandlerAndAMissingOneIsBeepedAt)
{
    WorkspaceOpener opener(desktop_.operations());
    EXPECT_TRUE(opener.openOwnAddress(link("sip:room@example.com")));
    EXPECT_EQ(desktop_.openedByDefault, QStringList{"sip:room@example.com"});
    EXPECT_EQ(desktop_.beeps, 0);
    EXPECT_TRUE(log().lines().isEmpty());

    desktop_.defaultHandlerResult = false;
    // The mixed case is deliberate: the message below names the scheme in lower case. Unlike
    // `open`, this method beeps and logs when no handler takes the link.
    EXPECT_FALSE(opener.openOwnAddress(link("CallTo:+4930123456")));
    EXPECT_EQ(desktop_.beeps, 1);
    ASSERT_EQ(log().lines().size(), 1);
    EXPECT_EQ(log().lines().first().level, LogLevel::error);
    EXPECT_EQ(log().lines().first().category, u"launcher");
    // The scheme only, never the address.
    EXPECT_EQ(log().lines().first().message, u"no application opens callto: links");
    EXPECT_TRUE(desktop_.launched.isEmpty());
}

} // namespace
} // namespace vantory
