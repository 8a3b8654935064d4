/*
 * Checks the model behind the sheet for adding or editing a calendar link, with a fake feed store
 * and a scripted keyring in place of the real ones. A test starts a coroutine such as check(),
 * confirmAndSave(), cancel() or loadCurrentLink(), answers the feed check or releases the keyring
 * write it waits for, and then calls finish() to run it to its end. Keyring calls run on worker
 * threads, so the scripted store guards its state while the test body looks on. The assertions
 * follow one address through its stages: checked, written under an id that stays registered during
 * the write, then handed to a settings callback that accepts or refuses it. The later tests cover
 * reading the stored address and storing it again under a new id when quiet reads are refused.
 */
#include "Vantory/Settings/CalendarLinkSheetModel.h"

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCleanup.h"
#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"

#include "CalendarLinkViewFakes.h"
#include "TestSupport/CalendarLinkSecretPrinters.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QSemaphore>

#include <atomic>
#include <memory>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using Kind = CalendarLinkSheetPhase::Kind;

using test::spinUntil;
using FakeFeedStore = test::FakeSheetFeedStore;

// Runs the event loop until the task is done, then takes its result. EXPECT is used because ASSERT
// can't return from a function with a value; after a failed expectation the call still goes on to
// waitFor().
template <typename T> T finish(QCoro::Task<T>& task)
{
    EXPECT_TRUE(spinUntil([&] { return task.isReady(); }));
    return QCoro::waitFor(task);
}

// The parse result is dereferenced without a check, so pass only text that is known to parse.
Url url(const QString& text)
{
    return *Url::parse(text);
}

// Asks the clean-up registry through a static call rather than through the model, so a test can
// still ask about an id after its model is gone.
bool registered(const Uuid& id)
{
    return CalendarLinkCleanup::registry().writingIDs().contains(id);
}

// An in-memory keyring whose reads, writes and waits follow a script; called on worker threads.
class ScriptedSecrets final : public CalendarLinkSecretStoring {
public:
    // Holds the actual items. Tests seed addresses through it directly, which leaves the write
    // counter and the list of written ids untouched.
    InMemoryCalendarLinkSecretStore inner;
    // The counters are atomic because worker threads raise them while the test thread reads them.
    std::atomic<int> writes = 0;
    std::atomic<int> prompts = 0;
    std::atomic<int> quietReads = 0;
    std::atomic<int> waits = 0;
    // While this is true, a write parks inside setURL() until the test releases it. The usual
    // order is to set it, start the save, spin until inWrite is true, change the model, then call
    // releaseWrite.release(). It isn't reset by a write, so a second write would need a second
    // release.
    std::atomic<bool> holdWrites = false;
    std::atomic<bool> inWrite = false;
    // Starts without permits, so a held write blocks until the test releases one.
    QSemaphore releaseWrite;

    // The failure stays in force for later writes until it is replaced or cleared with nullopt.
    void failWritesWith(std::optional<CalendarLinkSecretError> error)
    {
        QMutexLocker lock(&mutex);
        writeFailure = error;
    }
    // Outcomes of reads without prompting, in order; afterwards the stored state answers.
    void scriptQuietReads(QList<CalendarLinkSecretRead> reads)
    {
        QMutexLocker lock(&mutex);
        quietScript = std::move(reads);
    }
    // Unlike the quiet script this isn't used up: each later prompting read gets the same outcome.
    // If it is never set, the stored state answers.
    void scriptPromptingRead(CalendarLinkSecretRead read)
    {
        QMutexLocker lock(&mutex);
        promptingRead = std::move(read);
    }
    // Answers are taken in order, and true is given once they run out. A false stands for a wait
    // that ended without the keyring becoming available.
    void scriptWaits(QList<bool> answers)
    {
        QMutexLocker lock(&mutex);
        waitScript = std::move(answers);
    }
    // Returns a copy made under the lock, so the test can compare it while a worker might still
    // append.
    QList<Uuid> removals()
    {
        QMutexLocker lock(&mutex);
        return removed;
    }
    QList<Uuid> written()
    {
        QMutexLocker lock(&mutex);
        return writtenIDs;
    }

    // Goes straight to the stored items and isn't counted, so assertions can look at an address
    // without changing the numbers they check.
    std::optional<Url> url(const Uuid& id) override { return inner.url(id); }
    // Counts the read by its kind and returns the scripted outcome if there is one. Scripted
    // outcomes need not agree with the stored items, which is how a test makes a stored address
    // unreadable without prompting.
    CalendarLinkSecretRead read(const Uuid& id, bool allowingPrompt) override
    {
        QMutexLocker lock(&mutex);
        if (allowingPrompt) {
            ++prompts;
            if (promptingRead)
                return *promptingRead;
        } else {
            ++quietReads;
            if (!quietScript.isEmpty())
                return quietScript.takeFirst();
        }
        // The lock is given up before the base class's read runs, because that read may call this
        // class's overrides, and a QMutex locked twice by one thread deadlocks.
        lock.unlock();
        return CalendarLinkSecretStoring::read(id, allowingPrompt);
    }
    std::optional<CalendarLinkSecretError> setURL(const Url& address, const Uuid& id) override
    {
        ++writes;
        // The hold comes before the lock is taken. A write parked with the mutex held would block
        // the test as soon as it called written(), removals() or one of the script setters.
        if (holdWrites) {
            inWrite = true;
            releaseWrite.acquire();
            inWrite = false;
        }
        QMutexLocker lock(&mutex);
        // The id is noted before the failure is looked at, so written() also lists ids whose write
        // failed. The re-store tests need this to learn which new id was tried.
        writtenIDs.append(id);
        if (writeFailure)
            return writeFailure;
        return inner.setURL(address, id);
    }
    std::optional<CalendarLinkSecretError> removeURL(const Uuid& id) override
    {
        QMutexLocker lock(&mutex);
        // Noted whatever the removal's outcome, so removals() shows what the model asked for, not
        // what was actually there.
        removed.append(id);
        return inner.removeURL(id);
    }
    CalendarLinkSecretIDs allIDs() override { return inner.allIDs(); }
    bool waitUntilBackgroundReadsCanRun() override
    {
        ++waits;
        QMutexLocker lock(&mutex);
        return waitScript.isEmpty() ? true : waitScript.takeFirst();
    }

private:
    // Guards the scripts and lists below. The atomics and the semaphore above work without it.
    QMutex mutex;
    std::optional<CalendarLinkSecretError> writeFailure;
    QList<CalendarLinkSecretRead> quietScript;
    std::optional<CalendarLinkSecretRead> promptingRead;
    QList<bool> waitScript;
    QList<Uuid> removed;
    QList<Uuid> writtenIDs;
};

