/*
 * Connects a new list view to the application's models in two steps: first the hooks, through
 * which the view calls out, then the subscriptions, through which values come in. The hooks are
 * complete before the view is built because they are moved into it.
 */
#include "Vantory/MenuBar/MeetingListModels.h"

#include "Vantory/MenuBar/MeetingListView.h"
#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/VantoryTheme.h"

#include <QPointer>

namespace vantory {

namespace {

PanelStyle desktopStyle()
{
    return PanelStyle{VantoryTheme::standard(), DesktopAppearance::instance().current()};
}

// Both parameters are taken by value, so the coroutine keeps its own copies while it waits.
// Without a controller it goes straight to the refresh.
QCoro::Task<> requestAccessThenRefresh(QPointer<CalendarAccessController> access, std::function<void()> onRefresh)
{
    if (access) {
        auto request = access->requestIfNeeded();
        co_await request;
    }
    // Refused, granted or failed: the list is read again either way.
    if (onRefresh)
        onRefresh();
}

} // namespace

MeetingListView* makeMeetingListView(const MeetingListModels& models, const MeetingListActions& actions,
                                     bool isWindowed, QWidget* parent)
{
    MeetingListView::Hooks hooks;
    QPointer<MeetingListViewModel> viewModel(models.viewModel);
    // The guarded pointer turns this into a no-op when there is no model or it has been destroyed.
    hooks.onShown = [viewModel] {
        if (viewModel)
            viewModel->refresh();
    };
    QPointer<CalendarAccessController> access(models.calendarAccess);
    hooks.onRequestCalendarAccess = [access, onRefresh = actions.onRefresh] {
        requestAccessThenRefresh(access, onRefresh);
    };
    hooks.onDismissCalendarAccessHint = models.dismissCalendarAccessHint;
    hooks.rankedServices = models.rankedServices;
    hooks.calendarOpener = models.calendarOpener;
    // Assigned only when set, so an empty function does not replace the clock the hooks start
    // with.
    if (models.clock)
        hooks.clock = models.clock;

    auto* view = new MeetingListView(desktopStyle(), actions, std::move(hooks), isWindowed, parent);
    // Read once, not followed, and passed on before the subscription below delivers the access
    // state.
    if (models.isCalendarAccessHintDismissed)
        view->setCalendarAccessHintDismissed(models.isCalendarAccessHintDismissed());
    // Each subscription hands over the current value first.
    if (models.settingsStore)
        models.settingsStore->subscribe(view, [view](const VantorySettings& settings) { view->setSettings(settings); });
    if (models.calendarAccess)
        models.calendarAccess->subscribe(view, [view](CalendarAccess a) { view->setCalendarAccess(a); });
    if (models.viewModel)
        models.viewModel->subscribe(view, [view](const MeetingListLoadState& state) { view->setLoadState(state); });
    // With the view as context, Qt drops the connection when the view is destroyed, so the
    // captured pointer is not used after that.
    QObject::connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, view,
                     [view] { view->setStyle(desktopStyle()); });
    return view;
}

} // namespace vantory
