/*
 * Checks the rules that decide whether a meeting is shown, calling the filter's static functions
 * directly with a meeting and settings, without a repository or provider. One table goes through
 * the reasons for hiding, asking both for plain visibility and for visibility with dismissals left
 * aside. The other tests cover the ignored-title patterns: how they are trimmed and matched, and
 * what happens when one is invalid or too slow.
 */
#include "LauncherCore/Repository/MeetingVisibilityFilter.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using Status = MeetingParticipant::Status;

// The address is the same for everyone, so only the flag says which entry is the user's own.
MeetingParticipant participant(Status status, bool isCurrentUser)
{
    return MeetingParticipant(std::nullopt, "someone@example.com", MeetingParticipant::Role::attendee, status,
                              isCurrentUser);
}

// An hour-long meeting without participants, so no answer of the user's can hide it until a case
// adds one.
Meeting::Fields review()
{
    return {.id = "R-1",
            .title = "Design Review",
            .startDate = Instant::fromSecsSinceEpoch(1'741'078'800),
            .endDate = Instant::fromSecsSinceEpoch(1'741'082'400),
            .calendarIdentifier = "work"};
}

TEST(MeetingVisibilityFilter, EachReasonHidesAMeeting)
{
    LauncherSettings strict;
    strict.includeMaybeEvents = false;
    strict.includeDeclinedEvents = false;
    strict.includePendingEvents = false;
    strict.dismissedMeetingIDs = {"R-1", "copy-9"};
    strict.ignoredTitlePatterns = {"lunch"};

    auto with = [](auto change) {
        Meeting::Fields f = review();
        // The strict settings dismiss "R-1", the id of the base meeting. Without a new id,
        // dismissal would hide these cases before their own reason was tested.
        f.id = "other";
        change(f);
        return Meeting(f);
    };
    // The two expected values differ only in the dismissal cases; a meeting hidden for another
    // reason stays hidden when dismissals are ignored.
    const struct {
        const char* reason;
        Meeting meeting;
        bool visible;
        bool shownIgnoringDismissals;
    } cases[] = {
        {"nothing against it", with([](auto&) {}), true, true},
        {"dismissed itself", Meeting(review()), false, true},
        {"a merged copy dismissed", with([](auto& f) {
             // Only the second of these copies is dismissed, and one is enough to hide the
             // meeting.
             f.mergedCopyIDs = {"copy-1", "copy-9"};
         }),
         false, true},
        {"maybe", with([](auto& f) { f.isMaybe = true; }), false, false},
        {"maybe whatever the participants say", with([](auto& f) {
             f.isMaybe = true;
             f.participants = {participant(Status::accepted, true)};
         }),
         false, false},
        {"declined", with([](auto& f) { f.participants = {participant(Status::declined, true)}; }), false, false},
        {"pending", with([](auto& f) { f.participants = {participant(Status::pending, true)}; }), false, false},
        {"declined by someone else", with([](auto& f) { f.participants = {participant(Status::declined, false)}; }),
         true, true},
        {"the first current-user entry counts", with([](auto& f) {
             // The accepted entry belongs to someone else and is skipped, and the later declined
             // one is not reached. The tentative answer that counts does not hide the meeting,
             // although maybe events are off: that switch looks at the meeting's own flag.
             f.participants = {participant(Status::accepted, false), participant(Status::tentative, true),
                               participant(Status::declined, true)};
         }),
         true, true},
        {"ignored title", with([](auto& f) { f.title = "Team LUNCH"; }), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeetingVisibilityFilter::isVisible(c.meeting, strict), c.visible) << c.reason;
        EXPECT_EQ(MeetingVisibilityFilter::isShownIgnoringDismissals(c.meeting, strict), c.shownIgnoringDismissals)
            << c.reason;
    }

    // With every switch on and nothing dismissed or ignored, all of them show.
    LauncherSettings lenient;
    lenient.includeMaybeEvents = lenient.includeDeclinedEvents = lenient.includePendingEvents = true;
    for (const auto& c : cases)
        EXPECT_TRUE(MeetingVisibilityFilter::isVisible(c.meeting, lenient)) << c.reason;
}

TEST(MeetingVisibilityFilter, IgnoredPatterns)
{
    // A title matches when one pattern is found anywhere in it, ignoring case. Patterns are
    // trimmed first and blank ones skipped, since an empty expression would match any title.
    const struct {
        QStringList patterns;
        QString title;
        bool matches;
    } cases[] = {
        {{}, "Daily Standup", false},
        {{"   ", "\n"}, "Daily Standup", false},
        {{"standup"}, "Daily Standup", true},
        {{"  standup \n"}, "Daily Standup", true},
        {{"^standup"}, "Daily Standup", false},
        {{"^daily"}, "Daily Standup", true},
        {{"stand\\s?up$"}, "Daily Stand up", true},
        {{"focus", "lunch|gym"}, "Gym", true},
        // Does not compile: looked for as plain text, ignoring case.
        {{"[ooo"}, "Vacation [OOO] Anna", true},
        {{"[ooo"}, "Vacation OOO", false},
        {{"(Offsite"}, "Q3 (offsite) planning", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeetingVisibilityFilter::matchesIgnoredPattern(c.title, c.patterns), c.matches)
            << c.patterns.join(" | ").toStdString() << " on " << c.title.toStdString();
    }
}

TEST(MeetingVisibilityFilter, ACatastrophicPatternGivesUpAndHidesNothing)
{
    // Nested quantifiers against a near miss would backtrack for hours without ICU's time limit.
    const QString title = QString(40, 'a') + "!";
    // Running out of time counts as no match, so the meeting stays visible.
    EXPECT_FALSE(MeetingVisibilityFilter::matchesIgnoredPattern(title, {"(a+)+$"}));
    // A later pattern still gets its turn.
    EXPECT_TRUE(MeetingVisibilityFilter::matchesIgnoredPattern(title, {"(a+)+$", "!$"}));
}

} // namespace
} // namespace vantory