// Expected failure text for plain http addresses. Other refused addresses get the general text
// below, so the two must not be swapped in the cases.
const QString insecureText =
    u"This link starts with http://, which isn't secure. Use the https:// or webcal:// version of the link."_s;
const QString invalidText = u"This isn't a calendar link. Paste a link that starts with https:// or webcal://."_s;

// The last two values are the same in each preview built here, so two of them differ only by name
// or colour.
CalendarLinkPreview preview(std::optional<QString> name, std::optional<QString> color = std::nullopt)
{
    return {std::move(name), std::move(color), 3, true};
}

// Googletest builds a new fixture for each test, so feeds and keyring start empty. Both are
// members and so outlive the models, which are locals of the test bodies.
class CalendarLinkSheetModelTests : public ::testing::Test {
protected:
    FakeFeedStore feeds;
    // A test that loops over cases puts a fresh store here to reset counters and scripts. It must
    // do so before it builds the model, which receives the pointer in its constructor.
    std::shared_ptr<ScriptedSecrets> secrets = std::make_shared<ScriptedSecrets>();
    CalendarLink saved{*Uuid::parse(u"00000000-0000-4000-8000-000000000001"), u"Team"_s, u"me@example.com"_s};

    // Builds a model for a new link. The colour is the default that the model falls back to when a
    // feed names none.
    std::unique_ptr<CalendarLinkSheetModel> adding(const QString& text = {})
    {
        return std::make_unique<CalendarLinkSheetModel>(feeds, secrets, u"#0A84FF"_s, text);
    }
    // Builds a model for the saved link, with an empty address field and a colour unlike the
    // adding default, so a mix-up of the two would show.
    std::unique_ptr<CalendarLinkSheetModel> editing()
    {
        return std::make_unique<CalendarLinkSheetModel>(saved, u"#FF9F0A"_s, feeds, secrets);
    }

    // Checks the model's text and answers with `result`.
    void checkAndAnswer(CalendarLinkSheetModel& model, CalendarLinkResult<CalendarLinkPreview> result)
    {
        // Taken before the check starts, so the helper answers its own request however many checks
        // came earlier in the test.
        const qsizetype index = feeds.checks.size();
        QCoro::Task<> checking = model.check();
        // The request must have reached the feed store by the time check() first suspends. Without
        // this assertion, answer() would be given an index that doesn't exist. A failure leaves
        // only this helper, not the calling test.
        ASSERT_EQ(feeds.checks.size(), index + 1);
        feeds.answer(index, std::move(result));
        finish(checking);
    }
};

TEST_F(CalendarLinkSheetModelTests, RefusedAddressesFailWithoutAFetch)
{
    const struct {
        QString text;
        QString failure;
    } cases[] = {
        {u"http://example.com/cal.ics"_s, insecureText},
        {u"  HTTP://example.com/cal.ics\n"_s, insecureText},
        {u"example.com/cal.ics"_s, invalidText},
        {u"ftp://example.com/cal.ics"_s, invalidText},
        {u"https:///cal.ics"_s, invalidText},
        {u""_s, invalidText},
    };
    for (const auto& c : cases) {
        const auto model = adding(c.text);
        QCoro::Task<> checking = model->check();
        // The task is done as soon as check() returns, without the event loop running: a refused
        // address never waits for anything.
        EXPECT_TRUE(checking.isReady());
        EXPECT_EQ(model->phase(), CalendarLinkSheetPhase::failed(c.failure)) << c.text.toStdString();
        EXPECT_FALSE(model->canConfirm());
    }
    EXPECT_TRUE(feeds.checks.isEmpty());
}

