/*
 * Checks how copies of one meeting from several calendars are merged into one, and how titles are
 * normalized for that purpose. Copies are grouped first by UID and occurrence, then by normalized
 * title, times and link, and the results of the first grouping can meet further copies in the
 * second. In each merged group a ranking picks the winner, which keeps its own fields, may borrow
 * a link, and records the ids it absorbed. Most tests start from one standard copy and change the
 * fields that matter, then compare winners and absorbed ids without relying on the order of
 * results.
 */
#include "LauncherCore/Repository/MeetingDeduplicator.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace vantory {
namespace {

using Status = MeetingParticipant::Status;

const Instant nine = Instant::fromSecsSinceEpoch(1'741'078'800); // 2025-03-04 09:00 UTC
const Instant ten = nine.addSecs(3600);
const Instant eleven = ten.addSecs(3600);

// Dereferences the parse result unchecked, so a text that is not a valid URL must not be passed.
Url link(const char* text)
{
    return *Url::parse(QString::fromUtf8(text));
}

// One copy of the "Sync" meeting, UID U1, 09:00-10:00, with a Zoom link; tests change what matters.
Meeting::Fields copy(const char* id, const char* calendar)
{
    return {.id = QString::fromUtf8(id),
            .title = "Sync",
            .startDate = nine,
            .endDate = ten,
            .url = link("https://zoom.us/j/1"),
            .platform = MeetingPlatform::zoom,
            .calendarIdentifier = QString::fromUtf8(calendar),
            .externalUID = "U1"};
}

// Cases put this participant alone in a copy's list to give the copy a declined, pending, accepted
// or tentative answer.
MeetingParticipant me(Status status)
{
    return MeetingParticipant(std::nullopt, "me@example.com", MeetingParticipant::Role::attendee, status, true);
}

// Hides nothing, so the rule "shown before hidden" ties and the later rules decide.
bool everyoneShown(const Meeting&)
{
    return true;
}

// "id{absorbed,ids}" per result, sorted, so the arbitrary result order does not matter.
QStringList summary(const QList<Meeting>& meetings)
{
    QStringList lines;
    for (const Meeting& m : meetings) {
        QStringList absorbed(m.mergedCopyIDs().begin(), m.mergedCopyIDs().end());
        // The absorbed ids are a set with no fixed order, so they are sorted before being joined;
        // otherwise "A{B,C}" could come out as "A{C,B}".
        absorbed.sort();
        lines.append(m.id() + "{" + absorbed.join(',') + "}");
    }
    lines.sort();
    return lines;
}

// The pointer leads into the given list and is valid only as long as that list lives unchanged; it
// is null when no meeting has the id.
const Meeting* find(const QList<Meeting>& meetings, const char* id)
{
    const auto it = std::find_if(meetings.begin(), meetings.end(),
                                 [&](const Meeting& m) { return m.id() == QString::fromUtf8(id); });
    return it == meetings.end() ? nullptr : &*it;
}

// The cases follow the ranking from its first rule to its last: system calendar, place in the link
// order, shown, not declined, not maybe, not pending, with a link, smaller calendar identifier,
// smaller id. In most cases the loser has the smaller calendar identifier or id, so it would win
// if the named rule were skipped. A new rule needs a case that ties on the rules before it.
TEST(MeetingDeduplicator, EachRuleDecidesTheWinnerInTurn)
{
    const QString linkA = "ics:AAAA";
    const QString linkB = "ics:BBBB";
    struct Case {
        const char* rule;
        Meeting::Fields loser;
        Meeting::Fields winner;
        QStringList linkOrder;
        std::function<bool(const Meeting&)> isShown = everyoneShown;
    };
    // Takes the fields by value and returns the changed copy, so a case can alter a standard copy
    // inside its initializer.
    auto with = [](Meeting::Fields f, auto change) {
        change(f);
        return f;
    };
    const Case cases[] = {
        {"system calendar before calendar link", copy("L", "ics:AAAA"), copy("S", "zzz"), {linkA}},
        {"system calendar even when declined, maybe, pending and linkless",
         copy("L", "ics:AAAA"),
         with(copy("S", "zzz"),
              [](auto& f) {
                  // Declined, maybe and without a link would each lose under a later rule, but the
                  // calendar kind is decided first and outweighs all three.
                  f.participants = {me(Status::declined)};
                  f.isMaybe = true;
                  f.url.reset();
              }),
         {linkA}},
        {"earlier calendar link", copy("B", "ics:AAAA"), copy("A", "ics:BBBB"), {linkB, linkA}},
        {"a listed link before an unlisted one", copy("A", "ics:AAAA"), copy("B", "ics:BBBB"), {linkB}},
        {"a link listed twice ranks by its first place",
         copy("A", "ics:AAAA"),
         copy("B", "ics:BBBB"),
         {linkB, linkA, linkB}},
        {"shown before hidden", copy("A", "a"), copy("B", "b"), {}, [](const Meeting& m) { return m.id() != "A"; }},
        {"shown is decided before declined",
         copy("A", "a"),
         with(copy("B", "b"), [](auto& f) { f.participants = {me(Status::declined)}; }),
         {},
         [](const Meeting& m) { return m.id() != "A"; }},
        {"not declined",
         with(copy("A", "a"), [](auto& f) { f.participants = {me(Status::declined)}; }),
         copy("B", "b"),
         {}},
        {"not maybe", with(copy("A", "a"), [](auto& f) { f.isMaybe = true; }), copy("B", "b"), {}},
        {"not pending",
         with(copy("A", "a"), [](auto& f) { f.participants = {me(Status::pending)}; }),
         copy("B", "b"),
         {}},
        {"accepted, tentative and unknown count alike; then with a link",
         with(copy("A", "a"),
              [](auto& f) {
                  // A lacks a link and has the smaller calendar identifier. B can win only if
                  // accepted and tentative tie, so that the decision passes to the link, and the
                  // link is weighed before the identifier.
                  f.participants = {me(Status::accepted)};
                  f.url.reset();
              }),
         with(copy("B", "b"), [](auto& f) { f.participants = {me(Status::tentative)}; }),
         {}},
        // Raw UTF-16 would put "e\u0301b" first; its composed form "éb" sorts after "éa".
        {"smaller calendar identifier in composed code points", copy("A", "e\u0301b"), copy("B", "\u00e9a"), {}},
        {"smaller id when the calendars are canonically equal", copy("E2", "Caf\u00e9"), copy("E1", "Cafe\u0301"), {}},
    };
    for (const Case& c : cases) {
        // Runs each case in both input orders, because the winner must come from the ranking and
        // not from which copy arrives first.
        for (const bool winnerFirst : {false, true}) {
            const Meeting winner(c.winner);
            const Meeting loser(c.loser);
            const QList<Meeting> input = winnerFirst ? QList{winner, loser} : QList{loser, winner};
            const QList<Meeting> merged = MeetingDeduplicator::merge(input, c.linkOrder, c.isShown);
            ASSERT_EQ(merged.size(), 1) << c.rule;
            EXPECT_EQ(merged.first().id(), winner.id()) << c.rule;
            // The absorbed set holds the loser alone; the winner's own id is not in it.
            EXPECT_EQ(merged.first().mergedCopyIDs(), QSet<QString>{loser.id()}) << c.rule;
        }
    }
}

// The system copy wins by its calendar although it has no link. It takes the URL and the platform
// together from the feed copy, since a Meet link marked with an unknown platform would not match.
// Title, color and calendar stay those of the winner, and the feed's id is recorded as absorbed.
TEST(MeetingDeduplicator, WinnerBorrowsTheLinkAndKeepsEverythingElse)
{
    Meeting::Fields system = copy("S", "work");
    system.url.reset();
    system.platform = MeetingPlatform::unknown;
    system.title = "Sync (system)";
    system.calendarColorHex = "#112233";
    Meeting::Fields feed = copy("L", "ics:AAAA");
    feed.url = link("https://meet.google.com/abc-defg-hij");
    feed.platform = MeetingPlatform::meet;
    feed.title = "Sync (feed)";

    const QList<Meeting> merged =
        MeetingDeduplicator::merge({Meeting(feed), Meeting(system)}, {"ics:AAAA"}, everyoneShown);
    ASSERT_EQ(merged.size(), 1);
    Meeting::Fields expected = system;
    expected.url = feed.url;
    expected.platform = MeetingPlatform::meet;
    expected.mergedCopyIDs = {"L"};
    EXPECT_EQ(merged.first(), Meeting(expected));
}

// Copies with one UID and one occurrence belong together even when one was moved, but two copies
// from the same calendar are never merged with each other here. Equal starts pair first: with A
// and B at 09:00 and C at 10:00 the result is A{B} and C alone. Only when no two starts agree, as
// with 09:00, 10:00 and 11:00, do all three merge.
TEST(MeetingDeduplicator, GroupsByUIDAndOccurrence)
{
    auto fields = [](const char* id, const char* calendar, auto change) {
        Meeting::Fields f = copy(id, calendar);
        change(f);
        return Meeting(f);
    };
    // For copies that a case needs unchanged; they differ only in id and calendar.
    auto same = [](Meeting::Fields&) {};
    const struct {
        const char* name;
        QList<Meeting> input;
        QStringList expected;
    } cases[] = {
        {"two copies of one calendar stay apart", {fields("A1", "a", same), fields("A2", "a", same)}, {"A1{}", "A2{}"}},
        {"a copy moved in one calendar still merges",
         {fields("A", "a", same), fields("B", "b",
                                         [](auto& f) {
                                             // The copies share UID U1 but no longer their times,
                                             // so the title grouping could not join them; the
                                             // merge has to come from the UID.
                                             f.startDate = ten;
                                             f.endDate = eleven;
                                         })},
         {"A{B}"}},
        {"different occurrences of a series stay apart",
         {fields("A", "a", [](auto& f) { f.originalOccurrenceDate = nine; }), fields("B", "b",
                                                                                     [](auto& f) {
                                                                                         // The UID is the same in both, so the original
                                                                                         // occurrence, 09:00 against 10:00, is what keeps
                                                                                         // them apart. The times differ as well, which keeps
                                                                                         // the title grouping from joining them afterwards.
                                                                                         f.originalOccurrenceDate = ten;
                                                                                         f.startDate = ten;
                                                                                         f.endDate = eleven;
                                                                                     })},
         {"A{}", "B{}"}},
        {"a moved occurrence merges with its copy",
         {fields("A", "a", [](auto& f) { f.originalOccurrenceDate = nine; }), fields("B", "b",
                                                                                     [](auto& f) {
                                                                                         // The occurrence stays at 09:00 while the start
                                                                                         // moves to 10:00. Grouping by start instead of by
                                                                                         // original occurrence would lose this pair.
                                                                                         f.originalOccurrenceDate =
                                                                                             nine;
                                                                                         f.startDate = ten;
                                                                                     })},
         {"A{B}"}},
        {"an empty UID only meets the title grouping",
         {fields("A", "a", [](auto& f) { f.externalUID = ""; }), fields("B", "b",
                                                                        [](auto& f) {
                                                                            // If an empty UID counted as a real one, these two
                                                                            // would share it and merge. The different title
                                                                            // rules out the second grouping, so they must stay
                                                                            // apart.
                                                                            f.externalUID = "";
                                                                            f.title = "Other";
                                                                        })},
         {"A{}", "B{}"}},
        {"three calendars, one meeting",
         {fields("C", "c", same), fields("A", "a", same), fields("B", "b", same)},
         {"A{B,C}"}},
        {"copies that start together pair before a copy moved elsewhere",
         {fields("C", "c", [](auto& f) { f.startDate = ten; }), fields("A", "a", same), fields("B", "b", same)},
         {"A{B}", "C{}"}},
        {"copies each moved to a start of their own still merge",
         {fields("C", "c", [](auto& f) { f.startDate = eleven; }), fields("A", "a", same),
          fields("B", "b", [](auto& f) { f.startDate = ten; })},
         {"A{B,C}"}},
        {"one copy per calendar merges whatever its link",
         {fields("A", "a", same), fields("B", "b", [](auto& f) { f.url = link("https://zoom.us/j/2"); }),
          fields("C", "c", [](auto& f) { f.url.reset(); })},
         {"A{B,C}"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(MeetingDeduplicator::merge(c.input, {}, everyoneShown)), c.expected) << c.name;
}

// One UID with two copies in each calendar, so the copies must be paired off. A1 and B1 have the
// same link and pair first. A2 has no link and therefore contradicts none, so it takes the
// remaining B2 even though B2 starts an hour later. A2 wins that pair as the system calendar and
// borrows the Meet link.
TEST(MeetingDeduplicator, PairsByLinkThenFillsRowsWithLinklessCopies)
{
    // A is a system calendar, B a calendar link; one UID, no occurrence date.
    Meeting::Fields a1 = copy("A1", "a");
    a1.url = link("https://zoom.us/j/L");
    Meeting::Fields a2 = copy("A2", "a");
    a2.url.reset();
    a2.platform = MeetingPlatform::unknown;
    Meeting::Fields b1 = copy("B1", "ics:BBBB");
    b1.url = link("https://zoom.us/j/L");
    Meeting::Fields b2 = copy("B2", "ics:BBBB");
    b2.startDate = ten;
    b2.endDate = eleven;
    b2.url = link("https://meet.google.com/m");
    b2.platform = MeetingPlatform::meet;

    // The overload with a fourth argument reports how much comparing the merge did. Tests rely
    // only on whether it is zero, not on an exact amount.
    qint64 work = 0;
    const QList<Meeting> merged = MeetingDeduplicator::merge({Meeting(a1), Meeting(a2), Meeting(b1), Meeting(b2)},
                                                             {"ics:BBBB"}, everyoneShown, work);
    EXPECT_EQ(summary(merged), (QStringList{"A1{B1}", "A2{B2}"}));
    const Meeting* carried = find(merged, "A2");
    // Stops the test here when A2 is missing, because the next lines dereference the pointer.
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->url(), b2.url);
    EXPECT_EQ(carried->platform(), MeetingPlatform::meet);
    EXPECT_EQ(carried->startDate(), nine); // its own times, not the lender's
    EXPECT_GT(work, 0);
}

// Without a UID the normalized title, the times and the link must all agree. A link and no link
// count as different here, unlike in a UID group, where a copy without a link can join one that
// has it. Two copies of one calendar still stay apart, and two per calendar pair off in order of
// id: A1 with B1, A2 with B2.
TEST(MeetingDeduplicator, GroupsCopiesWithoutUIDByTitleTimesAndLink)
{
    auto noUID = [](const char* id, const char* calendar, const char* title, std::optional<Url> url) {
        Meeting::Fields f = copy(id, calendar);
        // Removing the UID leaves the title grouping as the only way for these copies to merge.
        f.externalUID.reset();
        f.title = QString::fromUtf8(title);
        f.url = std::move(url);
        return Meeting(f);
    };
    const Url zoom = link("https://zoom.us/j/1");
    const Url other = link("https://zoom.us/j/2");
    const struct {
        const char* name;
        QList<Meeting> input;
        QStringList expected;
    } cases[] = {
        {"case and spacing do not matter",
         {noUID("A", "a", "Weekly  Sync\tCall", zoom), noUID("B", "b", " weekly sync call ", zoom)},
         {"A{B}"}},
        {"different links", {noUID("A", "a", "Sync", zoom), noUID("B", "b", "Sync", other)}, {"A{}", "B{}"}},
        {"a link and none", {noUID("A", "a", "Sync", zoom), noUID("B", "b", "Sync", std::nullopt)}, {"A{}", "B{}"}},
        {"one calendar twice", {noUID("A1", "a", "Sync", zoom), noUID("A2", "a", "Sync", zoom)}, {"A1{}", "A2{}"}},
        {"two per calendar pair off",
         {noUID("A1", "a", "Sync", zoom), noUID("A2", "a", "Sync", zoom), noUID("B1", "b", "Sync", zoom),
          noUID("B2", "b", "Sync", zoom)},
         {"A1{B1}", "A2{B2}"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(MeetingDeduplicator::merge(c.input, {}, everyoneShown)), c.expected) << c.name;

    // A crowded time: many meetings share times and (no) link, and only equal titles pair.
    QList<Meeting> crowded;
    QStringList pairs;
    // Makes 24 meetings at the same time under 12 titles, the second of each pair in capitals.
    // "Holiday 3" and "HOLIDAY 3" normalize to the same key, so every A must find the B with its
    // own number and no other.
    for (int i = 0; i < 12; ++i) {
        const QString title = "Holiday " + QString::number(i);
        // The bytes from qPrintable live until the end of this statement, which is enough because
        // noUID copies both texts into strings of its own.
        crowded.append(noUID(qPrintable("A" + QString::number(i)), "a", qPrintable(title), std::nullopt));
        crowded.append(noUID(qPrintable("B" + QString::number(i)), "b", qPrintable(title.toUpper()), std::nullopt));
        pairs.append("A" + QString::number(i) + "{B" + QString::number(i) + "}");
    }
    // Sorted as text, like the output of summary and not by number: "A10{B10}" comes before
    // "A1{B1}" because "0" is less than "{".
    pairs.sort();
    EXPECT_EQ(summary(MeetingDeduplicator::merge(crowded, {}, everyoneShown)), pairs);

    // A precomputed title key wins over the title.
    Meeting::Fields keyed = copy("K", "k");
    keyed.externalUID.reset();
    keyed.title = "Something else entirely";
    // By its title this meeting would match nothing. The key equals the normalized form of "SYNC",
    // and times and link agree with A, so the two merge.
    keyed.titleKey.value = "sync";
    EXPECT_EQ(summary(MeetingDeduplicator::merge({noUID("A", "a", "SYNC", zoom), Meeting(keyed)}, {}, everyoneShown)),
              QStringList{"A{K}"});
}

// Both groupings act in turn. A and B share U1 and merge into A; C has no UID, but "  SYNC"
// normalizes to the title of that result, and times and link agree, so C joins as well.
TEST(MeetingDeduplicator, AUIDMergeMeetsAThirdCalendarByTitle)
{
    Meeting::Fields a = copy("A", "a");
    Meeting::Fields b = copy("B", "b");
    // An id that B absorbed earlier must pass on to the final winner, or the trace of that copy
    // would be lost when B itself is absorbed.
    b.mergedCopyIDs = {"B-earlier"};
    Meeting::Fields c = copy("C", "ics:CCCC");
    c.externalUID.reset();
    c.title = "  SYNC";
    const QList<Meeting> merged = MeetingDeduplicator::merge({Meeting(c), Meeting(b), Meeting(a)}, {}, everyoneShown);
    EXPECT_EQ(summary(merged), QStringList{"A{B,B-earlier,C}"});
}

// Meetings that share no group must cost no comparisons, so a calendar without duplicates leaves
// the counter at 0, as does an empty list. Two copies of one meeting are enough to raise it.
TEST(MeetingDeduplicator, WorkGrowsOnlyWhenCopiesMeet)
{
    QList<Meeting> apart;
    for (int i = 0; i < 50; ++i) {
        Meeting::Fields f = copy("", "a");
        f.id = QString::number(i);
        f.externalUID = "U" + QString::number(i);
        // Title and link are the same in all 50, so the starts, a minute apart, keep them from
        // meeting in the title grouping, as their different UIDs do in the first one.
        f.startDate = nine.addSecs(60 * i);
        apart.append(Meeting(f));
    }
    qint64 work = 0;
    EXPECT_EQ(MeetingDeduplicator::merge(apart, {}, everyoneShown, work).size(), 50);
    EXPECT_EQ(work, 0);
    EXPECT_TRUE(MeetingDeduplicator::merge({}, {}, everyoneShown, work).isEmpty());
    EXPECT_EQ(work, 0);

    // The merged list is dropped on purpose; only the counter matters here.
    MeetingDeduplicator::merge({Meeting(copy("A", "a")), Meeting(copy("B", "b"))}, {}, everyoneShown, work);
    EXPECT_GT(work, 0);
}

// Runs of white space, including tabs, line breaks and the Unicode spaces, become one space, and
// those at the ends disappear. A title of white space alone gives an empty key. Lower case follows
// the Unicode default and not the user's language, so the same title gives the same key on every
// machine.
TEST(MeetingDeduplicator, NormalizedTitle)
{
    // The letter E and its combining accent count as one character, the 1000th. The cut therefore
    // falls after the accent and leaves 1001 code points; counting code points instead would strip
    // the accent from the letter.
    const QString thousand = QString(999, 'A') + "E\u0301" + "TAIL";
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {"  Weekly\tSync\r\n\nCall  ", "weekly sync call"},
        {"\u00a0Team\u2028Review\u3000Q3", "team review q3"},
        {" \t\n", ""},
        {"", ""},
        {"ΟΔΟΣ", "οδος"}, // final sigma by the Unicode default mapping
        {"İstanbul", "i\u0307stanbul"}, // not the Turkish mapping
        {"Café 👍🏽", "café 👍🏽"},
        {thousand, QString(999, 'a') + "e\u0301"}, // the 1000th character is é; the rest is cut
    };
    // The comparison is by code unit, so a key that came back with a composed é in place of e and
    // its accent would fail.
    for (const auto& c : cases)
        EXPECT_EQ(MeetingTitleKey::normalized(c.title), c.expected) << c.title.toStdString();
}

} // namespace
} // namespace vantory
