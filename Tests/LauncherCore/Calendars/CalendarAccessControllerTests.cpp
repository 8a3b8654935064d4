/*
 * Tests how calendar access is requested, shared between callers and published. The controller
 * talks to a fake environment that counts status reads and requests, records policy changes and
 * holds each request open until the test answers it. A typical test starts requestIfNeeded, checks
 * the state while the request is pending, calls answerRequest and then waits for the task. The
 * order matters, because waiting before answering would never finish. The first test covers the
 * plain mapping from raw status numbers.
 */
#include "LauncherCore/Calendars/CalendarAccessController.h"
#include "LauncherCore/Calendars/CalendarAccessHelper.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QList>
#include <QPromise>

#include <memory>

using namespace vantory;

namespace {

// A store whose status the test sets and whose request the test answers.
class FakeAccessEnvironment final : public CalendarAccessEnvironment {
public:
    explicit FakeAccessEnvironment(CalendarAccess status) : status(status) { }

    CalendarAccess currentAccess() const override
    {
        // Counted through a mutable member because the method is const; a test uses the count to
        // prove that a refresh did not read the store.
        ++statusReads;
        return status;
    }
    // A QCoro task runs at once up to its first suspension, so the count is raised and the promise
    // exists by the time the call returns. Each call replaces the promise, so only the newest
    // request can be answered.
    QCoro::Task<bool> requestFullAccess() override
    {
        ++requests;
        answer = std::make_shared<QPromise<bool>>();
        answer->start();
        const QFuture<bool> granted = answer->future();
        co_return co_await granted;
    }
    ActivationPolicy activationPolicy() const override { return policy; }
    void setActivationPolicy(ActivationPolicy newPolicy, bool activate) override
    {
        policy = newPolicy;
        policyChanges.append({newPolicy, activate});
    }

    // Completes the open request; the status the store reports afterwards comes first.
    void answerRequest(bool granted, CalendarAccess statusAfterwards)
    {
        status = statusAfterwards;
        // The result has to be added before finish, since finishing is what resumes the awaiting
        // coroutine. A request must have been made first, because the promise pointer is null
        // until then.
        answer->addResult(granted);
        answer->finish();
    }

    CalendarAccess status;
    // The policy that has to be back in place after a request, unless a test sets another one
    // beforehand.
    ActivationPolicy policy = ActivationPolicy::accessory;
    QList<std::pair<ActivationPolicy, bool>> policyChanges;
    mutable int statusReads = 0;
    int requests = 0;
    std::shared_ptr<QPromise<bool>> answer;
};

} // namespace

