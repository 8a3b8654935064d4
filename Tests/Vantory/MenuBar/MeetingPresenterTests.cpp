/*
 * Drives a real MeetingPresenter through opening, re-anchoring, closing and joining, and checks
 * both the panel it shows and the presentation state it reports. The fixture feeds the presenter
 * from its own members: settings from store_, the status item's frame from anchor_, a clock fixed
 * at 9:40 in Berlin, and callbacks that append to calls_. A test usually sets anchor_, calls
 * openDetail, then reads the panel and the MeetingDetailView inside it. Expected positions are
 * worked out from the primary screen's available area, so a QGuiApplication with a screen must be
 * running.
 */
#include "TimelineFixtures.h"

#include "SettingsCore/Storage/SettingsStore.h"
#include "SharedCore/KeyValueStore.h"
#include "TestSupport/Screenshots.h"
#include "Vantory/Components/SymbolButton.h"
#include "Vantory/MenuBar/MeetingDetailView.h"
#include "Vantory/MenuBar/MeetingPresenter.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;

class MeetingPresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The result of update must test false for the setup to go on; a fatal failure in SetUp
        // keeps the test body from running. Clock format and zone are pinned here so that a 10:00
        // Berlin start reads 10:00 whatever the machine's own zone is.
        ASSERT_FALSE(store_.update([](VantorySettings& s) {
            s.general.use24HourClock = true;
            s.general.timeZoneMode = TimeZoneMode::manual;
            s.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
        }));
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_TRUE(screen);
        visible_ = screen->availableGeometry();
    }
    // The default locale is global to the process, so it is put back to C here rather than leaking
    // into the tests that run next.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Each callback appends one entry to the shared calls_ list, so a test can check the order of
    // different callbacks as well as their arguments.
    MeetingPresenter::Actions recordingActions()
    {
        return {
            .onJoin = [this](const Meeting& m) { calls_ << u"join "_s + m.title(); },
            .onDismissMeeting = [this](const Meeting& m) { calls_ << u"hide "_s + m.title(); },
            .onCommit = [this] { calls_ << u"commit"_s; },
        };
    }

    std::unique_ptr<MeetingPresenter> makePresenter()
    {
        // The anchor lambda reads anchor_ when it is called, so a test can move the status item
        // between two openings of the same presenter. The fixed clock is on the same day as both
        // sample meetings, which is what makes the label say Today.
        return std::make_unique<MeetingPresenter>(
            store_, [this] { return anchor_; }, recordingActions(), nullptr, [] { return berlinTime(0, 9, 40); });
    }

    static MeetingDetailView* detailView(const MeetingPresenter& presenter)
    {
        // Gives null both when no panel is open and when the panel's content is of another type,
        // so callers assert on the result before using it.
        return presenter.detailPanel() ? qobject_cast<MeetingDetailView*>(presenter.detailPanel()->contentWidget())
                                       : nullptr;
    }

    // The order of these three matters: defaults_ takes its path from dir_, and store_ is built on
    // defaults_. Destruction runs the other way, so the directory goes last.
    QTemporaryDir dir_;
    KeyValueStore defaults_{dir_.path() + u"/defaults.json"_s};
    SettingsStore store_{defaults_};
    QRect visible_;
    // Empty until a test sets it, which stands for having no status item to anchor to.
    std::optional<QRect> anchor_;
    QStringList calls_;
    const Meeting standup_ =
        makeMeeting({u"Standup"_s, berlinTime(0, 10), 15, u"https://meet.google.com/abc-defg-hij"_s});
    const Meeting review_ = makeMeeting({u"Design review"_s, berlinTime(0, 14), 60});
};

TEST_F(MeetingPresenterTest, OpensTheDetailBesideTheStatusItemAndReusesThePanelForTheNextMeeting)
{
    auto presenter = makePresenter();
    EXPECT_EQ(presenter->presentation(), MeetingDetailPresentation::hidden());
    EXPECT_FALSE(presenter->detailPanel());

    anchor_ = QRect(visible_.left() + 100, visible_.top(), 30, 24);
    presenter->openDetail(standup_);
    VantoryPanel* panel = presenter->detailPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->panelModel(),
              (VantoryPanelModel{VantoryPanelModel::Surface::meetingDetail, VantoryPanelModel::Mode::attachedSide}));
    // The anchor covers 30 pixels from left + 100, so it ends at left + 130; a gap of 8 gives 138.
    // The panel's top is level with the anchor's lower edge, 24 below the top of the visible area.
    EXPECT_EQ(panel->geometry(), QRect(visible_.left() + 138, visible_.top() + 24, 380, 520));
    EXPECT_EQ(presenter->presentation(), MeetingDetailPresentation::showing(standup_.id()));
    MeetingDetailView* view = detailView(*presenter);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->meeting(), standup_);
    // The settings' 24-hour clock and zone, read at opening.
    EXPECT_EQ(view->timeLabel()->text(), u"Today · 10:00 – 10:15"_s);

    // Another meeting: same panel, new content, anchored again where the item is now.
    anchor_ = QRect(visible_.right() - 30, visible_.top(), 30, 24);
    presenter->openDetail(review_);
    EXPECT_EQ(presenter->detailPanel(), panel);
    EXPECT_EQ(detailView(*presenter)->meeting(), review_);
    // At the right edge of the screen there is no room beyond the item, so the panel goes to its
    // left. QRect::right() is the last pixel inside, hence the + 1 to get the edge.
    EXPECT_EQ(panel->geometry().right() + 1, anchor_->left() - VantoryPanel::margin);
    EXPECT_EQ(presenter->presentation(), MeetingDetailPresentation::showing(review_.id()));
    EXPECT_TRUE(presenter->presentation().closesOnDismissal(review_.id()));
    EXPECT_FALSE(presenter->presentation().closesOnDismissal(standup_.id()));
}