TEST_F(CalendarLinkSheetModelTests, AWebcalAddressIsCheckedAsHttpsAndProposesNameAndColour)
{
    const auto model = adding(u"  webcal://example.com/team.ics?token=s3cret \n"_s);
    EXPECT_EQ(model->currentLinkLabel(), QString());
    QCoro::Task<> checking = model->check();
    ASSERT_EQ(feeds.checks.size(), 1);
    // The spaces and the line break are gone and webcal has become https, while the path and the
    // query are kept as typed.
    EXPECT_EQ(feeds.checks[0].url, url(u"https://example.com/team.ics?token=s3cret"_s));
    EXPECT_EQ(model->phase().kind, Kind::checking);
    EXPECT_FALSE(model->canConfirm());
    feeds.answer(0, preview(u"Team Calendar"_s, u"#FF375F"_s));
    finish(checking);
    EXPECT_EQ(model->phase(), CalendarLinkSheetPhase::checked(preview(u"Team Calendar"_s, u"#FF375F"_s)));
    EXPECT_EQ(model->checkedURL(), url(u"https://example.com/team.ics?token=s3cret"_s));
    EXPECT_TRUE(model->canConfirm());
    EXPECT_FALSE(model->showsGoogleWarning());
    EXPECT_EQ(model->name(), u"Team Calendar"_s);
    EXPECT_EQ(model->previewName(), u"Team Calendar"_s);
    EXPECT_EQ(model->colorHex(), u"#FF375F"_s);

    // Another feed without name or colour: the proposed name follows it, the colour goes back.
    model->setUrlText(u"https://feeds.example.org/x.ics"_s);
    // Changing the text drops the checked address at once, before any new check, so an address
    // that was never checked can't be confirmed.
    EXPECT_EQ(model->checkedURL(), std::nullopt);
    EXPECT_EQ(model->phase().kind, Kind::editing);
    checkAndAnswer(*model, preview(std::nullopt));
    // The feed gave no name, so the host is proposed. "Team Calendar" may be replaced because it
    // was itself a proposal, not something the user typed.
    EXPECT_EQ(model->name(), u"feeds.example.org"_s);
    EXPECT_EQ(model->colorHex(), u"#0A84FF"_s);

    // A name and colour of the user's own stay.
    model->setName(u"Mine"_s);
    model->setColorHex(u"#34C759"_s);
    // The colour is marked as the user's by this separate call. A name set through setName() needs
    // no such mark.
    model->setColorChosenByUser(true);
    model->setUrlText(u"https://calendar.google.com/calendar/ical/x/basic.ics"_s);
    checkAndAnswer(*model, preview(u"Feed"_s, u"#AC8E68"_s));
    EXPECT_EQ(model->name(), u"Mine"_s);
    EXPECT_EQ(model->colorHex(), u"#34C759"_s);
    EXPECT_TRUE(model->showsGoogleWarning());

    // A fetch error names the host; the Google warning needs a checked address.
    model->setUrlText(u"https://calendar.google.com/calendar/ical/y/basic.ics"_s);
    checkAndAnswer(*model, CalendarLinkFetchError(CalendarLinkFetchError::Kind::unreachable));
    EXPECT_EQ(model->phase(), CalendarLinkSheetPhase::failed(u"Couldn't reach calendar.google.com"_s));
    EXPECT_FALSE(model->showsGoogleWarning());
    EXPECT_FALSE(model->canConfirm());
}

// A result counts only if it belongs to the newest check and the text is the one that was checked.
// Neither condition is enough alone, and the three parts below break them in turn.
TEST_F(CalendarLinkSheetModelTests, ALateCheckResultIsDroppedAndTypingTheTextBackAppliesItAgain)
{
    const QString text = u"https://example.com/a.ics "_s;
    const auto model = adding(text);
    QCoro::Task<> first = model->check();
    model->setUrlText(text + u"x"_s);
    EXPECT_EQ(model->phase().kind, Kind::editing);
    feeds.answer(0, preview(u"A"_s));
    finish(first);
    // The result arrived while the field held "a.ics x" instead of "a.ics ", so neither phase nor
    // name takes anything from it.
    EXPECT_EQ(model->phase().kind, Kind::editing);
    EXPECT_EQ(model->name(), QString());

    // Typed back before the result arrives: same text, same generation, so the result applies.
    model->setUrlText(text);
    QCoro::Task<> second = model->check();
    model->setUrlText(text + u"x"_s);
    model->setUrlText(text);
    // Typing the text back doesn't bring the checking phase back, although the request is still
    // running. The result then moves the phase straight from editing to checked.
    EXPECT_EQ(model->phase().kind, Kind::editing);
    feeds.answer(1, preview(u"B"_s));
    finish(second);
    EXPECT_EQ(model->phase(), CalendarLinkSheetPhase::checked(preview(u"B"_s)));
    EXPECT_EQ(model->name(), u"B"_s);

    // Two checks of the same text: only the newest one counts.
    QCoro::Task<> third = model->check();
    QCoro::Task<> fourth = model->check();
    // Four calls of check() give generation 4. The four text changes in between didn't raise it,
    // which is why the second result could still apply.
    EXPECT_EQ(model->checkGeneration(), 4u);
    // The older request fails while the newer one is open. If the 404 were applied, the sheet
    // would show an error for a check that is no longer the current one.
    feeds.answer(2, CalendarLinkFetchError::http(404));
    finish(third);
    EXPECT_EQ(model->phase().kind, Kind::checking);
    feeds.answer(3, preview(u"D"_s));
    finish(fourth);
    EXPECT_EQ(model->phase(), CalendarLinkSheetPhase::checked(preview(u"D"_s)));
}

