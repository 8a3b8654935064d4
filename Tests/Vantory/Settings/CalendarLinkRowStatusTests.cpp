/*
 * Checks the status line of a calendar link and the reading of the host names it mentions. The
 * line is a function of the status, the host, the current time and the time zone, so a fixed time
 * makes each wording exact. Host names come from the secret store through an asynchronous task;
 * its result is then merged with what was known before. A read that was put off keeps the old
 * knowledge, while one that ran replaces it.
 */
#include "Vantory/Settings/CalendarLinkRowStatus.h"

#include "LauncherCore/CalendarLinks/Feeds/InMemoryCalendarLinkSecretStore.h"

#include "CalendarLinkViewFakes.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QMutex>

#include <atomic>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace CalendarLinkRowStatus;

const QTimeZone berlin("Europe/Berlin");
// Uses the time zone above, which works because objects in one source file are initialised in the
// order they are declared.
const Instant now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 30), berlin));

// Gives a status with a success that long before the fixed time; a negative number puts it after
// that time.
CalendarLinkStatus succeeded(qint64 msecsBefore)
{
    CalendarLinkStatus status;
    status.lastSuccess = now.addMSecs(-msecsBefore);
    return status;
}

// The expected lines are in US English, so the default locale is set for each test and put back
// afterwards.
class EnglishLocale : public ::testing::Test {
protected:
    // A default-built QLocale copies the current default, and this one is built before SetUp
    // changes it.
    QLocale saved;
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(saved); }
};

using CalendarLinkRowStatusText = EnglishLocale;

