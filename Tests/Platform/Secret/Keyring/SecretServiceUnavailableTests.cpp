#include "Platform/Secret/Keyring/KeyringTestSupport.h"

#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "TestSupport/RecordingLogSink.h"

namespace vantory {
namespace {

// Runs without a session bus, and on a bus where no keyring service can start.
TEST(SecretServiceUnavailableTests, EveryCallReportsTheMissingKeyring)
{
    VANTORY_REQUIRE_PRIVATE_SESSION_WITHOUT_KEYRING();
    test::ScopedLogCapture capture;
    const Url feed = *Url::parse(u"https://calendar.example.com/feed.ics?token=tok3n-5ecret");
    KeychainCalendarLinkSecretStore store(test::testKeyringService());
    const Uuid link = Uuid::create();
    const CalendarLinkSecretError missing = CalendarLinkKeychainError{KeychainStatus::notAvailable};

    EXPECT_EQ(store.read(link, false), CalendarLinkSecretRead::unavailable());
    EXPECT_EQ(store.read(link, true), CalendarLinkSecretRead::unavailable());
    EXPECT_EQ(store.url(link), std::nullopt);
    const std::optional<CalendarLinkSecretError> write = store.setURL(feed, link);
    EXPECT_EQ(write, missing);
    EXPECT_EQ(store.removeURL(link), missing);
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{}, missing}));
    EXPECT_EQ(missing.errorDescription(), QStringLiteral("No keyring service is running. (-25291)"));

    QStringList exposed{write ? write->errorDescription() : QString()};
    for (const auto& line : capture.sink().lines())
        exposed.append(line.message);
    EXPECT_EQ(test::containing(exposed, QStringLiteral("tok3n-5ecret")), QStringList());
}

} // namespace
} // namespace vantory
