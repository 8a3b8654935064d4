#include "Platform/Secret/Keyring/KeyringTestSupport.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"
#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/RecordingLogSink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace vantory {
namespace {

using test::KeyringTestItems::RawItem;

const Url feed = *Url::parse(u"https://calendar.example.com/private/feed.ics?token=tok3n-5ecret-1");
const Url replacement = *Url::parse(u"webcal://calendar.example.com/private/other.ics?token=tok3n-5ecret-2");

class SecretServiceKeyringTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        VANTORY_REQUIRE_PRIVATE_KEYRING();
        // Each test starts from a keyring without the test service's items.
        const auto listed = store.allIDs();
        ASSERT_TRUE(listed.succeeded());
        for (const Uuid& id : listed.ids)
            ASSERT_EQ(store.removeURL(id), std::nullopt);
    }

    QList<RawItem> rawItems()
    {
        const auto listed = test::KeyringTestItems::items(test::testKeyringService());
        EXPECT_TRUE(listed.has_value());
        return listed.value_or(QList<RawItem>());
    }

    KeychainCalendarLinkSecretStore store{test::testKeyringService()};
    const Uuid first = Uuid::create();
    const Uuid second = Uuid::create();
};

TEST_F(SecretServiceKeyringTests, StoresReadsReplacesListsAndRemovesAddresses)
{
    ASSERT_EQ(store.setURL(feed, first), std::nullopt);
    EXPECT_EQ(store.read(first, false), CalendarLinkSecretRead::found(feed));
    EXPECT_EQ(store.read(first, true), CalendarLinkSecretRead::found(feed));
    EXPECT_EQ(store.url(first), feed);

    QList<RawItem> items = rawItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].label, QStringLiteral("Vantory calendar link"));
    const QMap<QString, QString> attributes{
        {QStringLiteral("service"), test::testKeyringService()},
        {QStringLiteral("account"), first.text()},
        {QStringLiteral("xdg:schema"), QStringLiteral("com.vantory.app.CalendarLink")}};
    EXPECT_EQ(items[0].attributes, attributes);
    EXPECT_EQ(items[0].secret, feed.text().toUtf8());
    EXPECT_EQ(items[0].contentType, QStringLiteral("text/plain"));

    // A second write replaces the secret of the one item.
    ASSERT_EQ(store.setURL(replacement, first), std::nullopt);
    items = rawItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].secret, replacement.text().toUtf8());
    EXPECT_EQ(store.read(first, false), CalendarLinkSecretRead::found(replacement));

    ASSERT_EQ(store.setURL(feed, second), std::nullopt);
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{first, second}, std::nullopt}));
    EXPECT_EQ(store.removeURL(first), std::nullopt);
    EXPECT_EQ(store.removeURL(first), std::nullopt);
    EXPECT_EQ(store.read(first, false), CalendarLinkSecretRead::absent());
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{second}, std::nullopt}));
}

TEST_F(SecretServiceKeyringTests, SecretsThatAreNoAddressReadAsAbsentAndForeignAccountsAreNotListed)
{
    EXPECT_EQ(store.read(first, false), CalendarLinkSecretRead::absent());
    EXPECT_EQ(store.read(first, true), CalendarLinkSecretRead::absent());
    const QString service = test::testKeyringService();
    ASSERT_TRUE(test::KeyringTestItems::store(service, first.text(), QByteArray("https://example.com/\xff\xfe", 22)));
    ASSERT_TRUE(test::KeyringTestItems::store(service, second.text(), QByteArray("not an address")));
    ASSERT_TRUE(test::KeyringTestItems::store(service, QStringLiteral("not-a-uuid"), feed.text().toUtf8()));
    EXPECT_EQ(store.read(first, false), CalendarLinkSecretRead::absent());
    EXPECT_EQ(store.read(second, false), CalendarLinkSecretRead::absent());
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{first, second}, std::nullopt}));
}

TEST_F(SecretServiceKeyringTests, ItemsOfOtherServicesAreNeverReadListedOrRemoved)
{
    const QString installed = KeychainCalendarLinkSecretStore::serviceForBundleIdentifier(std::nullopt);
    ASSERT_NE(installed, test::testKeyringService());
    ASSERT_TRUE(test::KeyringTestItems::store(installed, first.text(), feed.text().toUtf8()));
    EXPECT_EQ(store.read(first, false), CalendarLinkSecretRead::absent());
    EXPECT_TRUE(store.allIDs().ids.isEmpty());
    EXPECT_EQ(store.removeURL(first), std::nullopt);
    const auto kept = test::KeyringTestItems::items(installed);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->size(), 1);
}

// The feed store's side of a clean-up pass, without files.
class NoCachedFiles final : public CalendarLinkCacheCleaning {
public:
    QCoro::Task<QSet<Uuid>> knownIDs() override { co_return QSet<Uuid>(); }
    QCoro::Task<> remove(Uuid) override { co_return; }
};

TEST_F(SecretServiceKeyringTests, TheCleanUpDeletesTheItemsOfLinksTheSettingsNoLongerKeep)
{
    ASSERT_EQ(store.setURL(feed, first), std::nullopt);
    ASSERT_EQ(store.setURL(replacement, second), std::nullopt);
    QTemporaryDir dir;
    KeyValueStore defaults(dir.path() + QStringLiteral("/defaults.json"));
    SettingsStore settings(defaults);
    VantorySettings record = settings.settings();
    record.calendars.calendarLinks = {CalendarLink{first, QStringLiteral("Team"), std::nullopt}};
    ASSERT_EQ(settings.save(record), std::nullopt);
    NoCachedFiles cache;
    QStringList logged;
    const auto secrets = std::make_shared<KeychainCalendarLinkSecretStore>(test::testKeyringService());
    const auto pass = CalendarLinkCleanup::reconcileSaved(settings, secrets, cache,
                                                          [&](const QString& line) { logged.append(line); });
    ASSERT_TRUE(pass.has_value());
    QDeadlineTimer deadline(30'000);
    while (!pass->isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(pass->isFinished());
    EXPECT_TRUE(logged.isEmpty()) << logged.join(u'\n').toStdString();
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{first}, std::nullopt}));
}

} // namespace
} // namespace vantory