TEST_F(CalendarLinkRowStatusText, ErrorFirstThenTheLastSuccessThenNothing)
{
    CalendarLinkStatus both = succeeded(10'000);
    both.lastError = CalendarLinkFetchError(CalendarLinkFetchError::Kind::unreachable);
    CalendarLinkStatus timedOut;
    timedOut.lastError = CalendarLinkFetchError(CalendarLinkFetchError::Kind::timedOut);
    // Ages are rounded down: 59.9 s is still "just now", and 2 hours 59 minutes is "2 hr.". The
    // larger products need the LL suffix, since 70 days are 6,048,000,000 ms, more than a 32-bit
    // int holds.
    const struct {
        const char* what;
        std::optional<CalendarLinkStatus> status;
        std::optional<QString> host;
        Line expected;
    } cases[] = {
        {"an error hides a success", both, u"example.com"_s, {u"Couldn't reach example.com"_s, true}},
        {"no host read yet", both, std::nullopt, {u"Couldn't reach the server"_s, true}},
        {"time-out", timedOut, u"example.com"_s, {u"example.com took too long to answer"_s, true}},
        {"59.9 s", succeeded(59'900), std::nullopt, {u"Updated just now"_s, false}},
        {"60 s", succeeded(60'000), std::nullopt, {u"Updated 1 min. ago"_s, false}},
        {"a success after now", succeeded(-3'600'000), std::nullopt, {u"Updated just now"_s, false}},
        {"hours", succeeded(2 * 3'600'000 + 59 * 60'000), std::nullopt, {u"Updated 2 hr. ago"_s, false}},
        {"days", succeeded(3 * 86'400'000), std::nullopt, {u"Updated 3 days ago"_s, false}},
        {"weeks", succeeded(15 * 86'400'000LL), std::nullopt, {u"Updated 2 wk. ago"_s, false}},
        {"months", succeeded(70 * 86'400'000LL), std::nullopt, {u"Updated 2 mo. ago"_s, false}},
        {"years", succeeded(800 * 86'400'000LL), std::nullopt, {u"Updated 2 yr. ago"_s, false}},
        {"an empty status", CalendarLinkStatus{}, u"example.com"_s, {u"Not updated yet"_s, false}},
        {"no status", std::nullopt, std::nullopt, {u"Not updated yet"_s, false}},
    };
    for (const auto& c : cases) {
        const Line line = statusText(c.status, c.host, now, berlin);
        EXPECT_EQ(line.message, c.expected.message) << c.what;
        EXPECT_EQ(line.isError, c.expected.isError) << c.what;
    }
}

// Answers reads from a table and records whether any asked to prompt.
class RecordingSecrets final : public CalendarLinkSecretStoring {
public:
    QHash<Uuid, CalendarLinkSecretRead> reads;
    // Atomic so that reads made on another thread are counted correctly.
    std::atomic<int> prompting = 0;
    std::atomic<int> count = 0;

    std::optional<Url> url(const Uuid&) override { return std::nullopt; }
    CalendarLinkSecretRead read(const Uuid& id, bool allowingPrompt) override
    {
        ++count;
        if (allowingPrompt)
            ++prompting;
        // An ID missing from the table counts as having no link stored, which is how id(6) is
        // answered below.
        return reads.value(id, CalendarLinkSecretRead::absent());
    }
    std::optional<CalendarLinkSecretError> setURL(const Url&, const Uuid&) override { return std::nullopt; }
    std::optional<CalendarLinkSecretError> removeURL(const Uuid&) override { return std::nullopt; }
    CalendarLinkSecretIDs allIDs() override { return {}; }
};

// Puts n into the last twelve digits of a fixed pattern, so id(3) ends in 000000000003 and equal
// numbers give equal IDs.
Uuid id(int n)
{
    return *Uuid::parse(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

TEST(CalendarLinkRowHosts, ReadsWithoutPromptAndKeepsWhatADeferredReadCouldNotSee)
{
    auto secrets = std::make_shared<RecordingSecrets>();
    secrets->reads = {
        {id(1), CalendarLinkSecretRead::found(*Url::parse(u"https://Calendar.Google.com/calendar/ical/x/basic.ics"_s))},
        {id(2), CalendarLinkSecretRead::found(*Url::parse(u"https://example.com/a.ics"_s))},
        {id(3), CalendarLinkSecretRead::deferred()},
        {id(4), CalendarLinkSecretRead::unavailable()},
        {id(5), CalendarLinkSecretRead::needsAccess()},
    };
    QCoro::Task<HostLoad> reading = readHosts({id(1), id(2), id(3), id(4), id(5), id(6)}, secrets);
    // Runs the event loop until the task is done, so that waitFor below merely takes the result.
    ASSERT_TRUE(test::spinUntil([&] { return reading.isReady(); }));
    const HostLoad load = QCoro::waitFor(reading);
    EXPECT_EQ(secrets->count, 6);
    EXPECT_EQ(secrets->prompting, 0);
    // The host keeps the capitals it was written with, yet it is still recognised as Google's in
    // the next check.
    EXPECT_EQ(load.hosts, (QHash<Uuid, QString>{{id(1), u"Calendar.Google.com"_s}, {id(2), u"example.com"_s}}));
    EXPECT_EQ(load.google, QSet<Uuid>{id(1)});
    // An unavailable store counts like a deferred read, as neither says anything about the link.
    // ID 5, which needs access, is not among them.
    EXPECT_EQ(load.deferred, (QSet<Uuid>{id(3), id(4)}));

    // Known before: 3 and 5 had hosts, 3 and 5 were Google, 7 is gone from the settings.
    const KnownHosts before{{{id(3), u"old.example"_s}, {id(5), u"gone.example"_s}, {id(7), u"x"_s}},
                            {id(3), id(5), id(7)}};
    // IDs 1 and 2 come from the load and 3 keeps its old host because its read was deferred. ID 4
    // was deferred too but had nothing to keep. ID 5 loses its host and its Google mark, and 7 was
    // not part of this load.
    const KnownHosts merged = merge(load, before);
    EXPECT_EQ(merged.hosts,
              (QHash<Uuid, QString>{
                  {id(1), u"Calendar.Google.com"_s}, {id(2), u"example.com"_s}, {id(3), u"old.example"_s}}));
    EXPECT_EQ(merged.google, (QSet<Uuid>{id(1), id(3)}));
}

} // namespace
} // namespace vantory
