/*
 * Drives the store of calendar-link addresses with scripted keyring functions in place of a real
 * keyring. A test sets the statuses in ScriptedCalls, builds a store from its table, and checks
 * both the store's answer and the calls that reached the table. The last two tests swap one
 * function for a blocking one and hold it open from a second thread; they check that calls shut
 * out by the interaction gate report deferred or busy without reaching the keyring.
 */
#include "Platform/Secret/KeychainCalendarLinkSecretStore.h"

#include "LauncherCore/CalendarLinks/Feeds/KeychainStatus.h"

#include "TestSupport/CalendarLinkSecretPrinters.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <thread>

namespace vantory {
namespace {

// Parsed from lower case, while the read test expects the account in upper case: the account is
// the UUID's own text form, not the spelling it was parsed from.
const Uuid link = *Uuid::parse(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
const QString service = QStringLiteral("com.vantory.app.tests.calendar-links");

// Keyring functions that answer from a script and record how they were called.
struct ScriptedCalls {
    KeychainCopyResult copyResult{KeychainStatus::itemNotFound, {}};
    // With these defaults a write finds no item to update and goes on to add one.
    qint32 updateStatus = KeychainStatus::itemNotFound;
    qint32 addStatus = KeychainStatus::success;
    qint32 removeStatus = KeychainStatus::success;
    KeychainListResult listResult;
    QStringList calls;
    // Empty until a copy is made, so a comparison with false also proves that the keyring was
    // asked.
    std::optional<bool> interactionAsked;
    KeychainItemQuery lastQuery;
    QString addedLabel;
    QByteArray writtenData;
    std::shared_ptr<KeychainInteractionGate> gate = std::make_shared<KeychainInteractionGate>(nullptr);

    // The functions capture this object by pointer and read its statuses when they are called. A
    // test may therefore change a status after the store is built, but the object must stay in
    // place for as long as the table is used. The gate is different: its shared pointer is copied
    // here, so replacing it later does not affect a table already made.
    KeychainCalls table()
    {
        return KeychainCalls{
            [this](const KeychainItemQuery& query, bool allowingInteraction) {
                calls.append(QStringLiteral("copy"));
                lastQuery = query;
                interactionAsked = allowingInteraction;
                return copyResult;
            },
            [this](const KeychainItemQuery& query, const QByteArray& data) {
                calls.append(QStringLiteral("update"));
                lastQuery = query;
                writtenData = data;
                return updateStatus;
            },
            [this](const KeychainItemQuery& query, const QString& label, const QByteArray& data) {
                calls.append(QStringLiteral("add"));
                lastQuery = query;
                addedLabel = label;
                writtenData = data;
                return addStatus;
            },
            [this](const KeychainItemQuery& query) {
                calls.append(QStringLiteral("remove"));
                lastQuery = query;
                return removeStatus;
            },
            [this](const QString& listed) {
                calls.append(QStringLiteral("list ") + listed);
                return listResult;
            },
            gate,
        };
    }
};

TEST(KeychainCalendarLinkSecretStore, ServiceNames)
{
    // Without a bundle identifier the name falls back to com.vantory.app; with one, the identifier
    // is the prefix, so a build with its own identifier keeps its links under a separate service.
    EXPECT_EQ(KeychainCalendarLinkSecretStore::serviceForBundleIdentifier(std::nullopt),
              QStringLiteral("com.vantory.app.calendar-links"));
    EXPECT_EQ(KeychainCalendarLinkSecretStore::serviceForBundleIdentifier(QStringLiteral("com.vantory.app.dev")),
              QStringLiteral("com.vantory.app.dev.calendar-links"));
    EXPECT_TRUE(KeychainCalendarLinkSecretStore::applicationService().endsWith(QStringLiteral(".calendar-links")));
}

TEST(KeychainCalendarLinkSecretStore, ReadOutcomesFollowTheStatus)
{
    const Url address = *Url::parse(u"https://calendar.example.com/feed.ics?token=secret");
    struct Case {
        const char* name;
        KeychainCopyResult result;
        CalendarLinkSecretRead expected;
    };
    // Status 0 alone does not make a found address: the bytes must be UTF-8 and parse as a URL, or
    // the secret counts as absent, not as an error. The explicit length 21 is the 20 characters of
    // the URL plus the invalid byte 0xFF. Statuses about access give needsAccess, and an unknown
    // one such as -1 is grouped with the service failures as unavailable.
    const Case cases[] = {
        {"an address", {0, address.text().toUtf8()}, CalendarLinkSecretRead::found(address)},
        {"bytes that are not UTF-8", {0, QByteArray("https://example.com/\xff", 21)}, CalendarLinkSecretRead::absent()},
        {"text that is not a URL", {0, QByteArray("not an address")}, CalendarLinkSecretRead::absent()},
        {"an empty secret", {0, QByteArray()}, CalendarLinkSecretRead::absent()},
        {"no item", {KeychainStatus::itemNotFound, {}}, CalendarLinkSecretRead::absent()},
        {"interaction required", {KeychainStatus::interactionRequired, {}}, CalendarLinkSecretRead::needsAccess()},
        {"locked", {KeychainStatus::interactionNotAllowed, {}}, CalendarLinkSecretRead::needsAccess()},
        {"refused", {KeychainStatus::authFailed, {}}, CalendarLinkSecretRead::needsAccess()},
        {"prompt dismissed", {KeychainStatus::userCanceled, {}}, CalendarLinkSecretRead::needsAccess()},
        {"no service", {KeychainStatus::notAvailable, {}}, CalendarLinkSecretRead::unavailable()},
        {"service failure", {KeychainStatus::internalFailure, {}}, CalendarLinkSecretRead::unavailable()},
        {"unknown status", {-1, {}}, CalendarLinkSecretRead::unavailable()},
    };
    for (const Case& c : cases) {
        // The flag must reach the keyring unchanged and must not alter how a status is
        // interpreted.
        for (bool allowingPrompt : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (allowingPrompt ? " with prompt" : " without prompt"));
            ScriptedCalls calls;
            calls.copyResult = c.result;
            KeychainCalendarLinkSecretStore store(service, calls.table());
            EXPECT_EQ(store.read(link, allowingPrompt), c.expected);
            EXPECT_EQ(calls.interactionAsked, allowingPrompt);
            EXPECT_EQ(calls.lastQuery.service, service);
            EXPECT_EQ(calls.lastQuery.account, QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        }
    }
    ScriptedCalls calls;
    calls.copyResult = {0, address.text().toUtf8()};
    KeychainCalendarLinkSecretStore store(service, calls.table());
    // The plain lookup is a read without a prompt, and it folds the outcomes into an optional: a
    // locked keyring gives nullopt, which the caller cannot tell from a missing address.
    EXPECT_EQ(store.url(link), address);
    EXPECT_EQ(calls.interactionAsked, false);
    calls.copyResult = {KeychainStatus::interactionNotAllowed, {}};
    EXPECT_EQ(store.url(link), std::nullopt);
}

TEST(KeychainCalendarLinkSecretStore, TheFirstWriteCreatesTheItemALaterOneReplacesItsSecret)
{
    const Url address = *Url::parse(u"https://calendar.example.com/feed.ics?token=secret");
    ScriptedCalls calls;
    KeychainCalendarLinkSecretStore store(service, calls.table());
    // Update is tried first, and add follows only because update answered itemNotFound. The label
    // is given to add alone, so replacing a secret does not pass it again.
    EXPECT_EQ(store.setURL(address, link), std::nullopt);
    EXPECT_EQ(calls.calls, (QStringList{QStringLiteral("update"), QStringLiteral("add")}));
    EXPECT_EQ(calls.addedLabel, QStringLiteral("Vantory calendar link"));
    EXPECT_EQ(calls.writtenData, address.text().toUtf8());

    calls.calls.clear();
    calls.updateStatus = KeychainStatus::success;
    EXPECT_EQ(store.setURL(address, link), std::nullopt);
    EXPECT_EQ(calls.calls, QStringList{QStringLiteral("update")});

    // Failures carry their status; a failed update other than "no item" adds nothing.
    calls.calls.clear();
    calls.updateStatus = KeychainStatus::userCanceled;
    EXPECT_EQ(store.setURL(address, link),
              CalendarLinkSecretError(CalendarLinkKeychainError{KeychainStatus::userCanceled}));
    EXPECT_EQ(calls.calls, QStringList{QStringLiteral("update")});
    // The second step can fail as well: update finds no item, add is refused, and the error
    // carries add's status rather than update's.
    calls.updateStatus = KeychainStatus::itemNotFound;
    calls.addStatus = KeychainStatus::interactionNotAllowed;
    EXPECT_EQ(store.setURL(address, link),
              CalendarLinkSecretError(CalendarLinkKeychainError{KeychainStatus::interactionNotAllowed}));
}

TEST(KeychainCalendarLinkSecretStore, RemovalsAndListings)
{
    ScriptedCalls calls;
    KeychainCalendarLinkSecretStore store(service, calls.table());
    // Removing a link that has no item counts as success, so a removal can be repeated.
    for (qint32 status : {KeychainStatus::success, KeychainStatus::itemNotFound}) {
        calls.removeStatus = status;
        EXPECT_EQ(store.removeURL(link), std::nullopt);
    }
    calls.removeStatus = KeychainStatus::interactionNotAllowed;
    EXPECT_EQ(store.removeURL(link),
              CalendarLinkSecretError(CalendarLinkKeychainError{KeychainStatus::interactionNotAllowed}));

    const Uuid other = *Uuid::parse(u"0B7E2C1A-5D4F-4E3B-9A8C-7D6E5F4A3B2C");
    // Two of the four accounts parse as UUIDs, one of them in lower case. The others are skipped
    // without an error, so a foreign entry does not spoil the listing.
    calls.listResult = {0, {link.lowerCaseText(), QStringLiteral("not a uuid"), other.text(), QString()}};
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{link, other}, std::nullopt}));
    EXPECT_EQ(calls.calls.last(), QStringLiteral("list ") + service);
    // No matching item is an empty listing without an error, while an unreachable service must
    // report its status, or it would look as if no links were stored.
    calls.listResult = {KeychainStatus::itemNotFound, {}};
    EXPECT_EQ(store.allIDs(), CalendarLinkSecretIDs{});
    calls.listResult = {KeychainStatus::notAvailable, {}};
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{}, CalendarLinkKeychainError{KeychainStatus::notAvailable}}));
}

