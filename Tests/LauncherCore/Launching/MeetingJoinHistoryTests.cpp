/*
 * Checks the count of past joins per meeting title, from the in-memory history up to the model
 * that saves it. A title is folded to a key, joins are kept as lists of instants under that key,
 * and pruning drops those that have left the retention period. The model loads and prunes at
 * launch and saves when a join is recorded, all under one key of the user defaults. The model
 * tests therefore write the file first, launch afterwards, and read it back through a separate
 * store.
 */
#include "LauncherCore/Launching/MeetingJoinHistory.h"
#include "LauncherCore/Launching/MeetingJoinHistoryModel.h"
#include "LauncherCore/Launching/MeetingJoinHistoryStore.h"
#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace vantory {
namespace {

const QString storeKey = QStringLiteral("vantory.meetingJoinHistory");
const Instant now = Instant::fromSecsSinceEpoch(1'741'080'600); // 2025-03-04T09:30:00Z
// In seconds: 90 days of 86,400 seconds.
constexpr qint64 retention = 7'776'000;

Meeting titled(const QString& title)
{
    // The id is the same for all meetings made here, so only the title can tell their histories
    // apart.
    return Meeting({.id = QStringLiteral("E1-600"), .title = title});
}

TEST(MeetingJoinHistoryKey, FoldsCaseDiacriticsAndSurroundingSpace)
{
    // UTF-16 literals let the cases spell out single code points, such as a combining accent or
    // the line separator U+2028, which counts as surrounding space.
    const auto key = [](const char16_t* title) { return MeetingJoinHistory::key(titled(QString::fromUtf16(title))); };
    EXPECT_EQ(key(u"Café Sync"), u"cafe sync");
    EXPECT_EQ(key(u" \t cafe SYNC\n"), key(u"Café Sync"));
    EXPECT_EQ(key(u"Cafe\u0301 Sync"), key(u"Café Sync")); // decomposed accent
    EXPECT_EQ(key(u"ÅNGSTRÖM Ünïcode"), u"angstrom unicode");
    EXPECT_EQ(key(u"Team  sync"), u"team  sync"); // inner spaces stay
    EXPECT_EQ(key(u" \n\t\u2028 "), std::nullopt);
    // An empty title is "Untitled", so all untitled meetings share one key.
    EXPECT_EQ(key(u""), u"untitled");
}

TEST(MeetingJoinHistoryCounting, CountsOnlyJoinsStrictlyInsideTheRetention)
{
    MeetingJoinHistory history;
    // One join on the cut-off, one a second inside it, one recent and one an hour ahead. Three of
    // the four should count.
    history.joins.insert(QStringLiteral("standup"),
                         {now.addSecs(-retention), now.addSecs(-retention + 1), now.addSecs(-60), now.addSecs(3600)});
    const Meeting standup = titled(QStringLiteral("STANDUP "));
    // The join exactly at the cut-off does not count; one a second later does, and so do future ones.
    EXPECT_EQ(history.count(standup, now), 3);
    EXPECT_EQ(history.count(titled(QStringLiteral("Other")), now), 0);
    // A blank title has no key, so it counts as zero instead of matching some shared entry.
    EXPECT_EQ(history.count(titled(QStringLiteral("   ")), now), 0);
    EXPECT_EQ(history.joins.value(QStringLiteral("standup")).size(), 4); // counting removes nothing

    // Its only join is five seconds past the cut-off. Pruning must remove the key as well and not
    // leave an empty list behind, which the map comparison below would show.
    history.joins.insert(QStringLiteral("old"), {now.addSecs(-retention - 5)});
    history.prune(now);
    EXPECT_EQ(history.joins,
              (QMap<QString, QList<Instant>>{
                  {QStringLiteral("standup"), {now.addSecs(-retention + 1), now.addSecs(-60), now.addSecs(3600)}}}));
}

TEST(MeetingJoinHistoryRecording, PrunesAtTheJoinDateBeforeAppending)
{
    MeetingJoinHistory history;
    // Recording 50 days back puts the cut-off 140 days before `now`, between this join and the
    // 200-day-old one. Recording at `now` moves it to 90 days, and this join goes too.
    const Instant hundredDaysAgo = now.addSecs(-100 * 86'400);
    history.joins.insert(QStringLiteral("review"), {hundredDaysAgo});
    history.joins.insert(QStringLiteral("ancient"), {now.addSecs(-200 * 86'400)});

    // A join dated 50 days ago prunes relative to that date: the 100-day-old join survives.
    history.record(titled(QStringLiteral("Review")), now.addSecs(-50 * 86'400));
    EXPECT_EQ(history.joins,
              (QMap<QString, QList<Instant>>{{QStringLiteral("review"), {hundredDaysAgo, now.addSecs(-50 * 86'400)}}}));

    // A blank title records nothing, but the pruning at its date still happens.
    history.record(titled(QStringLiteral(" \n ")), now);
    EXPECT_EQ(history.joins, (QMap<QString, QList<Instant>>{{QStringLiteral("review"), {now.addSecs(-50 * 86'400)}}}));
}

// One folder of user defaults; each `launch` reads it afresh, as a new process would.
class MeetingJoinHistoryModelTest : public ::testing::Test {
protected:
    QString filePath() const { return dir_.path() + QStringLiteral("/defaults.json"); }

    MeetingJoinHistoryModel& launch(Instant at)
    {
        // The model was built on the store in `defaults_`, so it has to go before that store is
        // replaced.
        model_.reset();
        defaults_ = std::make_unique<KeyValueStore>(filePath());
        model_ = std::make_unique<MeetingJoinHistoryModel>(*defaults_, at);
        return *model_;
    }

    // Writes through a store of its own, which is gone on return. Call it before `launch`, so that
    // the new model reads the value from the file.
    void store(const KeyValueStore::Value& value)
    {
        KeyValueStore defaults(filePath());
        ASSERT_EQ(defaults.set(storeKey, value), std::nullopt);
    }

    // Reads the file afresh, so it shows what was really saved and not what the running model's
    // store holds in memory.
    std::optional<KeyValueStore::Value> stored() const { return KeyValueStore(filePath()).value(storeKey); }

    // Members are destroyed in reverse order: first the model, then its store, and the folder
    // last. Keep them declared this way round.
    QTemporaryDir dir_;
    std::unique_ptr<KeyValueStore> defaults_;
    std::unique_ptr<MeetingJoinHistoryModel> model_;
};

TEST_F(MeetingJoinHistoryModelTest, JoinsSurviveARelaunchInCompactJsonWithWholeSeconds)
{
    MeetingJoinHistoryModel& model = launch(now);
    // At 700 ms rounding would give 09:30:01, so the expected 09:30:00 shows that the fraction is
    // cut off.
    model.recordJoin(titled(QStringLiteral("Café Sync")), now.addMSecs(700));
    model.recordJoin(titled(QStringLiteral("cafe sync")), now.addSecs(60));
    model.recordJoin(titled(QStringLiteral("Planning")), now.addSecs(120));

    const auto data = std::get<QByteArray>(*stored());
    EXPECT_FALSE(data.contains('\n'));
    EXPECT_EQ(
        QJsonDocument::fromJson(data).object(),
        (QJsonObject{{QStringLiteral("joins"),
                      QJsonObject{{QStringLiteral("cafe sync"), QJsonArray{QStringLiteral("2025-03-04T09:30:00Z"),
                                                                           QStringLiteral("2025-03-04T09:31:00Z")}},
                                  {QStringLiteral("planning"), QJsonArray{QStringLiteral("2025-03-04T09:32:00Z")}}}}}));

    // In memory the fraction counts; after the relaunch only the whole second is left.
    const Meeting sync = titled(QStringLiteral("Cafe Sync"));
    // Puts the cut-off at `now` plus 500 ms. The first join lies at 700 ms in memory and counts,
    // but at 0 ms after the relaunch and does not; the one at 60 seconds counts both times.
    const Instant halfSecondLater = now.addSecs(retention).addMSecs(500);
    EXPECT_EQ(model.joinCount(sync, halfSecondLater), 2);
    MeetingJoinHistoryModel& relaunched = launch(now.addSecs(3600));
    EXPECT_EQ(relaunched.history().joins.value(QStringLiteral("cafe sync")), (QList<Instant>{now, now.addSecs(60)}));
    EXPECT_EQ(relaunched.joinCount(sync, halfSecondLater), 1);
}

TEST_F(MeetingJoinHistoryModelTest, LaunchWritesBackOnlyWhenPruningChangedSomething)
{
    // Stored with spaces, so a rewrite would show.
    const QByteArray keptAsIs = R"({ "joins": { "standup": [ "2025-03-01T08:00:00Z" ] } })";
    store(keptAsIs);
    EXPECT_EQ(launch(now).history().joins.size(), 1);
    EXPECT_EQ(stored(), KeyValueStore::Value(keptAsIs));

    // The 2024 join is far older than 90 days, so this time launching prunes and has to save. The
    // newer join must come through the rewrite.
    store(QByteArray(R"({"joins": {"standup": ["2025-03-01T08:00:00Z"], "old": ["2024-01-01T08:00:00Z"]}})"));
    launch(now);
    EXPECT_EQ(
        QJsonDocument::fromJson(std::get<QByteArray>(*stored())).object(),
        (QJsonObject{{QStringLiteral("joins"),
                      QJsonObject{{QStringLiteral("standup"), QJsonArray{QStringLiteral("2025-03-01T08:00:00Z")}}}}}));
}

TEST_F(MeetingJoinHistoryModelTest, UnreadableStoredValuesReadAsEmptyUntilTheNextJoin)
{
    // Only the exact form with whole seconds and "Z" is accepted. The offset and the number both
    // name the same instant as 2025-03-01T08:00:00Z and are refused all the same.
    const KeyValueStore::Value unreadable[] = {
        QByteArray(R"({"history": {"standup": ["2025-03-01T08:00:00Z"]}})"), // no "joins"
        QByteArray(R"({"joins": null})"),
        QByteArray(R"({"joins": {"standup": ["2025-03-01T08:00:00.250Z"]}})"), // fraction
        QByteArray(R"({"joins": {"standup": ["2025-03-01T09:00:00+01:00"]}})"), // offset
        QByteArray(R"({"joins": {"standup": ["yesterday"]}})"),
        QByteArray(R"({"joins": {"standup": "2025-03-01T08:00:00Z"}})"),
        QByteArray(R"({"joins": {"standup": [1740816000]}})"),
        QByteArray("not json"),
        QStringLiteral(R"({"joins": {}})"), // text, not data
    };
    for (const KeyValueStore::Value& value : unreadable) {
        store(value);
        MeetingJoinHistoryModel& model = launch(now);
        EXPECT_TRUE(model.history().joins.isEmpty());
        // The empty history must not be saved over a value that could not be read; only a recorded
        // join replaces it.
        EXPECT_EQ(stored(), value); // left alone at launch
    }

    // The file still holds the last value of the loop, a text, and the join replaces it with data
    // that loads again.
    launch(now).recordJoin(titled(QStringLiteral("Standup")), now);
    EXPECT_EQ(MeetingJoinHistoryStore::load(KeyValueStore(filePath())).joins,
              (QMap<QString, QList<Instant>>{{QStringLiteral("standup"), {now}}}));
}

TEST_F(MeetingJoinHistoryModelTest, JoinWithoutTitleKeyStillSavesThePruning)
{
    store(QByteArray(R"({"joins":{"standup":["2025-03-01T08:00:00Z"]}})"));
    // Launched long ago, so nothing is pruned at start-up.
    MeetingJoinHistoryModel& model = launch(Instant::fromSecsSinceEpoch(1'740'000'000));
    // The cut-off for this date is `now`, three days after the stored join, so that join is
    // pruned. The blank title adds nothing, yet the emptied history has to reach the file.
    model.recordJoin(titled(QStringLiteral("  ")), now.addSecs(retention));
    EXPECT_EQ(QJsonDocument::fromJson(std::get<QByteArray>(*stored())).object(),
              (QJsonObject{{QStringLiteral("joins"), QJsonObject()}}));
}

} // namespace
} // namespace vantory