TEST_F(MeetingPresenterTest, TheCloseButtonDropsThePanelAndTheNextOpeningMakesAFreshOne)
{
    auto presenter = makePresenter();
    anchor_ = QRect(visible_.left() + 100, visible_.top(), 30, 24);
    presenter->openDetail(standup_);
    QPointer<VantoryPanel> first = presenter->detailPanel();
    ASSERT_TRUE(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    // A panel the user moved keeps no position: the new one is anchored again.
    first->move(5, 5);

    QTest::mouseClick(detailView(*presenter)->closeButton(), Qt::LeftButton);
    EXPECT_EQ(presenter->presentation(), MeetingDetailPresentation::hidden());
    EXPECT_FALSE(presenter->detailPanel());
    // The widget may outlive the click that closed it, so here it need only be gone or hidden. The
    // wait below runs the event loop until the QPointer turns null, which proves that the panel is
    // destroyed and not just dropped by the presenter.
    EXPECT_FALSE(first && first->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));

    presenter->openDetail(standup_);
    ASSERT_TRUE(presenter->detailPanel());
    EXPECT_EQ(presenter->detailPanel()->geometry(), QRect(visible_.left() + 138, visible_.top() + 24, 380, 520));
    presenter->closeDetail();
    // Closing again with no panel open must change nothing.
    presenter->closeDetail();
    EXPECT_EQ(presenter->presentation(), MeetingDetailPresentation::hidden());
}

TEST_F(MeetingPresenterTest, JoiningFromTheDetailCommitsAndLeavesThePanelOpen)
{
    auto presenter = makePresenter();
    presenter->openDetail(standup_);
    MeetingDetailView* view = detailView(*presenter);
    ASSERT_TRUE(view && view->joinButton());
    QTest::mouseClick(view->joinButton(), Qt::LeftButton);
    // The order counts: the join is reported before the commit.
    EXPECT_EQ(calls_, (QStringList{u"join Standup"_s, u"commit"_s}));
    EXPECT_TRUE(presenter->detailPanel() && presenter->detailPanel()->isVisible());

    // Hiding is the controller's to decide: it asks the presentation, then closes the detail.
    QTest::mouseClick(view->hideButton(), Qt::LeftButton);
    EXPECT_EQ(calls_.last(), u"hide Standup"_s);
    EXPECT_TRUE(presenter->detailPanel());
}

TEST_F(MeetingPresenterTest, WithoutAStatusItemThePanelKeepsItsCreationFrameAndStillShows)
{
    auto presenter = makePresenter();
    presenter->openDetail(review_);
    ASSERT_TRUE(presenter->detailPanel());
    EXPECT_TRUE(presenter->detailPanel()->isVisible());
    // With anchor_ empty there is nothing to place the panel against, so it stays at the origin
    // with its full size.
    EXPECT_EQ(presenter->detailPanel()->geometry(), QRect(0, 0, 380, 520));
}

TEST_F(MeetingPresenterTest, ScreenshotAtScale)
{
    auto presenter = makePresenter();
    anchor_ = QRect(visible_.right() - 30, visible_.top(), 30, 24);
    Meeting::Fields fields = standup_.fields();
    fields.location = u"Room 4.12 & video"_s;
    fields.notes = u"Agenda\n1. Yesterday\n2. Today\n3. Blockers"_s;
    presenter->openDetail(Meeting(fields));
    VantoryPanel* panel = presenter->detailPanel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    const QPixmap shot = panel->grab();
    // The logical size is compared, since the pixmap itself grows with the screen's scale. The
    // scale goes into the file name, such as detail-panel-1.5x, so that runs at different scales
    // do not overwrite each other.
    EXPECT_EQ(shot.deviceIndependentSize().toSize(), QSize(380, 520));
    const QString scale = QString::number(panel->devicePixelRatio());
    EXPECT_FALSE(saveScreenshot(shot.toImage(), u"detail-panel-"_s + scale + u'x').isEmpty());
}

} // namespace
} // namespace vantory
