#include "PreferencesTestSupport.h"

#include "LauncherCore/Links/MeetingPlatform.h"
#include "Vantory/Preferences/GeneralPane.h"
#include "Vantory/Preferences/JoiningPane.h"
#include "Vantory/Preferences/MeetingsPane.h"
#include "Vantory/Preferences/PreferencePicker.h"
#include "Vantory/Preferences/PreferencesView.h"
#include "Vantory/Preferences/RemindersSection.h"
#include "Vantory/Preferences/ValueStepper.h"
#include "Vantory/Shared/WheelNotches.h"
#include "Vantory/Shell/FocusedWheel.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QTest>

#include <functional>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using test::Wheel;

// What the control shows: a drop-down's text, a stepper's number.
QString valueOf(const QWidget* control)
{
    if (const auto* box = qobject_cast<const QComboBox*>(control))
        return box->currentText();
    if (const auto* stepper = qobject_cast<const ValueStepper*>(control))
        return QString::number(stepper->value());
    ADD_FAILURE() << "no value to read on " << control->metaObject()->className();
    return {};
}

class PreferencesWheelTest : public ::testing::Test {
protected:
    // Every control of the panes shown and enabled: reminder cards with their options open, the
    // next meeting's title in the menu bar, every platform listed, a zone of the user's own.
    void open()
    {
        stored_.general.showCountdownInMenuBar = true;
        stored_.menuBar.titleStyle = MenuBarTitleStyle::eventTitle;
        stored_.notifications.setMode(NotificationMode::inApp);
        // The zone list open, so that the General pane is taller than the window too.
        stored_.general.timeZoneMode = TimeZoneMode::manual;
        stored_.general.manualTimeZoneIdentifier = u"Europe/Berlin"_s;
        // As the pane leaves it with Zoom's app installed, so that showing the pane rewrites nothing.
        stored_.meetingApps.behaviorByPlatformID.insert(u"zoom"_s, OpenBehavior::nativeApp);
        world_.openStore(stored_);
        PreferencesController::Services services = world_.services();
        services.hooks.readLaunchAtLoginStatus = [] { return LaunchAtLoginStatus::disabled; };
        services.hooks.installedNativeBundleIDs = [] { return QSet<QString>{u"us.zoom.xos"_s}; };
        view_ = std::make_unique<PreferencesView>(services, PreferencesSection::meetings, false);
        view_->controller().setDisclosed(PreferencesDisclosure::reminderCardOptions, true);
        view_->controller().setDisclosed(PreferencesDisclosure::otherPlatforms, true);
        // The smallest window, where the most panes scroll.
        view_->resize(680, 460);
        view_->show();
        view_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
        for (const PreferencesSection section : EnumCases<PreferencesSection>::values) {
            view_->controller().setSelectedSection(section);
            QCoreApplication::processEvents();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template <typename Pane> Pane* pane(PreferencesSection section) const
    {
        return qobject_cast<Pane*>(view_->pane(section));
    }

    // Every control of the window whose value the wheel could change, with the pane it is on.
    struct Control {
        QString name;
        PreferencesSection section;
        std::function<QWidget*(const PreferencesWheelTest&)> find;
        // A picked drop-down changes by the wheel as Qt's do; the steppers never take the wheel.
        bool wheelsWhenPicked;
    };
    static QList<Control> controls()
    {
        using S = PreferencesSection;
        using T = PreferencesWheelTest;
        const auto meetings = [](const T& t) { return t.pane<MeetingsPane>(S::meetings); };
        const auto reminders = [meetings](const T& t) { return meetings(t)->reminders(); };
        const auto joining = [](const T& t) { return t.pane<JoiningPane>(S::joining); };
        QList<Control> controls{
            {u"Show upcoming"_s, S::meetings, [=](const T& t) { return meetings(t)->daysAheadStepper(); }, false},
            {u"Show past"_s, S::meetings, [=](const T& t) { return meetings(t)->daysBackStepper(); }, false},
            {u"Order"_s, S::meetings, [=](const T& t) { return meetings(t)->orderPicker()->comboBox(); }, true},
            {u"Row size"_s, S::meetings, [=](const T& t) { return meetings(t)->rowSizePicker()->comboBox(); }, true},
            {u"Icon style"_s, S::meetings, [=](const T& t) { return meetings(t)->iconStylePicker()->comboBox(); },
             true},
            {u"Title style"_s, S::meetings, [=](const T& t) { return meetings(t)->titleStylePicker()->comboBox(); },
             true},
            {u"Longest title"_s, S::meetings, [=](const T& t) { return meetings(t)->titleLengthStepper(); }, false},
            {u"Time style"_s, S::meetings, [=](const T& t) { return meetings(t)->timeStylePicker()->comboBox(); },
             true},
            {u"Remind me with"_s, S::meetings, [=](const T& t) { return reminders(t)->modePicker()->comboBox(); },
             true},
            {u"Remind me"_s, S::meetings, [=](const T& t) { return reminders(t)->leadTimeStepper(); }, false},
            {u"Default snooze"_s, S::meetings, [=](const T& t) { return reminders(t)->snoozeStepper(); }, false},
            {u"Keep on screen until"_s, S::meetings, [=](const T& t) { return reminders(t)->keepOnScreenStepper(); },
             false},
            {u"Only meetings with at least"_s, S::meetings,
             [=](const T& t) { return reminders(t)->minimumAttendeesStepper(); }, false},
            {u"Stack reminders"_s, S::meetings, [=](const T& t) { return reminders(t)->stackPicker()->comboBox(); },
             true},
            {u"Browser"_s, S::joining, [=](const T& t) { return joining(t)->browserPicker(); }, true},
        };
        for (const MeetingPlatform platform : EnumCases<MeetingPlatform>::values)
            controls.append({u"Platform "_s + rawValue(platform), S::joining,
                             [=](const T& t) { return joining(t)->platformPicker(platform); }, true});
        controls.append({u"Starts"_s, S::joining, [=](const T& t) { return joining(t)->startsPicker(); }, true});
        controls.append({u"Time zone"_s, S::general,
                         [](const T& t) { return t.pane<GeneralPane>(S::general)->timeZoneModePicker(); }, true});
        return controls;
    }

    // Notches each way over `control`, which the user has not picked: nothing changes, nothing is
    // saved, the page scrolls where it can. Returns the notches after which the page moved.
    int wheelOverUnpicked(QWidget* control)
    {
        QScrollArea* area = test::scrollAreaOf(control);
        if (!area) {
            ADD_FAILURE() << "not on a scrolling page";
            return 0;
        }
        QScrollBar* bar = area->verticalScrollBar();
        view_->sidebar()->setFocus(Qt::OtherFocusReason);
        EXPECT_TRUE(view_->sidebar()->hasFocus());
        int scrolled = 0;
        for (const Wheel wheel : {Wheel::down, Wheel::up}) {
            SCOPED_TRACE(test::nameOf(wheel));
            const test::WheelPlacement placement = test::placeForWheel(area, control, wheel);
            if (!placement.shows) {
                ADD_FAILURE() << "does not show whole on its page";
                continue;
            }
            const QString value = valueOf(control);
            const QByteArray saved = world_.settingsBytes();
            const int announced = world_.settingsChangedCalls;
            const int page = bar->value();
            const VantorySettings draft = view_->controller().draft();
            QWidget* under = test::turnWheelOver(control, wheel);
            if (!test::isUnderPointer(control, under)) {
                ADD_FAILURE() << "the pointer is over " << under->metaObject()->className();
                continue;
            }
            EXPECT_EQ(valueOf(control), value);
            EXPECT_TRUE(world_.settingsBytes() == saved) << "the settings file changed";
            EXPECT_EQ(world_.settingsChangedCalls, announced);
            EXPECT_FALSE(control->hasFocus());
            EXPECT_TRUE(view_->controller().draft() == draft) << "the draft changed";
            if (placement.pageCanMove) {
                EXPECT_NE(bar->value(), page) << "the page did not scroll";
                EXPECT_EQ(bar->value() > page, wheel == Wheel::down) << "the page scrolled the wrong way";
                ++scrolled;
            }
        }
        return scrolled;
    }

    // One notch over a drop-down the user picked changes it and saves, as before.
    void wheelOverPicked(QComboBox* box)
    {
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
        const Wheel wheel = box->currentIndex() < box->count() - 1 ? Wheel::down : Wheel::up;
        ASSERT_TRUE(test::placeForWheel(test::scrollAreaOf(box), box, wheel).shows);
        const QString value = box->currentText();
        const QByteArray saved = world_.settingsBytes();
        ASSERT_TRUE(test::isUnderPointer(box, test::turnWheelOver(box, wheel)));
        EXPECT_NE(box->currentText(), value);
        EXPECT_FALSE(world_.settingsBytes() == saved) << "not saved";
    }

    test::PreferencesWorld world_;
    VantorySettings stored_;
    std::unique_ptr<PreferencesView> view_;
};

// With the pointer resting over a control of any pane and no click, the wheel scrolls the page and
// changes nothing: not the control, not the settings file. Once the user picked a drop-down the
// wheel changes it. Picker rows the Joining pane makes again as platforms move between its lists
// follow the same rule.
TEST_F(PreferencesWheelTest, TheWheelChangesOnlyAControlTheUserPickedAndElseScrollsThePage)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const QList<Control> table = controls();

    // The table holds every such control of the window, each once.
    QSet<const QWidget*> listed;
    for (const Control& each : table)
        if (QWidget* control = each.find(*this))
            listed.insert(control);
    QSet<const QWidget*> found;
    for (const PreferencesSection section : EnumCases<PreferencesSection>::values)
        for (const QWidget* widget : view_->pane(section)->findChildren<QWidget*>())
            if (FocusedWheel::isValueControl(widget) || qobject_cast<const ValueStepper*>(widget)) {
                found.insert(widget);
                EXPECT_TRUE(listed.contains(widget)) << "not in the table: " << widget->accessibleName().toStdString()
                                                     << " (" << widget->metaObject()->className() << ")";
            }
    EXPECT_EQ(found, listed) << "the table lists controls the panes do not hold";
    EXPECT_EQ(listed.size(), table.size()) << "a control is missing or listed twice";

    QList<QPointer<QComboBox>> openedWith;
    for (const MeetingPlatform platform : EnumCases<MeetingPlatform>::values)
        openedWith.append(pane<JoiningPane>(PreferencesSection::joining)->platformPicker(platform));
    int pickersMadeLater = 0;
    int controlsOnScrollingPages = 0;
    for (const Control& each : table) {
        SCOPED_TRACE(each.name.toStdString());
        view_->controller().setSelectedSection(each.section);
        QCoreApplication::processEvents();
        QWidget* control = each.find(*this);
        if (!control) {
            ADD_FAILURE() << "no such control";
            continue;
        }
        ASSERT_TRUE(control->isVisible());
        ASSERT_TRUE(control->isEnabled());
        if (each.name.startsWith(u"Platform "_s) && !openedWith.contains(control))
            ++pickersMadeLater;
        if (wheelOverUnpicked(control) > 0)
            ++controlsOnScrollingPages;
        if (each.wheelsWhenPicked) {
            auto* box = qobject_cast<QComboBox*>(control);
            ASSERT_TRUE(box);
            wheelOverPicked(box);
            // Back as stored, from another writer, for the next control.
            ASSERT_EQ(world_.settingsStore->save(stored_), std::nullopt);
            ASSERT_TRUE(test::waitFor([&] { return view_->controller().draft() == stored_; }));
            QCoreApplication::processEvents();
        }
    }
    EXPECT_GT(pickersMadeLater, 0) << "no picker row made after the window opened was tried";
    EXPECT_EQ(controlsOnScrollingPages, table.size()) << "some page did not scroll at the smallest window";
}

} // namespace
} // namespace vantory
