/*
 * Checks that the in-memory store keeps one address per UUID, lets a later write replace an
 * earlier one, reads back as found or absent, and can be told to refuse removals. An empty
 * optional means success when it comes from setURL or removeURL, but "no address" when it comes
 * from url. Each store test builds its own store, so no state passes between them. The last test
 * needs no store: it checks the texts, status codes and equality of the error type.
 */
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"

#include "TestSupport/CalendarLinkSecretPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

// The parse results are dereferenced unchecked, so both literals must be valid UUIDs.
const Uuid first = *Uuid::parse(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid second = *Uuid::parse(u"0B7E2C1A-5D4F-4E3B-9A8C-7D6E5F4A3B2C");

Url address(const char16_t* text)
{
    return *Url::parse(text);
}

TEST(InMemoryCalendarLinkSecretStore, StoresReplacesAndRemovesAddresses)
{
    InMemoryCalendarLinkSecretStore store;
    EXPECT_EQ(store.url(first), std::nullopt);
    EXPECT_TRUE(store.allIDs().succeeded());
    EXPECT_TRUE(store.allIDs().ids.isEmpty());

    EXPECT_EQ(store.setURL(address(u"https://example.com/a.ics?token=1"), first), std::nullopt);
    EXPECT_EQ(store.setURL(address(u"https://example.com/b.ics"), second), std::nullopt);
    // The second write under the same id wins: token=2 is read back, and the id is still listed
    // once.
    EXPECT_EQ(store.setURL(address(u"https://example.com/a.ics?token=2"), first), std::nullopt);
    EXPECT_EQ(store.url(first), address(u"https://example.com/a.ics?token=2"));
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{first, second}, std::nullopt}));

    EXPECT_EQ(store.removeURL(first), std::nullopt);
    EXPECT_EQ(store.url(first), std::nullopt);
    // Removing what is not there succeeds.
    EXPECT_EQ(store.removeURL(first), std::nullopt);
    EXPECT_EQ(store.allIDs().ids, QSet<Uuid>{second});
}

TEST(InMemoryCalendarLinkSecretStore, ReadsGiveFoundOrAbsentWhateverThePromptSays)
{
    InMemoryCalendarLinkSecretStore store;
    ASSERT_EQ(store.setURL(address(u"webcal://example.com/feed"), first), std::nullopt);
    for (bool allowingPrompt : {false, true}) {
        EXPECT_EQ(store.read(first, allowingPrompt),
                  CalendarLinkSecretRead::found(address(u"webcal://example.com/feed")));
        EXPECT_EQ(store.read(second, allowingPrompt), CalendarLinkSecretRead::absent());
    }
    EXPECT_TRUE(store.waitUntilBackgroundReadsCanRun());
}

TEST(InMemoryCalendarLinkSecretStore, FailingRemovalsKeepTheAddress)
{
    InMemoryCalendarLinkSecretStore store;
    ASSERT_EQ(store.setURL(address(u"https://example.com/a.ics"), first), std::nullopt);
    store.setFailsRemovals(true);
    EXPECT_TRUE(store.failsRemovals());
    // The second id was never stored. Removing an absent id normally succeeds, so its failure here
    // shows that the switch applies even when there is nothing to remove.
    for (const Uuid& id : {first, second})
        EXPECT_EQ(store.removeURL(id), CalendarLinkSecretError(InMemoryCalendarLinkSecretStore::RemovalFailed{}));
    EXPECT_EQ(store.url(first), address(u"https://example.com/a.ics"));

    store.setFailsRemovals(false);
    EXPECT_EQ(store.removeURL(first), std::nullopt);
    EXPECT_EQ(store.url(first), std::nullopt);
}

TEST(CalendarLinkSecretError, TextsAndEquality)
{
    struct Case {
        CalendarLinkSecretError error;
        QString text;
        std::optional<qint32> status;
    };
    // The first three codes have a wording of their own; -4 shows the general text with the number
    // put in. The last two errors carry no keychain code, so their status is empty rather than
    // zero.
    const Case cases[] = {
        {CalendarLinkKeychainError{-25308}, QStringLiteral("The keyring is locked. (-25308)"), -25308},
        {CalendarLinkKeychainError{-128}, QStringLiteral("The keyring prompt was dismissed. (-128)"), -128},
        {CalendarLinkKeychainError{-25291}, QStringLiteral("No keyring service is running. (-25291)"), -25291},
        {CalendarLinkKeychainError{-4}, QStringLiteral("Keyring error (-4)"), -4},
        {CalendarLinkKeychainBusyError{}, QStringLiteral("The keyring is busy; try again."), std::nullopt},
        {CalendarLinkSecretRemovalFailed{}, QStringLiteral("The address could not be removed."), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), c.text);
        EXPECT_EQ(c.error.keychainStatus(), c.status) << c.text.toStdString();
        EXPECT_EQ(c.error.isBusy(), std::holds_alternative<CalendarLinkKeychainBusyError>(c.error.value));
    }
    // Equality looks at the code as well as the kind of error: -25300 equals itself but not
    // -25308.
    EXPECT_EQ(CalendarLinkSecretError(CalendarLinkKeychainError{-25300}), CalendarLinkKeychainError{-25300});
    EXPECT_NE(CalendarLinkSecretError(CalendarLinkKeychainError{-25300}), CalendarLinkKeychainError{-25308});
    EXPECT_NE(CalendarLinkSecretError(CalendarLinkKeychainBusyError{}), CalendarLinkSecretRemovalFailed{});
}

} // namespace
} // namespace vantory