// Shows the order of a successful save: the address is written, the callback gets the link while
// its id is still registered, and the registration ends once the callback has accepted it.
TEST_F(CalendarLinkSheetModelTests, AddingWritesOnceUnderOneIDRegisteredUntilTheSettingsTakeIt)
{
    const auto model = adding(u"https://example.com/a.ics"_s);
    checkAndAnswer(*model, preview(u"A"_s));
    int calls = 0;
    QCoro::Task<bool> saving =
        model->confirmAndSave([&](const CalendarLink& link, const QString& color,
                                  const std::optional<Uuid>& replaced) -> std::optional<QString> {
            ++calls;
            EXPECT_EQ(link.id, model->linkID());
            EXPECT_EQ(link.name, u"A"_s);
            EXPECT_EQ(link.ownerEmail, std::nullopt);
            EXPECT_EQ(color, u"#0A84FF"_s);
            EXPECT_EQ(replaced, std::nullopt);
            // At this moment the address is stored but the settings haven't yet taken the link.
            // The registration has to cover this gap, so it must not end when the write does.
            EXPECT_TRUE(registered(link.id));
            EXPECT_EQ(secrets->url(link.id), url(u"https://example.com/a.ics"_s));
            return std::nullopt;
        });
    EXPECT_TRUE(finish(saving));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(secrets->writes, 1);
    EXPECT_EQ(secrets->written(), QList<Uuid>{model->linkID()});
    EXPECT_FALSE(registered(model->linkID()));
    EXPECT_EQ(model->heldWriteID(), std::nullopt);
    EXPECT_FALSE(model->isBusy());
    EXPECT_EQ(model->confirmError(), std::nullopt);
}

TEST_F(CalendarLinkSheetModelTests, AFailedWriteShowsItsTextAndKeepsTheSheet)
{
    const auto model = adding(u"https://example.com/a.ics"_s);
    checkAndAnswer(*model, preview(u"A"_s));
    secrets->failWritesWith(CalendarLinkKeychainBusyError{});
    int calls = 0;
    const auto callback = [&](const CalendarLink&, const QString&,
                              const std::optional<Uuid>&) -> std::optional<QString> {
        ++calls;
        return std::nullopt;
    };
    QCoro::Task<bool> saving = model->confirmAndSave(callback);
    EXPECT_FALSE(finish(saving));
    // The callback isn't reached after a failed write, so the settings never get a link whose
    // address wasn't stored.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(model->confirmError(), u"Couldn't save the link to your keyring: The keyring is busy; try again."_s);
    // Nothing was stored, so there is no id that a later cancel would have to delete.
    EXPECT_EQ(model->storedLinkID(), std::nullopt);
    EXPECT_FALSE(registered(model->linkID()));
    EXPECT_FALSE(model->isBusy());
    EXPECT_FALSE(model->isCancelled());

    // The next attempt clears the text and succeeds.
    secrets->failWritesWith(std::nullopt);
    QCoro::Task<bool> again = model->confirmAndSave(callback);
    // Checked before the event loop runs again: the old text is cleared when the attempt starts,
    // not when it succeeds.
    EXPECT_EQ(model->confirmError(), std::nullopt);
    EXPECT_TRUE(finish(again));
    EXPECT_EQ(calls, 1);
}

TEST_F(CalendarLinkSheetModelTests, CancelDeletesAnUnsavedAddressAndNeverASavedOne)
{
    const auto model = adding(u"https://example.com/a.ics"_s);
    checkAndAnswer(*model, preview(u"A"_s));
    QCoro::Task<bool> saving = model->confirmAndSave(
        [](const CalendarLink&, const QString&, const std::optional<Uuid>&) -> std::optional<QString> {
            return u"The settings could not be saved."_s;
        });
    EXPECT_FALSE(finish(saving));
    EXPECT_EQ(model->confirmError(), u"The settings could not be saved."_s);
    // The write succeeded and only the settings refused, so the model remembers the id. That is
    // how cancel() knows what to delete, even though the registration has already ended.
    EXPECT_EQ(model->storedLinkID(), model->linkID());
    EXPECT_FALSE(registered(model->linkID()));

    // A cancel whose saved set holds the id deletes nothing.
    {
        const auto other = adding(u"https://example.com/b.ics"_s);
        checkAndAnswer(*other, preview(u"B"_s));
        QCoro::Task<bool> otherSaving =
            other->confirmAndSave([](const CalendarLink&, const QString&,
                                     const std::optional<Uuid>&) -> std::optional<QString> { return u"no"_s; });
        EXPECT_FALSE(finish(otherSaving));
        bool dismissed = false;
        // The first argument holds the ids that the settings have saved. Here it contains the
        // model's own id, so the stored address must survive although the model's last save
        // failed.
        std::optional<QCoro::Task<>> cancelling = other->cancel({other->linkID()}, [&] { dismissed = true; });
        ASSERT_TRUE(cancelling);
        finish(*cancelling);
        EXPECT_TRUE(dismissed);
        // Both models share one keyring and one list of removals, so this has to be checked before
        // the outer model is cancelled.
        EXPECT_TRUE(secrets->removals().isEmpty());
        EXPECT_TRUE(secrets->url(other->linkID()));
    }

    bool dismissed = false;
    std::optional<QCoro::Task<>> cancelling = model->cancel({}, [&] { dismissed = true; });
    ASSERT_TRUE(cancelling);
    EXPECT_TRUE(model->isCancelled());
    // A second cancel returns no task, so the deletion can't run twice and this callback isn't
    // needed.
    EXPECT_FALSE(model->cancel({}, [] {}));
    finish(*cancelling);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(secrets->removals(), QList<Uuid>{model->linkID()});
    EXPECT_EQ(secrets->url(model->linkID()), std::nullopt);
    EXPECT_EQ(model->storedLinkID(), std::nullopt);
    EXPECT_FALSE(model->isBusy());

    // Cancelled for good: nothing starts any more.
    QCoro::Task<bool> late = model->confirmAndSave(
        [](const CalendarLink&, const QString&, const std::optional<Uuid>&) -> std::optional<QString> { return {}; });
    EXPECT_TRUE(late.isReady());
    EXPECT_FALSE(finish(late));
    EXPECT_EQ(model->check().isReady(), true);
    // The two checks are those of the two models before they were cancelled. The check() just
    // above added none.
    EXPECT_EQ(feeds.checks.size(), 2);
}

