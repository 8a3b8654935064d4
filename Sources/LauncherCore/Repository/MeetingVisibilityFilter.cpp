/*
 * Decides visibility as a chain of tests, each of which can only hide a meeting: dismissal, maybe,
 * declined or pending status, then the title. The overloads without an IgnoredTitlePatterns build
 * one from the settings for that single call and pass it to those that take it.
 */
#include "LauncherCore/Repository/MeetingVisibilityFilter.h"

#include <algorithm>

namespace vantory::MeetingVisibilityFilter {

namespace {

bool isDismissed(const Meeting& meeting, const QSet<QString>& dismissed)
{
    if (dismissed.isEmpty())
        return false;
    if (dismissed.contains(meeting.id()))
        return true;
    // A dismissal outlives a merge: if B was dismissed and is now merged into A, A's id is not in
    // the set but B's is, so A stays hidden.
    const QSet<QString>& copies = meeting.mergedCopyIDs();
    return std::any_of(copies.begin(), copies.end(), [&](const QString& id) { return dismissed.contains(id); });
}

} // namespace

bool isShownIgnoringDismissals(const Meeting& meeting, const LauncherSettings& settings,
                               const IgnoredTitlePatterns& ignored)
{
    if (meeting.isMaybe() && !settings.includeMaybeEvents)
        return false;
    // A status other than declined or pending passes here and is left to the title test.
    const auto status = meeting.currentUserStatus();
    if (status == MeetingParticipant::Status::declined && !settings.includeDeclinedEvents)
        return false;
    if (status == MeetingParticipant::Status::pending && !settings.includePendingEvents)
        return false;
    return !ignored.matches(meeting.title());
}

bool isVisible(const Meeting& meeting, const LauncherSettings& settings, const IgnoredTitlePatterns& ignored)
{
    // Dismissal is tested first, so a dismissed meeting never costs a title match.
    return !isDismissed(meeting, settings.dismissedMeetingIDs) && isShownIgnoringDismissals(meeting, settings, ignored);
}

bool isShownIgnoringDismissals(const Meeting& meeting, const LauncherSettings& settings)
{
    IgnoredTitlePatterns ignored(settings.ignoredTitlePatterns);
    return isShownIgnoringDismissals(meeting, settings, ignored);
}

bool isVisible(const Meeting& meeting, const LauncherSettings& settings)
{
    IgnoredTitlePatterns ignored(settings.ignoredTitlePatterns);
    return isVisible(meeting, settings, ignored);
}

bool matchesIgnoredPattern(QStringView title, const QStringList& patterns)
{
    return IgnoredTitlePatterns(patterns).matches(title);
}

} // namespace vantory::MeetingVisibilityFilter
