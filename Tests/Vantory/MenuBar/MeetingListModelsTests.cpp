/*
 * Runs the meeting list on working stores, an access controller, a repository and a view model,
 * with the calendar provider, the access environment and the clock faked, to check that changes in
 * those models reach the view without being pushed by hand. One test goes through the life of the
 * list in order: loading, an empty snapshot, granted access, a changed setting and finally a
 * meeting.
 */
#include "TimelineFixtures.h"

#include "LauncherCore/Repository/FakeCalendarProvider.h"
#include "LauncherCore/Repository/MeetingRepository.h"
#include "Vantory/MenuBar/EmptyStateView.h"
#include "Vantory/MenuBar/MeetingListModels.h"
#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/MenuBar/MeetingTimelineView.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;

class FakeAccess final : public CalendarAccessEnvironment {
public:
    CalendarAccess currentAccess() const override { return access; }
    QCoro::Task<bool> requestFullAccess() override
    {
        // Granting takes effect before the coroutine returns, so a caller that reads
        // currentAccess() after the answer sees granted.
        ++requests;
        access = CalendarAccess::granted;
        co_return true;
    }
    ActivationPolicy activationPolicy() const override { return ActivationPolicy::accessory; }
    void setActivationPolicy(ActivationPolicy, bool) override { }

    CalendarAccess access = CalendarAccess::notDetermined;
    int requests = 0;
};

TEST(MeetingListModels, TheListFollowsTheModels)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    KeyValueStore defaults(folder.filePath(u"defaults.json"_s));
    SettingsStore settingsStore(defaults);
    auto environment = std::make_shared<FakeAccess>();
    CalendarAccessController access(environment);
    auto provider = std::make_shared<FakeCalendarProvider>();
    auto repository = std::make_shared<MeetingRepository>(provider, berlin());
    const Instant now = berlinTime(0, 9, 40);
    // The clock is frozen at 09:40, so the meeting planned for an hour later stays ahead.
    MeetingListViewModel viewModel(
        repository, [&] { return LauncherSettings(settingsStore.settings()); }, [now] { return now; });

    bool hintDismissed = false;
    int refreshes = 0;
    // Holds plain pointers to the objects above. The view is declared after them and so is
    // destroyed first.
    MeetingListModels models{&viewModel,
                             &settingsStore,
                             &access,
                             [](QStringView) { return QList<CreateMeetingService>{CreateMeetingService::zoom}; },
                             [&] { return hintDismissed; },
                             [&] { hintDismissed = true; },
                             nullptr};
    MeetingListActions actions;
    // Only counts. Nothing is loaded through it, which is why the last step calls refresh() on the
    // view model itself.
    actions.onRefresh = [&] { ++refreshes; };
    std::unique_ptr<MeetingListView> view(makeMeetingListView(models, actions, false));
    EXPECT_TRUE(view->timeline()->isLoading());
    EXPECT_EQ(view->emptyState().kind(), MeetingListEmptyState::Kind::calendarNotGranted);

    // Coming on screen refreshes: the (empty) snapshot replaces the spinner.
    view->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->timeline()->isLoading(); }));
    ASSERT_TRUE(view->emptyStateView()->isVisible());

    // "Allow Calendar Access" asks the controller, then refreshes whatever the answer.
    QPushButton* allow = view->emptyStateView()->buttons().value(0);
    ASSERT_TRUE(allow);
    EXPECT_EQ(allow->text(), u"Allow Calendar Access"_s);
    QTest::mouseClick(allow, Qt::LeftButton);
    // The request runs as a coroutine, so the refresh after it is waited for rather than expected
    // at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }));
    EXPECT_EQ(environment->requests, 1);
    EXPECT_EQ(view->emptyState().kind(), MeetingListEmptyState::Kind::noMeetings);

    // Settings changes arrive as they are saved.
    ASSERT_FALSE(settingsStore.update([](VantorySettings& s) { s.general.daysAhead = 3; }).has_value());
    // No wait here: the new number of days has to be shown when update() returns.
    EXPECT_EQ(view->emptyStateView()->message(), u"Nothing with a meeting link in the next 3 days."_s);

    // A refresh's snapshot reaches the timeline.
    provider->meetings = {makeMeeting({u"Planning"_s, now.addSecs(3600), 30, u"https://zoom.us/j/1"_s})};
    auto refreshing = viewModel.refresh();
    // The provider holds one meeting, so two or more items mean the timeline adds at least one of
    // its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->timeline()->items().size() >= 2; }));
    EXPECT_FALSE(view->emptyStateView()->isVisible());
}

} // namespace
} // namespace vantory