TEST_F(CalendarLinkSheetModelTests, AReplacementIsWrittenUnderOneFreshIDAcrossAttempts)
{
    const auto model = editing();
    // With the address field empty there is nothing to check, so name, owner or colour can be
    // saved alone. Once an address is typed it must be checked first.
    EXPECT_TRUE(model->canConfirm());
    model->setUrlText(u"https://example.com/new.ics"_s);
    EXPECT_FALSE(model->canConfirm());
    checkAndAnswer(*model, preview(u"Feed"_s, u"#AC8E68"_s));
    // Editing: checks propose neither name nor colour.
    EXPECT_EQ(model->name(), u"Team"_s);
    EXPECT_EQ(model->colorHex(), u"#FF9F0A"_s);

    QList<std::optional<Uuid>> replacedIDs;
    QList<Uuid> linkIDs;
    const auto failing = [&](const CalendarLink& link, const QString&,
                             const std::optional<Uuid>& replaced) -> std::optional<QString> {
        linkIDs.append(link.id);
        replacedIDs.append(replaced);
        return u"no"_s;
    };
    QCoro::Task<bool> first = model->confirmAndSave(failing);
    EXPECT_FALSE(finish(first));
    QCoro::Task<bool> second = model->confirmAndSave(failing);
    EXPECT_FALSE(finish(second));
    ASSERT_EQ(secrets->written().size(), 2);
    // A retry writes over the item of the failed attempt. A new id each time would leave one
    // unused address in the keyring per attempt.
    EXPECT_EQ(secrets->written()[0], secrets->written()[1]);
    EXPECT_NE(secrets->written()[0], saved.id);
    EXPECT_EQ(linkIDs, (QList<Uuid>{secrets->written()[0], secrets->written()[0]}));
    // The callback gets the new id in the link and the old one as the replaced id, so it can swap
    // the two in the settings.
    EXPECT_EQ(replacedIDs, (QList<std::optional<Uuid>>{saved.id, saved.id}));
    EXPECT_EQ(model->replacementID(), secrets->written()[0]);

    // Clearing the field and confirming drops the unsaved replacement and saves the link as it was.
    model->setUrlText(QString());
    model->setName(u"  Renamed "_s);
    model->setOwnerEmail(u" "_s);
    std::optional<CalendarLink> savedLink;
    // Starts with some id, so that finding nullopt afterwards proves the callback received it.
    std::optional<Uuid> savedReplaced = Uuid::create();
    QCoro::Task<bool> third = model->confirmAndSave(
        [&](const CalendarLink& link, const QString&, const std::optional<Uuid>& replaced) -> std::optional<QString> {
            savedLink = link;
            savedReplaced = replaced;
            return std::nullopt;
        });
    EXPECT_TRUE(finish(third));
    // Only the unused replacement is deleted. The link's own id isn't in the list, and the write
    // count stays at 2 because the old address is kept.
    EXPECT_EQ(secrets->removals(), QList<Uuid>{secrets->written()[0]});
    EXPECT_EQ(secrets->writes, 2);
    // The name is trimmed and an owner of nothing but spaces becomes no owner.
    EXPECT_EQ(savedLink, (CalendarLink{saved.id, u"Renamed"_s, std::nullopt}));
    EXPECT_EQ(savedReplaced, std::nullopt);
    EXPECT_FALSE(model->replacementSaved());
}

TEST_F(CalendarLinkSheetModelTests, ASavedReplacementEndsTheSheetsWork)
{
    const auto model = editing();
    model->setUrlText(u"https://example.com/new.ics"_s);
    checkAndAnswer(*model, preview(u"Feed"_s));
    QCoro::Task<bool> saving = model->confirmAndSave(
        [](const CalendarLink&, const QString&, const std::optional<Uuid>&) -> std::optional<QString> { return {}; });
    EXPECT_TRUE(finish(saving));
    EXPECT_TRUE(model->replacementSaved());
    // The edited link's own item is never deleted by a cancel; the replacement is the settings' now.
    std::optional<QCoro::Task<>> cancelling = model->cancel({*model->replacementID()}, [] {});
    ASSERT_TRUE(cancelling);
    finish(*cancelling);
    EXPECT_TRUE(secrets->removals().isEmpty());
}

TEST_F(CalendarLinkSheetModelTests, ClosingTheSheetDuringTheWriteDeletesTheItemAgain)
{
    const auto model = adding(u"https://example.com/a.ics"_s);
    checkAndAnswer(*model, preview(u"A"_s));
    secrets->holdWrites = true;
    int calls = 0;
    QCoro::Task<bool> saving = model->confirmAndSave(
        [&](const CalendarLink&, const QString&, const std::optional<Uuid>&) -> std::optional<QString> {
            ++calls;
            return {};
        });
    ASSERT_TRUE(spinUntil([&] { return secrets->inWrite.load(); }));
    EXPECT_TRUE(registered(model->linkID()));
    // The write can't be called back, so the model looks at the closed state after it returns: it
    // deletes the new item, skips the callback and reports no error.
    model->setClosed(true);
    secrets->releaseWrite.release();
    EXPECT_FALSE(finish(saving));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(secrets->removals(), QList<Uuid>{model->linkID()});
    EXPECT_EQ(secrets->url(model->linkID()), std::nullopt);
    EXPECT_FALSE(registered(model->linkID()));
    EXPECT_EQ(model->confirmError(), std::nullopt);
}