TEST(KeychainCalendarLinkSecretStore, BackgroundCallsStayOutWhileAPromptingCallRuns)
{
    ScriptedCalls calls;
    // Both start at zero: the first tells the test that the prompting call is inside the keyring
    // function, the second keeps it there until the test lets it go.
    QSemaphore inPrompt, leavePrompt;
    KeychainCalls table = calls.table();
    // Blocks only when a prompt is allowed, so the background read at the end can pass through the
    // same function. It bypasses the recorder: a background read that wrongly got through would
    // show as absent instead of deferred.
    table.copyMatching = [&](const KeychainItemQuery&, bool allowingInteraction) {
        if (allowingInteraction) {
            inPrompt.release();
            leavePrompt.acquire();
        }
        return KeychainCopyResult{KeychainStatus::itemNotFound, {}};
    };
    KeychainCalendarLinkSecretStore store(service, table);
    std::thread prompting([&] { EXPECT_EQ(store.read(link, true), CalendarLinkSecretRead::absent()); });
    // Without this wait the background calls could run before the prompting one has entered the
    // gate, and would then succeed.
    inPrompt.acquire();
    EXPECT_EQ(store.read(link, false), CalendarLinkSecretRead::deferred());
    EXPECT_EQ(store.url(link), std::nullopt);
    EXPECT_EQ(store.removeURL(link), CalendarLinkSecretError(CalendarLinkKeychainBusyError{}));
    EXPECT_EQ(store.allIDs(), (CalendarLinkSecretIDs{{}, CalendarLinkKeychainBusyError{}}));
    // The scripted remove and list functions still record, so an empty list proves that the gate
    // turned those calls away before the keyring.
    EXPECT_TRUE(calls.calls.isEmpty());
    // The release must come before the join, since the thread cannot finish while it waits for
    // this semaphore.
    leavePrompt.release();
    prompting.join();
    EXPECT_TRUE(store.waitUntilBackgroundReadsCanRun());
    EXPECT_EQ(store.read(link, false), CalendarLinkSecretRead::absent());
}