TEST(CalendarAccessTests, RawStatusMapsToAccess)
{
    // Numbers outside 0 to 4 fall back to denied, so an unknown status neither reads nor asks.
    // Write-only access cannot read events but may still be asked to widen.
    const struct {
        int status;
        CalendarAccess access;
        bool canRead;
        bool canAsk;
    } cases[] = {
        {0, CalendarAccess::notDetermined, false, true}, {1, CalendarAccess::restricted, false, false},
        {2, CalendarAccess::denied, false, false},       {3, CalendarAccess::granted, true, false},
        {4, CalendarAccess::writeOnly, false, true},     {5, CalendarAccess::denied, false, false},
        {-1, CalendarAccess::denied, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(calendarAccess(c.status), c.access);
        EXPECT_EQ(canReadEvents(c.access), c.canRead);
        EXPECT_EQ(canRequest(c.access), c.canAsk);
        EXPECT_EQ(CalendarAccessHelper::isAuthorized(c.status), c.status == 3);
        EXPECT_EQ(CalendarAccessHelper::isWriteOnly(c.status), c.status == 4);
        // Narrower than canRequest: status 4 can be requested again, yet shouldPrompt holds for 0
        // alone.
        EXPECT_EQ(CalendarAccessHelper::shouldPrompt(c.status), c.status == 0);
    }
    // Has no raw number in the table, so it is checked separately; asking is refused while a
    // request is already open.
    EXPECT_FALSE(canRequest(CalendarAccess::requesting));
}

TEST(CalendarAccessControllerTests, SettledStatesAreReturnedWithoutAsking)
{
    for (CalendarAccess settled : {CalendarAccess::granted, CalendarAccess::denied, CalendarAccess::restricted}) {
        SCOPED_TRACE(rawValue(settled).toStdString());
        auto environment = std::make_shared<FakeAccessEnvironment>(settled);
        CalendarAccessController controller(environment);
        // Nobody answers the fake here, so this wait returns only because no request is opened for
        // a settled state.
        EXPECT_EQ(QCoro::waitFor(controller.requestIfNeeded()), settled);
        EXPECT_EQ(environment->requests, 0);
        EXPECT_TRUE(environment->policyChanges.isEmpty());
        EXPECT_EQ(controller.access(), settled);
    }
}

TEST(CalendarAccessControllerTests, ConcurrentCallersShareOneRequest)
{
    auto environment = std::make_shared<FakeAccessEnvironment>(CalendarAccess::notDetermined);
    CalendarAccessController controller(environment);
    QList<CalendarAccess> published;
    QObject::connect(&controller, &CalendarAccessController::accessChanged,
                     [&](CalendarAccess access) { published.append(access); });

    // Both calls are made before any answer, so the second has to join the pending request.
    // Opening its own would replace the fake's promise and leave the first caller waiting.
    auto first = controller.requestIfNeeded();
    auto second = controller.requestIfNeeded();
    EXPECT_EQ(environment->requests, 1);
    EXPECT_EQ(controller.access(), CalendarAccess::requesting);
    // The application comes forward while the store asks.
    ASSERT_EQ(environment->policyChanges.size(), 1);
    // The flag asks for activation along with the switch to the regular policy.
    EXPECT_EQ(environment->policyChanges[0], std::pair(ActivationPolicy::regular, true));

    // The store has already changed, but a request is in flight: nothing is re-read.
    environment->status = CalendarAccess::denied;
    // Compared as a difference, so the test does not depend on how many reads the controller made
    // earlier.
    const int readsBefore = environment->statusReads;
    EXPECT_EQ(controller.refresh(), CalendarAccess::requesting);
    EXPECT_EQ(environment->statusReads, readsBefore);

    environment->answerRequest(true, CalendarAccess::granted);
    EXPECT_EQ(QCoro::waitFor(first), CalendarAccess::granted);
    EXPECT_EQ(QCoro::waitFor(second), CalendarAccess::granted);
    // Two callers still produce one requesting and one granted signal, not a pair for each.
    EXPECT_EQ(published, (QList{CalendarAccess::requesting, CalendarAccess::granted}));
    EXPECT_EQ(environment->policy, ActivationPolicy::accessory);
    // The way back does not ask for activation, unlike the switch made when the request began.
    EXPECT_EQ(environment->policyChanges.last(), std::pair(ActivationPolicy::accessory, false));
}

TEST(CalendarAccessControllerTests, RefusedRequestRestoresPolicyAndRereadsStatus)
{
    // A write-only grant is asked again; a refusal (or a request that ended in an error) then
    // leaves what the store reports.
    for (CalendarAccess start : {CalendarAccess::notDetermined, CalendarAccess::writeOnly}) {
        SCOPED_TRACE(rawValue(start).toStdString());
        auto environment = std::make_shared<FakeAccessEnvironment>(start);
        // Differs from the fake's default, so the check further down proves that the earlier
        // policy is restored and not a fixed one.
        environment->policy = ActivationPolicy::prohibited;
        CalendarAccessController controller(environment);
        auto request = controller.requestIfNeeded();
        EXPECT_EQ(environment->requests, 1);
        // The result is false and the store now says denied, which is what both the task and the
        // controller must report, even when the start was write-only.
        environment->answerRequest(false, CalendarAccess::denied);
        EXPECT_EQ(QCoro::waitFor(request), CalendarAccess::denied);
        EXPECT_EQ(controller.access(), CalendarAccess::denied);
        EXPECT_EQ(environment->policy, ActivationPolicy::prohibited);

        // The next call asks the store afresh rather than joining the finished request.
        environment->status = start;
        // The status was just set back to one that can be asked; left at denied, the call would
        // return without asking. No refresh is made in between, so requestIfNeeded has to pick up
        // the store's present status by itself.
        auto again = controller.requestIfNeeded();
        EXPECT_EQ(environment->requests, 2);
        environment->answerRequest(true, CalendarAccess::granted);
        EXPECT_EQ(QCoro::waitFor(again), CalendarAccess::granted);
    }
}

TEST(CalendarAccessControllerTests, RefreshPublishesOnlyChanges)
{
    auto environment = std::make_shared<FakeAccessEnvironment>(CalendarAccess::notDetermined);
    CalendarAccessController controller(environment);
    QObject context;
    QList<CalendarAccess> seen;
    controller.subscribe(&context, [&](CalendarAccess access) { seen.append(access); });
    // Subscribing delivers the current value straight away, before any change has happened.
    EXPECT_EQ(seen, QList{CalendarAccess::notDetermined});

    // An unchanged status is returned to the caller but not delivered again, so the list keeps its
    // single entry.
    EXPECT_EQ(controller.refresh(), CalendarAccess::notDetermined);
    EXPECT_EQ(seen.size(), 1);
    environment->status = CalendarAccess::restricted;
    EXPECT_EQ(controller.refresh(), CalendarAccess::restricted);
    EXPECT_EQ(seen, (QList{CalendarAccess::notDetermined, CalendarAccess::restricted}));
}

TEST(CalendarAccessControllerTests, RequestOutlivingTheControllerStillRestoresPolicy)
{
    auto environment = std::make_shared<FakeAccessEnvironment>(CalendarAccess::notDetermined);
    auto controller = std::make_unique<CalendarAccessController>(environment);
    auto request = controller->requestIfNeeded();
    // Destroys the controller while the request is suspended. Whatever runs after the answer must
    // not touch the controller; the environment is still alive because it is held by shared
    // pointer.
    controller.reset();
    environment->answerRequest(true, CalendarAccess::granted);
    EXPECT_EQ(QCoro::waitFor(request), CalendarAccess::granted);
    // The switch to the regular policy is undone even though the controller is gone, so the
    // application is not left in the foreground policy.
    EXPECT_EQ(environment->policy, ActivationPolicy::accessory);
}