TEST_F(CalendarLinkSheetModelTests, TypingDuringTheWriteKeepsTheItemForTheNextAttempt)
{
    const auto model = adding(u"https://example.com/a.ics"_s);
    checkAndAnswer(*model, preview(u"A"_s));
    secrets->holdWrites = true;
    QCoro::Task<bool> saving = model->confirmAndSave(
        [](const CalendarLink&, const QString&, const std::optional<Uuid>&) -> std::optional<QString> { return {}; });
    ASSERT_TRUE(spinUntil([&] { return secrets->inWrite.load(); }));
    // The text no longer matches the address being written, so the save ends with false although
    // both the write and the callback would succeed. The sheet is still open, so the item stays
    // and storedLinkID() keeps track of it for a retry or a cancel.
    model->setUrlText(u"https://example.com/b.ics"_s);
    secrets->releaseWrite.release();
    EXPECT_FALSE(finish(saving));
    EXPECT_EQ(model->storedLinkID(), model->linkID());
    EXPECT_TRUE(secrets->removals().isEmpty());
    EXPECT_FALSE(registered(model->linkID()));
}

TEST_F(CalendarLinkSheetModelTests, AModelThatGoesAwayDuringTheWriteTakesTheItemBackAndEndsItsRegistration)
{
    auto model = adding(u"https://example.com/a.ics"_s);
    checkAndAnswer(*model, preview(u"A"_s));
    // Copied first, because the model can't be asked for its id once it is gone.
    const Uuid id = model->linkID();
    secrets->holdWrites = true;
    QCoro::Task<bool> saving = model->confirmAndSave(
        [](const CalendarLink&, const QString&, const std::optional<Uuid>&) -> std::optional<QString> { return {}; });
    ASSERT_TRUE(spinUntil([&] { return secrets->inWrite.load(); }));
    // The coroutine outlives its model: the task is held by the test and the write is still
    // parked. The registration must last until the write has returned and the item is deleted, or
    // the id would be unregistered while its item is about to appear.
    model.reset();
    EXPECT_TRUE(registered(id));
    secrets->releaseWrite.release();
    EXPECT_FALSE(finish(saving));
    EXPECT_EQ(secrets->url(id), std::nullopt);
    EXPECT_FALSE(registered(id));
}

TEST_F(CalendarLinkSheetModelTests, TheCurrentAddressIsShownRedactedOrItsTroubleNamed)
{
    const struct {
        const char* what;
        // Without a value no prompting read is scripted, so the empty store answers, which gives
        // the "Missing" label.
        std::optional<CalendarLinkSecretRead> read;
        QString label;
    } cases[] = {
        {"found", CalendarLinkSecretRead::found(url(u"https://example.com/p/s3cret.ics?t=1"_s)),
         u"https://example.com/…"_s},
        {"absent", std::nullopt, u"Missing"_s},
        {"needs access", CalendarLinkSecretRead::needsAccess(), u"Can't read the keyring"_s},
        {"unavailable", CalendarLinkSecretRead::unavailable(), u"Keyring unavailable"_s},
        {"deferred", CalendarLinkSecretRead::deferred(), u"Keyring busy; reopen to try again"_s},
    };
    for (const auto& c : cases) {
        // A new keyring for each case, since the prompt and quiet-read counts are compared with
        // absolute numbers.
        secrets = std::make_shared<ScriptedSecrets>();
        if (c.read)
            secrets->scriptPromptingRead(*c.read);
        const auto model = editing();
        EXPECT_EQ(model->currentLinkLabel(), QString());
        QCoro::Task<> loading = model->loadCurrentLink();
        finish(loading);
        // For a found address only scheme and host are shown. Path and query are replaced by an
        // ellipsis, since either may carry the secret part of the link.
        EXPECT_EQ(model->currentLinkLabel(), c.label) << c.what;
        EXPECT_TRUE(model->currentLinkLoaded());
        EXPECT_FALSE(model->currentLinkLoading());
        EXPECT_EQ(secrets->prompts, 1) << c.what;
        // Only a found address is tested for background reads.
        EXPECT_EQ(secrets->quietReads, c.read && c.read->isFound() ? 1 : 0) << c.what;
        // Once per model.
        QCoro::Task<> again = model->loadCurrentLink();
        finish(again);
        EXPECT_EQ(secrets->prompts, 1) << c.what;
    }
    // Adding: nothing to read.
    secrets = std::make_shared<ScriptedSecrets>();
    const auto model = adding();
    QCoro::Task<> loading = model->loadCurrentLink();
    EXPECT_TRUE(loading.isReady());
    EXPECT_EQ(secrets->prompts, 0);
}

