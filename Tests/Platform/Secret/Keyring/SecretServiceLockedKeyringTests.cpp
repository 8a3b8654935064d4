#include "Platform/Secret/Keyring/KeyringTestSupport.h"

#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "TestSupport/RecordingLogSink.h"

namespace vantory {
namespace {

const QString token = QStringLiteral("tok3n-5ecret");

// Runs in a keyring of its own (the lock cannot be undone without a prompt), on a bus where no
// prompter can start: every unlock the store asks for is refused as a dismissed prompt would be.
TEST(SecretServiceLockedKeyringTests, ALockedKeyringNeedsAccessAndTheAddressNeverLeaks)
{
    VANTORY_REQUIRE_PRIVATE_KEYRING();
    test::ScopedLogCapture capture;
    const Url feed = *Url::parse(QStringLiteral("https://user:pa55@calendar.example.com:8443/cal/feed.ics?") + token);
    KeychainCalendarLinkSecretStore store(test::testKeyringService());
    const Uuid link = Uuid::create();
    QStringList errorTexts;
    const auto note = [&](const std::optional<CalendarLinkSecretError>& error) {
        if (error)
            errorTexts.append(error->errorDescription());
    };

    note(store.setURL(feed, link));
    ASSERT_TRUE(errorTexts.isEmpty()) << errorTexts.join(u'\n').toStdString();
    ASSERT_EQ(store.read(link, false), CalendarLinkSecretRead::found(feed));
    const auto items = test::KeyringTestItems::items(test::testKeyringService());
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 1);

    ASSERT_TRUE(test::KeyringTestItems::lockDefaultCollection());
    EXPECT_EQ(store.read(link, false), CalendarLinkSecretRead::needsAccess());
    EXPECT_EQ(store.url(link), std::nullopt);
    // Unlocking needs a prompt, and none can be shown here.
    EXPECT_EQ(store.read(link, true), CalendarLinkSecretRead::needsAccess());
    // Attributes stay readable while locked: the link is still listed.
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{link}, std::nullopt}));

    // A write may ask to unlock; the refused prompt fails it. A removal never asks: the item stays.
    const std::optional<CalendarLinkSecretError> write = store.setURL(feed, link);
    EXPECT_EQ(write, CalendarLinkSecretError(CalendarLinkKeychainError{KeychainStatus::userCanceled}));
    note(write);
    const std::optional<CalendarLinkSecretError> removal = store.removeURL(link);
    EXPECT_EQ(removal, CalendarLinkSecretError(CalendarLinkKeychainError{KeychainStatus::interactionNotAllowed}));
    note(removal);
    EXPECT_EQ(store.read(link, false), CalendarLinkSecretRead::needsAccess());

    // The address, its token and its user information appear in no label, attribute, error or log line.
    QStringList exposed = errorTexts;
    for (const auto& item : *items) {
        exposed.append(item.label);
        for (auto it = item.attributes.cbegin(); it != item.attributes.cend(); ++it)
            exposed << it.key() << it.value();
    }
    for (const auto& line : capture.sink().lines())
        exposed.append(line.message);
    for (const QString& secret : {feed.text(), token, QStringLiteral("pa55"), QStringLiteral("/cal/feed.ics")})
        EXPECT_EQ(test::containing(exposed, secret), QStringList()) << secret.toStdString();
}

} // namespace
} // namespace vantory