TEST(KeychainCalendarLinkSecretStore, PromptingCallsGiveUpWhenTheKeyringStaysBusy)
{
    ScriptedCalls calls;
    // Every wait of the gate ends at its deadline at once.
    calls.gate =
        std::make_shared<KeychainInteractionGate>(nullptr, KeychainInteractionGate::defaultStartTimeout,
                                                  [](std::condition_variable&, std::unique_lock<std::mutex>&,
                                                     KeychainInteractionGate::Clock::time_point) { return false; });
    QSemaphore inBackground, leaveBackground;
    // Taken after the gate was replaced, because the table copies the gate pointer; an earlier
    // table would keep the gate with real waits.
    KeychainCalls table = calls.table();
    // Stands for a slow background listing: it occupies the keyring from the first release until
    // the test allows it to return.
    table.listAccounts = [&](const QString&) {
        inBackground.release();
        leaveBackground.acquire();
        return KeychainListResult{};
    };
    KeychainCalendarLinkSecretStore store(service, table);
    std::thread background([&] { (void)store.allIDs(); });
    inBackground.acquire();
    // The prompting call would wait for its turn, but the wait function reports a timeout at once.
    // A read then gives deferred, and a write gives the busy error.
    EXPECT_EQ(store.read(link, true), CalendarLinkSecretRead::deferred());
    EXPECT_EQ(store.setURL(*Url::parse(u"https://example.com/a.ics"), link),
              CalendarLinkSecretError(CalendarLinkKeychainBusyError{}));
    // Neither copy nor update was recorded. The checks here do not return early on failure, so the
    // thread is still released and joined; destroying a joinable std::thread would terminate the
    // program.
    EXPECT_TRUE(calls.calls.isEmpty());
    leaveBackground.release();
    background.join();
}

} // namespace
} // namespace vantory