TEST_F(CalendarLinkSheetModelTests, TheBackgroundTestWaitsTwiceAtMostForABusyKeyring)
{
    (void)secrets->inner.setURL(url(u"https://example.com/a.ics"_s), saved.id);
    // Four deferred answers are scripted although three reads are expected, so that a fourth read
    // would show in the count instead of finding the stored address.
    secrets->scriptQuietReads({CalendarLinkSecretRead::deferred(), CalendarLinkSecretRead::deferred(),
                               CalendarLinkSecretRead::deferred(), CalendarLinkSecretRead::deferred()});
    const auto model = editing();
    QCoro::Task<> loading = model->loadCurrentLink();
    finish(loading);
    // The order is read, wait, read, wait, read: three reads with two waits between them. After
    // that the model gives up and reports the keyring as busy, while the label from the prompting
    // read stays.
    EXPECT_EQ(secrets->quietReads, 3);
    EXPECT_EQ(secrets->waits, 2);
    EXPECT_TRUE(model->backgroundCheckBusy());
    EXPECT_EQ(model->currentLinkLabel(), u"https://example.com/…"_s);

    // A wait that runs out ends the test at once.
    secrets = std::make_shared<ScriptedSecrets>();
    (void)secrets->inner.setURL(url(u"https://example.com/a.ics"_s), saved.id);
    secrets->scriptQuietReads({CalendarLinkSecretRead::deferred()});
    // Only one deferred read is scripted, so a retry would succeed. The single read counted below
    // shows that a failed wait stops the test without one.
    secrets->scriptWaits({false});
    const auto other = editing();
    QCoro::Task<> otherLoading = other->loadCurrentLink();
    finish(otherLoading);
    EXPECT_EQ(secrets->quietReads, 1);
    EXPECT_EQ(secrets->waits, 1);
    EXPECT_TRUE(other->backgroundCheckBusy());
}

TEST_F(CalendarLinkSheetModelTests, AReadableAddressAfterAKeyringFailureReportsAccessRestored)
{
    (void)secrets->inner.setURL(url(u"https://example.com/a.ics"_s), saved.id);
    secrets->scriptQuietReads({CalendarLinkSecretRead::deferred()});
    // Gives the link an earlier keyring failure, which the successful background read then reports
    // as over.
    feeds.statuses[saved.id].lastError = CalendarLinkFetchError(CalendarLinkFetchError::Kind::keychainAccessNeeded);
    const auto model = editing();
    QList<Uuid> restored;
    model->setOnAccessRestored([&](const Uuid& id) { restored.append(id); });
    QCoro::Task<> loading = model->loadCurrentLink();
    finish(loading);
    // The first read is deferred by the script. After one wait the script is empty, so the second
    // finds the stored address and the callback gets the link's id.
    EXPECT_EQ(secrets->quietReads, 2);
    EXPECT_EQ(restored, QList<Uuid>{saved.id});
    EXPECT_FALSE(model->backgroundCheckBusy());
}

// Sets up the case where the address can be read with a prompt but not without one. Loading the
// current link then writes the address under a new id, moves the feed data over and tells the
// settings, provided that the callback is set.
class ReStoreTests : public CalendarLinkSheetModelTests {
protected:
    const Url address = url(u"https://example.com/a.ics"_s);

    std::unique_ptr<CalendarLinkSheetModel> needingAccess()
    {
        (void)secrets->inner.setURL(address, saved.id);
        // The address is seeded through the inner store, so it doesn't count as a write and
        // newID() sees only what the model wrote. The one scripted refusal is used up by the first
        // quiet read.
        secrets->scriptQuietReads({CalendarLinkSecretRead::needsAccess()});
        return editing();
    }
    // The id the re-store wrote, if it wrote.
    std::optional<Uuid> newID()
    {
        const QList<Uuid> written = secrets->written();
        if (written.isEmpty())
            return std::nullopt;
        return written.constLast();
    }
};

TEST_F(ReStoreTests, AnUnreadableItemIsStoredAgainUnderAFreshID)
{
    const auto model = needingAccess();
    QList<std::pair<Uuid, CalendarLink>> applied;
    QList<Uuid> restored;
    // Both callbacks must be set before loadCurrentLink(), because the re-store runs as part of
    // that call.
    model->setOnReStore([&](const Uuid& old, const CalendarLink& link) -> std::optional<QString> {
        applied.append({old, link});
        EXPECT_TRUE(registered(link.id));
        return std::nullopt;
    });
    model->setOnAccessRestored([&](const Uuid& id) { restored.append(id); });
    QCoro::Task<> loading = model->loadCurrentLink();
    finish(loading);
    ASSERT_TRUE(newID());
    const CalendarLink expected{*newID(), saved.name, saved.ownerEmail};
    EXPECT_EQ(applied, (QList<std::pair<Uuid, CalendarLink>>{{saved.id, expected}}));
    // The feed store is told to move from the old id to the new one, so both ids are needed here,
    // in that order.
    EXPECT_EQ(feeds.adopted, (QList<std::pair<Uuid, Uuid>>{{saved.id, *newID()}}));
    EXPECT_EQ(secrets->url(*newID()), address);
    // The model now works with the new id. Later saves and the access-restored report use it as
    // well.
    EXPECT_EQ(model->linkID(), *newID());
    EXPECT_EQ(model->existingLink(), expected);
    EXPECT_EQ(restored, QList<Uuid>{*newID()});
    EXPECT_EQ(model->reStoreFailure(), std::nullopt);
    EXPECT_FALSE(registered(*newID()));
    EXPECT_FALSE(model->isBusy());
    // The old item is left to the clean-up.
    EXPECT_TRUE(secrets->removals().isEmpty());
    EXPECT_TRUE(feeds.removed.isEmpty());
}

