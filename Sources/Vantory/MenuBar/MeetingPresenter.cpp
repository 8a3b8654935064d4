/*
 * Shows one meeting's detail at a time in a floating panel and records which meeting that is in
 * presentation_. openDetail() makes the panel if there is none, fills it with a new view and
 * places it; closeDetail() lets it go and marks the presentation hidden. Each view takes settings
 * and time at its creation, and later follows the desktop's appearance through a signal.
 */
#include "Vantory/MenuBar/MeetingPresenter.h"

#include "SharedCore/SystemTimeZone.h"
#include "Vantory/MenuBar/MeetingDetailView.h"
#include "Vantory/Shell/DesktopAppearance.h"
#include "Vantory/Shell/VantoryTheme.h"

namespace vantory {

namespace {

// Asks for the current appearance at each call, so the result must be fetched again after a change
// instead of being kept.
PanelStyle desktopStyle()
{
    return PanelStyle{VantoryTheme::standard(), DesktopAppearance::instance().current()};
}

// The panel's edge against the windows behind it, opaque: the panel has no translucency.
QColor outlineColor()
{
    return DesktopAppearance::instance().isDark() ? QColor(88, 88, 92) : QColor(184, 184, 188);
}

} // namespace

MeetingPresenter::MeetingPresenter(SettingsStore& settingsStore, VantoryPanel::StatusAnchor statusAnchor,
                                   Actions actions, CalendarEventOpening* calendarOpener, Clock clock, QObject* parent)
    : QObject(parent),
      settingsStore_(settingsStore),
      statusAnchor_(std::move(statusAnchor)),
      actions_(std::move(actions)),
      calendarOpener_(calendarOpener),
      clock_(std::move(clock))
{
}

MeetingPresenter::~MeetingPresenter()
{
    // The panel is not given the presenter as its parent, so it is deleted here. The QPointer is
    // null if the panel is already gone, and deleting null does nothing.
    delete detailPanel_.data();
}

void MeetingPresenter::openDetail(const Meeting& meeting)
{
    if (!detailPanel_)
        detailPanel_ = new VantoryPanel(QRect(0, 0, panelWidth, panelHeight), VantoryPanelModel::Surface::meetingDetail,
                                        VantoryPanelModel::Mode::attachedSide, statusAnchor_, {});
    detailPanel_->setOutline(outlineColor());
    // A new view for each opening, even for the same meeting, so changed settings and the current
    // time are picked up.
    detailPanel_->setContentWidget(makeDetailView(meeting));
    detailPanel_->attach(statusAnchor_);
    detailPanel_->anchorBesideStatusItem();
    // Brought to the front without taking the keyboard: the user may be typing elsewhere.
    detailPanel_->showInFront();
    presentation_ = MeetingDetailPresentation::showing(meeting.id());
}

void MeetingPresenter::closeDetail()
{
    if (detailPanel_) {
        detailPanel_->close();
        // Deleted later: the close may come from a button inside the panel.
        detailPanel_->deleteLater();
    }
    // Cleared at once, ahead of the deferred deletion, so that an openDetail() coming in between
    // makes a new panel and does not revive the closing one.
    detailPanel_ = nullptr;
    presentation_ = MeetingDetailPresentation::hidden();
}

QWidget* MeetingPresenter::makeDetailView(const Meeting& meeting)
{
    const VantorySettings& settings = settingsStore_.settings();
    const MeetingDetailView::Display display{
        .use24HourClock = settings.general.use24HourClock,
        .timeZone = settings.general.resolvedTimeZone(),
        .allDayZone = currentSystemTimeZone(),
        .now = clock_(),
    };
    // The closures may be called after the presenter is gone, so they reach it through a guarded
    // pointer.
    QPointer<MeetingPresenter> self(this);
    MeetingDetailView::Actions actions{
        .onJoin =
            [self](const Meeting& joined) {
                if (!self)
                    return;
                if (self->actions_.onJoin)
                    self->actions_.onJoin(joined);
                // Checked a second time because onJoin may have destroyed the presenter.
                if (self && self->actions_.onCommit)
                    self->actions_.onCommit();
            },
        .onDismissMeeting = actions_.onDismissMeeting,
        .onClose =
            [self] {
                if (self)
                    self->closeDetail();
            },
        .calendarOpener = calendarOpener_,
    };
    auto* view = new MeetingDetailView(desktopStyle(), meeting, display, std::move(actions));
    // With the view as context the connection ends when the view is destroyed. The outline is
    // renewed only if the view's direct parent is the panel.
    QObject::connect(&DesktopAppearance::instance(), &DesktopAppearance::changed, view, [view] {
        view->setStyle(desktopStyle());
        if (auto* panel = qobject_cast<VantoryPanel*>(view->parentWidget()))
            panel->setOutline(outlineColor());
    });
    return view;
}

} // namespace vantory
