/*
 * Checks how recorded meeting sightings and service starts turn into a ranking of services for
 * creating a meeting, and how that record is pruned, capped, saved and published. Plain record
 * tests come first and pass every instant in, so no result depends on the wall clock. The fixture
 * tests then work on a JSON file in a temporary directory, and reopen it to see what really
 * reached the disk. The model test ties both halves together: a change in the record should lead
 * to one signal and one write. The last test runs a long series of refreshes through recording,
 * ranking, saving and loading.
 */
#include "LauncherCore/Launching/MeetingPlatformUsage.h"
#include "LauncherCore/Launching/MeetingPlatformUsageModel.h"
#include "LauncherCore/Launching/MeetingPlatformUsageStore.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <ostream>

namespace vantory {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of the enum and not in the unnamed one below. With it a failed ranking prints the raw texts of
// the services.
void PrintTo(CreateMeetingService service, std::ostream* os)
{
    *os << rawValue(service).toStdString();
}

namespace {

using S = CreateMeetingService;
using Sighting = MeetingPlatformUsage::Sighting;

// Whole seconds matter here: saved dates carry no fraction, so a reloaded record can equal the one
// that was saved.
const Instant now = Instant::fromSecsSinceEpoch(1'741'080'600); // 2025-03-04T09:30:00Z
// 90 days of 86'400 seconds. The retention test derives its boundary from this number, so it must
// stay equal to the period the record applies.
constexpr qint64 retention = 7'776'000;

// The id is what a sighting is filed under, so two meetings built with the same id stand for one
// meeting seen twice.
Meeting on(const char* id, MeetingPlatform platform, Instant start = now)
{
    return Meeting(
        {.id = QString::fromUtf8(id), .title = QStringLiteral("Sync"), .startDate = start, .platform = platform});
}

// Builds a record from one refresh followed by a number of starts for each service. The keys of
// startCounts must be raw texts of services, because the optional from fromRawValue is
// dereferenced unchecked. Repeated starts share the same instant and still count one by one:
// {"custom", 5} gives custom a score of 5.
MeetingPlatformUsage usage(QList<Meeting> seen, QMap<QString, int> startCounts)
{
    MeetingPlatformUsage record;
    record.record(seen, now);
    for (auto it = startCounts.cbegin(); it != startCounts.cend(); ++it) {
        for (int i = 0; i < it.value(); ++i)
            record.recordStarted(*fromRawValue<S>(it.key()), now);
    }
    return record;
}

TEST(MeetingPlatformUsageRanking, OrdersServicesByScore)
{
    using P = MeetingPlatform;
    // A score adds sightings and starts, one point each. Services without a point are left out,
    // unless none of the three built-in ones would remain, as in the empty record, which lists
    // Meet, Teams and Zoom. Custom depends on the flag instead: configured, it is listed even at
    // 0; not configured, it is dropped even with 5 starts.
    const struct {
        const char* name;
        MeetingPlatformUsage record;
        bool customConfigured;
        QList<S> expected;
    } cases[] = {
        {"empty", {}, false, {S::meet, S::teams, S::zoom}},
        {"empty, custom configured", {}, true, {S::meet, S::teams, S::zoom, S::custom}},
        {"two Zoom sightings, one Teams start",
         usage({on("a", P::zoom), on("b", P::zoom)}, {{"teams", 1}}),
         false,
         {S::zoom, S::teams}},
        {"Hangouts counts for Meet",
         usage({on("a", P::hangouts), on("b", P::meet), on("c", P::zoom)}, {}),
         false,
         {S::meet, S::zoom}},
        {"custom starts lead",
         usage({on("a", P::meet), on("b", P::meet)}, {{"custom", 5}}),
         true,
         {S::custom, S::meet}},
        {"custom not configured", usage({on("a", P::meet), on("b", P::meet)}, {{"custom", 5}}), false, {S::meet}},
        {"configured custom without starts stays last", usage({on("a", P::teams)}, {}), true, {S::teams, S::custom}},
        {"ties keep the default order",
         usage({on("a", P::zoom), on("b", P::teams)}, {{"meet", 1}, {"custom", 1}}),
         true,
         {S::meet, S::teams, S::zoom, S::custom}},
        {"other platforms count for nothing",
         usage({on("a", P::webex), on("b", P::jitsi)}, {}),
         false,
         {S::meet, S::teams, S::zoom}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.record.rankedServices(c.customConfigured), c.expected) << c.name;

    // Meet gets 1 for its own sighting, 1 for the Hangouts one and 3 for its starts, which makes
    // 5. Custom has no sightings here, so its 2 starts are its whole score.
    const MeetingPlatformUsage mixed = usage({on("a", P::meet), on("b", P::hangouts)}, {{"meet", 3}, {"custom", 2}});
    EXPECT_EQ(mixed.score(S::meet), 5);
    EXPECT_EQ(mixed.score(S::custom), 2);
    EXPECT_EQ(mixed.score(S::zoom), 0);
}

TEST(MeetingPlatformUsageRecording, ReportsChangesOnlyWhenSightingsOrStartsDiffer)
{
    MeetingPlatformUsage record;
    const QList<Meeting> refresh{on("a", MeetingPlatform::zoom), on("b", MeetingPlatform::teams)};
    EXPECT_TRUE(record.record(refresh, now));
    // The result says whether the record changed, not whether meetings were passed in; the model
    // test below relies on the same distinction for its signal and its write.
    EXPECT_FALSE(record.record(refresh, now));
    // A meeting that disappears keeps its sighting.
    EXPECT_FALSE(record.record({}, now));
    EXPECT_EQ(record.sightings.size(), 2);
    // A moved meeting replaces its sighting; one on no known platform loses it.
    EXPECT_TRUE(record.record({on("a", MeetingPlatform::zoom, now.addSecs(3600))}, now));
    EXPECT_EQ(record.sightings.value(QStringLiteral("a")), (Sighting{QStringLiteral("zoom"), now.addSecs(3600)}));
    EXPECT_TRUE(record.record({on("b", MeetingPlatform::unknown)}, now));
    EXPECT_FALSE(record.sightings.contains(QStringLiteral("b")));
    // An unknown platform can only take away a sighting that exists. Here there is none, so
    // nothing changes.
    EXPECT_FALSE(record.record({on("never-seen", MeetingPlatform::unknown)}, now));
}

TEST(MeetingPlatformUsageRecording, ForgetsWhatIsOlderThanTheRetention)
{
    // The boundary is inclusive: an instant exactly 90 days old stays, one a second older goes.
    const Instant cutOff = now.addSecs(-retention);
    MeetingPlatformUsage record;
    // The only Zoom start is too old, so the service's key has to disappear as well; an empty list
    // left behind would fail the comparison of starts below.
    record.starts.insert(QStringLiteral("zoom"), {cutOff.addSecs(-1)});
    record.starts.insert(QStringLiteral("meet"), {cutOff.addSecs(-1), cutOff, now});
    // Sightings age out by the meeting's start, with the same boundary.
    EXPECT_TRUE(record.record(
        {on("kept", MeetingPlatform::meet, cutOff), on("old", MeetingPlatform::meet, cutOff.addSecs(-1))}, now));
    EXPECT_EQ(record.sightings.keys(), QStringList{QStringLiteral("kept")});
    EXPECT_EQ(record.starts, (QMap<QString, QList<Instant>>{{QStringLiteral("meet"), {cutOff, now}}}));

    // A start forgets relative to its own date, not to the wall clock.
    MeetingPlatformUsage started;
    // The first start is 100 days old and the second 50. Seen from the second, the limit lies 140
    // days back, so both stay. The Zoom start at now moves the limit to 90 days back and removes
    // the 100-day-old Teams start, which shows that a start prunes the other services too.
    started.starts.insert(QStringLiteral("teams"), {now.addSecs(-100 * 86'400)});
    started.recordStarted(S::teams, now.addSecs(-50 * 86'400));
    EXPECT_EQ(started.starts.value(QStringLiteral("teams")).size(), 2);
    started.recordStarted(S::zoom, now);
    EXPECT_EQ(started.starts, (QMap<QString, QList<Instant>>{{QStringLiteral("teams"), {now.addSecs(-50 * 86'400)}},
                                                             {QStringLiteral("zoom"), {now}}}));
}

TEST(MeetingPlatformUsageRecording, KeepsTheSightingsWithTheLatestStartsUpToTheCap)
{
    // Taken from the class, so the test follows a changed cap. The meetings lie a minute apart, so
    // they stay within the retention for a cap of up to 129'600, and the cap alone decides what is
    // dropped.
    constexpr qsizetype cap = MeetingPlatformUsage::maximumSightings;
    // One sighting a minute up to now, the oldest first, and "tie-a" and "tie-b" together half a
    // minute after the second oldest: the cut falls between them.
    QList<Meeting> seen;
    // The bound is inclusive and gives cap + 1 meetings, m0 to m<cap>, the last one starting at
    // now. With the two ties that makes cap + 3, so three have to go.
    for (qsizetype i = 0; i <= cap; ++i) {
        const QByteArray id = "m" + QByteArray::number(i);
        seen.append(on(id.constData(), MeetingPlatform::zoom, now.addSecs(-60 * (cap - i))));
    }
    // m1 starts cap - 1 minutes before now and m2 a minute later; the tie lies halfway between
    // them. Dropping m0 and m1 leaves one more to drop, and it must be one of the two ties.
    const Instant tie = now.addSecs(-60 * (cap - 1) + 30);
    seen.append(on("tie-b", MeetingPlatform::zoom, tie));
    seen.append(on("tie-a", MeetingPlatform::zoom, tie));

    MeetingPlatformUsage record;
    EXPECT_TRUE(record.record(seen, now));
    EXPECT_EQ(record.sightings.size(), cap);
    // m2 to m<cap> are cap - 1 sightings, which leaves room for one tie. The choice between equal
    // starts has to be the same each time, or the repeated refresh below could report a change.
    for (const char* dropped : {"m0", "m1", "tie-a"})
        EXPECT_FALSE(record.sightings.contains(QString::fromUtf8(dropped))) << dropped;
    for (const QString& kept : {QStringLiteral("tie-b"), QStringLiteral("m2"), QStringLiteral("m%1").arg(cap)})
        EXPECT_TRUE(record.sightings.contains(kept)) << kept.toStdString();
    // The same refresh again is no change, though it brings back what the cap dropped.
    EXPECT_FALSE(record.record(seen, now));

    // A later meeting pushes out the oldest one kept.
    EXPECT_TRUE(record.record({on("later", MeetingPlatform::meet, now.addSecs(60))}, now));
    EXPECT_EQ(record.sightings.size(), cap);
    // After the first cut "tie-b" is the oldest sighting left, half a minute before m2, so it
    // makes room for the new one.
    EXPECT_FALSE(record.sightings.contains(QStringLiteral("tie-b")));
    EXPECT_TRUE(record.sightings.contains(QStringLiteral("later")));
}

// Gives each test its own directory, as GoogleTest builds a new fixture object per test, and
// QTemporaryDir removes it at the end. Both helpers open the file through a new KeyValueStore, so
// they go through the disk and not through the state of a store the test already holds.
class MeetingPlatformUsageStoreTest : public ::testing::Test {
protected:
    QString filePath() const { return dir_.path() + QStringLiteral("/defaults.json"); }
    // Writes a value directly under the record's key, past MeetingPlatformUsageStore, to set up
    // content that its save would not produce. A failed ASSERT_EQ leaves only this helper, not the
    // test that calls it.
    void store(const KeyValueStore::Value& value)
    {
        KeyValueStore defaults(filePath());
        ASSERT_EQ(defaults.set(QStringLiteral("vantory.meetingPlatformUsage"), value), std::nullopt);
    }
    MeetingPlatformUsage load() const { return MeetingPlatformUsageStore::load(KeyValueStore(filePath())); }

    QTemporaryDir dir_;
};

TEST_F(MeetingPlatformUsageStoreTest, RecordSurvivesAReloadAsJson)
{
    MeetingPlatformUsage record;
    // Hangouts counts for Meet in the ranking, but the sighting keeps its own platform; the JSON
    // below has "hangouts" and not "meet".
    record.record({on("E1-600", MeetingPlatform::hangouts, now.addSecs(-86'400))}, now);
    record.recordStarted(S::meet, now);
    record.recordStarted(S::meet, now.addSecs(60));
    KeyValueStore defaults(filePath());
    ASSERT_EQ(MeetingPlatformUsageStore::save(record, defaults), std::nullopt);

    EXPECT_EQ(load(), record);
    // std::get throws if the value comes back as another type, so this line also checks that the
    // record is stored as bytes and not as text.
    const auto data =
        std::get<QByteArray>(*KeyValueStore(filePath()).value(QStringLiteral("vantory.meetingPlatformUsage")));
    // No line break means the compact form of the JSON, which keeps the file small when there are
    // many sightings.
    EXPECT_FALSE(data.contains('\n'));
    EXPECT_EQ(QJsonDocument::fromJson(data).object(),
              (QJsonObject{
                  {QStringLiteral("sightings"),
                   QJsonObject{{QStringLiteral("E1-600"),
                                QJsonObject{{QStringLiteral("platformID"), QStringLiteral("hangouts")},
                                            {QStringLiteral("startDate"), QStringLiteral("2025-03-03T09:30:00Z")}}}}},
                  {QStringLiteral("starts"),
                   QJsonObject{{QStringLiteral("meet"), QJsonArray{QStringLiteral("2025-03-04T09:30:00Z"),
                                                                   QStringLiteral("2025-03-04T09:31:00Z")}}}}}));
}

TEST_F(MeetingPlatformUsageStoreTest, ReadsGapsAsEmptyAndFaultsAsTheEmptyRecord)
{
    const MeetingPlatformUsage::Sighting zoom{QStringLiteral("zoom"), now};
    // Unknown members are skipped at both levels, and the absent "starts" reads as empty. A null
    // "sightings", further down, is treated the same way.
    store(QByteArray(
        R"({"sightings": {"m1": {"platformID": "zoom", "startDate": "2025-03-04T09:30:00Z", "extra": 1}}, "more": true})"));
    EXPECT_EQ(load().sightings, (QMap<QString, Sighting>{{QStringLiteral("m1"), zoom}}));
    EXPECT_TRUE(load().starts.isEmpty());
    store(QByteArray(R"({"sightings": null, "starts": {"zoom": ["2025-03-04T09:30:00Z"]}})"));
    EXPECT_EQ(load().starts, (QMap<QString, QList<Instant>>{{QStringLiteral("zoom"), {now}}}));

    // Each value has one fault: no JSON, a wrong outer type, a member of the wrong type, a
    // fraction of a second in a date, a missing sighting member, or text in place of bytes. One
    // fault discards the whole record, not just the entry it is in.
    const KeyValueStore::Value unreadable[] = {
        QByteArray("not json"),
        QByteArray(R"([])"),
        QByteArray(R"({"starts": {"zoom": "2025-03-04T09:30:00Z"}})"),
        QByteArray(R"({"starts": []})"),
        QByteArray(R"({"starts": {"zoom": ["2025-03-04T09:30:00.5Z"]}})"),
        QByteArray(R"({"sightings": {"m1": {"startDate": "2025-03-04T09:30:00Z"}}})"),
        QByteArray(R"({"sightings": {"m1": {"platformID": "zoom"}}})"),
        QByteArray(R"({"sightings": {"m1": {"platformID": 3, "startDate": "2025-03-04T09:30:00Z"}}})"),
        QStringLiteral(R"({"starts": {}})"),
    };
    for (const KeyValueStore::Value& value : unreadable) {
        store(value);
        EXPECT_EQ(load(), MeetingPlatformUsage{});
        // Loading must not repair or clear what it cannot read; the stored value is still there,
        // with its type unchanged.
        EXPECT_EQ(KeyValueStore(filePath()).value(QStringLiteral("vantory.meetingPlatformUsage")), value);
    }
}

TEST_F(MeetingPlatformUsageStoreTest, ModelPublishesAndSavesOnlyWhatChanged)
{
    using P = MeetingPlatform;
    KeyValueStore defaults(filePath());
    MeetingPlatformUsageModel model(defaults);
    int published = 0;
    // The slot runs directly within the call that emits, so the counter can be read right after
    // each call on the model.
    QObject::connect(&model, &MeetingPlatformUsageModel::usageChanged, [&] { ++published; });

    model.record({on("a", P::zoom)}, now);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(load().sightings.size(), 1);
    // The same sightings again: nothing is published or written.
    store(QByteArray("{}"));
    model.record({on("a", P::zoom)}, now);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(load(), MeetingPlatformUsage{});

    model.recordStarted(S::teams, now);
    EXPECT_EQ(published, 2);
    EXPECT_EQ(load().starts.value(QStringLiteral("teams")), QList<Instant>{now});
    // Teams has one start and Zoom one sighting, so the tie falls to the default order. The
    // argument is the text of the custom link: custom is listed only if that text is a usable
    // link, and blanks around it do no harm.
    EXPECT_EQ(model.rankedServices(u""), (QList<S>{S::teams, S::zoom}));
    EXPECT_EQ(model.rankedServices(u" https://rooms.example/new "), (QList<S>{S::teams, S::zoom, S::custom}));
    EXPECT_EQ(model.rankedServices(u"not a link"), (QList<S>{S::teams, S::zoom}));

    // A later launch reads what was saved.
    EXPECT_EQ(MeetingPlatformUsageModel(defaults).usage(), model.usage());
}

TEST_F(MeetingPlatformUsageStoreTest, FeedThatRenamesItsEventsOnEveryDownloadStaysUnderTheCap)
{
    // Every quarter of an hour the feed comes back with the same 30 meetings under new UIDs, from
    // yesterday to a week ahead: half on Zoom, a third on Teams, the rest on Meet, in turn.
    MeetingPlatformUsage record;
    using P = MeetingPlatform;
    // Six turns over 30 meetings give 15 Zoom, 10 Teams and 5 Meet in each download.
    const P turns[] = {P::zoom, P::teams, P::zoom, P::meet, P::zoom, P::teams};
    // 200 downloads 15 minutes apart cover 50 hours and bring 6'000 different ids, since the
    // download number is part of each id.
    for (int download = 0; download < 200; ++download) {
        const Instant at = now.addSecs(qint64(download) * 900);
        QList<Meeting> refresh;
        for (int index = 0; index < 30; ++index) {
            // Starts lie 6 hours apart, from 24 hours before the download to 150 hours after it.
            const Instant start = at.addSecs(-86'400 + qint64(index) * 6 * 3600);
            const QString id = QStringLiteral("CE8A61D1-04D4-4B4C-9A4C-5E9A4B3C2D1E:%1-%2@calendar.example.com-%3")
                                   .arg(download)
                                   .arg(index)
                                   .arg(start.secondsSince2001());
            refresh.append(
                Meeting({.id = id, .title = QStringLiteral("Sync"), .startDate = start, .platform = turns[index % 6]}));
        }
        // Each refresh is a change even once the cap is reached: its last meeting starts 15
        // minutes later than any seen before, so it is among the latest starts and gets in.
        EXPECT_TRUE(record.record(refresh, at));
    }

    EXPECT_LE(record.sightings.size(), MeetingPlatformUsage::maximumSightings);
    // Ties would keep Meet first: this order is the scores'.
    EXPECT_EQ(record.rankedServices(false), (QList<S>{S::zoom, S::teams, S::meet}));
    KeyValueStore defaults(filePath());
    ASSERT_EQ(MeetingPlatformUsageStore::save(record, defaults), std::nullopt);
    EXPECT_LT(QFileInfo(filePath()).size(), 500'000);
    EXPECT_EQ(load(), record);
}

} // namespace
} // namespace vantory