// Acceptance by the settings is the point of no return. From then on they refer to the new id, so
// deleting its item because the sheet closed would leave a link without an address.
TEST_F(ReStoreTests, SuccessIsNeverUndoneWhenTheSheetGoesAwayMeanwhile)
{
    const auto model = needingAccess();
    QList<Uuid> restored;
    model->setOnAccessRestored([&](const Uuid& id) { restored.append(id); });
    model->setOnReStore([&](const Uuid&, const CalendarLink&) -> std::optional<QString> {
        // Saving the settings closed the sheet.
        model->setClosed(true);
        return std::nullopt;
    });
    QCoro::Task<> loading = model->loadCurrentLink();
    finish(loading);
    ASSERT_TRUE(newID());
    EXPECT_EQ(secrets->url(*newID()), address);
    EXPECT_TRUE(secrets->removals().isEmpty());
    EXPECT_TRUE(feeds.removed.isEmpty());
    EXPECT_FALSE(registered(*newID()));
    // Only the sheet's own updates are skipped.
    EXPECT_EQ(model->linkID(), saved.id);
    EXPECT_TRUE(restored.isEmpty());
    EXPECT_EQ(model->reStoreFailure(), std::nullopt);
    EXPECT_FALSE(model->isBusy());
}

// Each case stops the re-store at a different step, and the end state must be the same: the old
// link and its item unchanged, nothing left under the new id and no registration.
TEST_F(ReStoreTests, AFailedStepUndoesWhatWasMadeForTheNewID)
{
    const struct {
        const char* what;
        std::optional<CalendarLinkSecretError> writeFails;
        std::optional<CalendarLinkAdoptError> adoptFails;
        std::optional<QString> settingsFail;
        // Closes the sheet while the write is held. This counts as a quiet stop, not a failure, so
        // no message is expected.
        bool closeFirst;
        std::optional<QString> failure;
    } cases[] = {
        {"settings", std::nullopt, std::nullopt, u"The settings could not be saved."_s, false,
         u"Vantory couldn't store this link again so it can update in the background (The settings could not be "
         u"saved.). The link is unchanged: choose Always Allow when the system asks, or replace the link."_s},
        {"adoption", std::nullopt, CalendarLinkAdoptError::linkRemoved, std::nullopt, false,
         u"Vantory couldn't store this link again so it can update in the background (the link was removed "
         u"meanwhile). The link is unchanged: choose Always Allow when the system asks, or replace the link."_s},
        {"busy write", CalendarLinkKeychainBusyError{}, std::nullopt, std::nullopt, false,
         u"Vantory couldn't store this link again so it can update in the background (the keyring is busy). The "
         u"link is unchanged: choose Always Allow when the system asks, or replace the link."_s},
        {"keyring error", CalendarLinkKeychainError{-25308}, std::nullopt, std::nullopt, false,
         u"Vantory couldn't store this link again so it can update in the background (error -25308). The link is "
         u"unchanged: choose Always Allow when the system asks, or replace the link."_s},
        {"closed before the settings", std::nullopt, std::nullopt, std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        secrets = std::make_shared<ScriptedSecrets>();
        // The feed store is shared by all cases, unlike the keyring and the model, so its lists
        // must be emptied by hand.
        feeds.adopted.clear();
        feeds.removed.clear();
        feeds.adoptFails = c.adoptFails;
        const auto model = needingAccess();
        secrets->failWritesWith(c.writeFails);
        int applied = 0;
        model->setOnReStore([&](const Uuid&, const CalendarLink&) {
            ++applied;
            return c.settingsFail;
        });
        // Set before loading starts, otherwise the write could finish before the test closes the
        // sheet.
        secrets->holdWrites = c.closeFirst;
        QCoro::Task<> loading = model->loadCurrentLink();
        if (c.closeFirst) {
            // The sheet closes while the address is written.
            ASSERT_TRUE(spinUntil([&] { return secrets->inWrite.load(); }));
            model->setClosed(true);
            secrets->releaseWrite.release();
        }
        finish(loading);
        ASSERT_TRUE(newID()) << c.what;
        EXPECT_EQ(secrets->url(*newID()), std::nullopt) << c.what;
        // After a failed write there need be nothing to take back, so the clean-up calls are
        // checked only for cases where the item was really written.
        if (!c.writeFails) {
            EXPECT_EQ(feeds.removed, QList<Uuid>{*newID()}) << c.what;
            EXPECT_EQ(secrets->removals(), QList<Uuid>{*newID()}) << c.what;
        }
        EXPECT_EQ(model->reStoreFailure(), c.failure) << c.what;
        EXPECT_EQ(model->linkID(), saved.id) << c.what;
        EXPECT_EQ(model->existingLink(), saved) << c.what;
        EXPECT_EQ(secrets->url(saved.id), address) << c.what;
        EXPECT_FALSE(registered(*newID())) << c.what;
        EXPECT_FALSE(model->isBusy()) << c.what;
        // The callback runs only in the settings case. That the adoption failure gives 0 shows
        // that feed data is moved before the settings are asked.
        EXPECT_EQ(applied, c.settingsFail ? 1 : 0) << c.what;
    }
}

// Without a callback the new id could never reach the settings, so the model must not write at
// all, even though the quiet read was refused.
TEST_F(ReStoreTests, NothingIsStoredAgainWithoutTheWindowsCallback)
{
    const auto model = needingAccess();
    QCoro::Task<> loading = model->loadCurrentLink();
    finish(loading);
    EXPECT_EQ(secrets->writes, 0);
    EXPECT_EQ(model->linkID(), saved.id);
}

} // namespace
} // namespace vantory
