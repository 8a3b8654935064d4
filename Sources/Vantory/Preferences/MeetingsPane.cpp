/*
 * Builds a form of pickers, steppers and checkboxes over the settings draft held by a controller
 * and keeps them in step with it. The helpers tie each control to one draft field through an
 * accessor returning a reference to it, so a user's change becomes an editDraft call on that
 * field. In the other direction, draftChanged runs showDraft, which refills the controls and then
 * works out the preview text again. The constructor must build the sections before the first
 * showDraft, which dereferences their controls unchecked.
 */
#include "Vantory/Preferences/MeetingsPane.h"

#include "SettingsCore/Preferences/SettingsValueText.h"
#include "SharedCore/SystemTimeZone.h"
#include "Vantory/Preferences/MenuBarPreview.h"
#include "Vantory/Preferences/PreferencePicker.h"
#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Preferences/PreferencesFormSection.h"
#include "Vantory/Preferences/RemindersSection.h"
#include "Vantory/Preferences/ShortcutRows.h"
#include "Vantory/Preferences/ValueStepper.h"
#include "Vantory/Shared/ViewClock.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantory {

namespace {

// The cases of an enumeration in their order, each under its display name, valued by position.
template <typename E> QList<PreferencePicker::Choice> enumChoices()
{
    QList<PreferencePicker::Choice> choices;
    // The size is read before the append, so the first case gets 0, the second 1 and so on;
    // positionOf and caseAt count the same way.
    for (const E value : EnumCases<E>::values)
        choices.append({displayName(value), qint64(choices.size())});
    return choices;
}

// Inverse of caseAt. A value missing from the list gives the list's length, a position no choice
// has.
template <typename E> qint64 positionOf(E value)
{
    const auto& values = EnumCases<E>::values;
    return qint64(std::find(values.begin(), values.end(), value) - values.begin());
}

// The position must be one that enumChoices handed out, from 0 to one less than the number of
// cases.
template <typename E> E caseAt(qint64 position)
{
    return EnumCases<E>::values.at(size_t(position));
}

// A picker over an enumeration field of the draft.
template <typename E>
PreferencePicker* enumPicker(PreferencesController& controller, const QString& title,
                             const std::function<E&(VantorySettings&)>& field, QWidget* parent)
{
    // E has to be named by the caller, since it cannot be deduced from a lambda passed as the
    // accessor.
    auto* picker = new PreferencePicker(title, {}, parent);
    picker->setChoices(enumChoices<E>(), 0);
    // The accessor is captured by value because it is needed after this function returns, while
    // the controller is only referenced and has to outlive the connection. With parent as the
    // context, the connection ends when parent is destroyed.
    QObject::connect(picker, &PreferencePicker::chosen, parent, [&controller, field](qint64 position) {
        controller.editDraft([&](VantorySettings& settings) { field(settings) = caseAt<E>(position); });
    });
    return picker;
}

QCheckBox* toggle(PreferencesController& controller, const QString& title,
                  const std::function<bool&(VantorySettings&)>& field, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    // Toggled, not clicked: a screen reader's toggle action changes the box without a click. The
    // draft fills the box under a signal blocker.
    QObject::connect(box, &QCheckBox::toggled, parent, [&controller, field](bool on) {
        controller.editDraft([&](VantorySettings& settings) { field(settings) = on; });
    });
    return box;
}

ValueStepper* stepper(PreferencesController& controller, const QString& title, qint64 minimum, qint64 maximum,
                      QString (*text)(qint64), const std::function<qint64&(VantorySettings&)>& field, QWidget* parent)
{
    auto* stepper = new ValueStepper(title, minimum, maximum, text, parent);
    QObject::connect(stepper, &ValueStepper::valueEdited, parent, [&controller, field](qint64 value) {
        controller.editDraft([&](VantorySettings& settings) { field(settings) = value; });
    });
    return stepper;
}

// Shows a draft value without editing the draft. If showDraft ticks a box that was clear, an
// unblocked toggled signal would reach the handler made in toggle and call editDraft while other
// controls are still waiting to be filled. The blocker restores the box's earlier signal state on
// leaving the function.
void setChecked(QCheckBox* box, bool on)
{
    const QSignalBlocker blocker(box);
    box->setChecked(on);
}

} // namespace

// A clock that is passed in is kept by reference, so it must outlive the pane.
MeetingsPane::MeetingsPane(PreferencesController& controller, QWidget* parent, const ViewClock* clock)
    : QWidget(parent),
      controller_(controller),
      clock_(clock ? *clock : ViewClock::system())
{
    QVBoxLayout* form = makePreferencesForm(this);
    form->addWidget(makeMeetingListSection());
    form->addWidget(makeMenuBarIconSection());
    form->addWidget(makeNextMeetingSection());
    // Gets the controller itself, as showDraft does not fill this section.
    reminders_ = new RemindersSection(controller_, this);
    form->addWidget(reminders_);
    form->addStretch(1);

    connect(&controller_, &PreferencesController::draftChanged, this, &MeetingsPane::showDraft);
    // The signal reports later changes only, so the first fill is called by hand.
    showDraft();
}

QWidget* MeetingsPane::makeMeetingListSection()
{
    auto* section = new PreferencesFormSection(tr("Meeting list"), this);
    shortcutRows_ = new ShortcutRows(ShortcutPlacement::meetingList, controller_, section);
    section->addRow(shortcutRows_);
    // The accessor spells out its reference return type because a lambda without it would return a
    // copy, and the handler's assignment would not reach the draft.
    daysAhead_ = stepper(
        controller_, tr("Show upcoming"), GeneralSettings::daysAheadMin, GeneralSettings::daysAheadMax,
        SettingsValueText::daysAhead, [](VantorySettings& s) -> qint64& { return s.general.daysAhead; }, section);
    section->addRow(daysAhead_);
    daysBack_ = stepper(
        controller_, tr("Show past"), GeneralSettings::daysBackMin, GeneralSettings::daysBackMax,
        SettingsValueText::daysBack, [](VantorySettings& s) -> qint64& { return s.general.daysBack; }, section);
    section->addRow(daysBack_);
    order_ = enumPicker<MeetingListOrder>(
        controller_, tr("Order"), [](VantorySettings& s) -> MeetingListOrder& { return s.general.meetingListOrder; },
        section);
    section->addRow(order_);
    rowSize_ = enumPicker<RowDensity>(
        controller_, tr("Row size"), [](VantorySettings& s) -> RowDensity& { return s.general.rowDensity; }, section);
    section->addRow(rowSize_);
    return section;
}

QWidget* MeetingsPane::makeMenuBarIconSection()
{
    auto* section = new PreferencesFormSection(tr("Menu bar icon"), this);
    iconStyle_ = enumPicker<MenuBarIconStyle>(
        controller_, tr("Style"), [](VantorySettings& s) -> MenuBarIconStyle& { return s.menuBar.iconStyle; }, section);
    section->addRow(iconStyle_);
    weekday_ = toggle(
        controller_, tr("Show weekday"), [](VantorySettings& s) -> bool& { return s.menuBar.showsWeekdayInIcon; },
        section);
    section->addRow(weekday_);
    return section;
}

// Returns a plain column rather than the section, so that the preview can stand below the section
// instead of being one of its rows.
QWidget* MeetingsPane::makeNextMeetingSection()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* section = new PreferencesFormSection(tr("Next meeting in menu bar"), column);
    showNextMeeting_ = toggle(
        controller_, tr("Show next meeting"),
        [](VantorySettings& s) -> bool& { return s.general.showCountdownInMenuBar; }, section);
    section->addRow(showNextMeeting_);

    // Greyed out as a whole while the title is off.
    nextMeetingGroup_ = new QWidget(section);
    // The controls added here are children of the group, so Qt disables them along with it and
    // still remembers which of them were disabled on their own.
    auto* group = new QVBoxLayout(nextMeetingGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    titleStyle_ = enumPicker<MenuBarTitleStyle>(
        controller_, tr("Title"), [](VantorySettings& s) -> MenuBarTitleStyle& { return s.menuBar.titleStyle; },
        nextMeetingGroup_);
    group->addWidget(titleStyle_);
    titleLength_ = stepper(
        controller_, tr("Longest title"), 8, 60, SettingsValueText::characters,
        [](VantorySettings& s) -> qint64& { return s.menuBar.titleMaxLength; }, nextMeetingGroup_);
    group->addWidget(titleLength_);
    timeStyle_ = enumPicker<MenuBarTimeStyle>(
        controller_, tr("Time"), [](VantorySettings& s) -> MenuBarTimeStyle& { return s.menuBar.timeStyle; },
        nextMeetingGroup_);
    group->addWidget(timeStyle_);
    joinButton_ = toggle(
        controller_, tr("Join button when a meeting is about to start"),
        [](VantorySettings& s) -> bool& { return s.menuBar.showJoinButton; }, nextMeetingGroup_);
    group->addWidget(joinButton_);
    section->addRow(nextMeetingGroup_);
    layout->addWidget(section);

    // The footer: the title as the menu bar would show it.
    preview_ = new MenuBarPreview(column);
    layout->addWidget(preview_, 0, Qt::AlignLeft);
    return column;
}

void MeetingsPane::showDraft()
{
    const VantorySettings& draft = controller_.draft();
    daysAhead_->setValue(draft.general.daysAhead);
    daysBack_->setValue(draft.general.daysBack);
    order_->setCurrent(positionOf(draft.general.meetingListOrder));
    rowSize_->setCurrent(positionOf(draft.general.rowDensity));
    iconStyle_->setCurrent(positionOf(draft.menuBar.iconStyle));
    setChecked(weekday_, draft.menuBar.showsWeekdayInIcon);
    setChecked(showNextMeeting_, draft.general.showCountdownInMenuBar);
    nextMeetingGroup_->setEnabled(draft.general.showCountdownInMenuBar);
    titleStyle_->setCurrent(positionOf(draft.menuBar.titleStyle));
    // Kept as it is, only greyed out, while no event title is shown.
    titleLength_->setValue(draft.menuBar.titleMaxLength);
    // Both conditions count: with the eventTitle style chosen, redactTitles still greys the
    // stepper out. Enabling it inside a disabled group has no effect until the group is enabled
    // too.
    titleLength_->setEnabled(draft.menuBar.titleStyle == MenuBarTitleStyle::eventTitle
                             && !draft.notifications.redactTitles);
    timeStyle_->setCurrent(positionOf(draft.menuBar.timeStyle));
    setChecked(joinButton_, draft.menuBar.showJoinButton);
    showPreview();
}

// Takes the settings from the controller, not from the controls, and asks for the time and the
// zone on each call. No timer runs here, so the text stands still between calls.
void MeetingsPane::showPreview()
{
    preview_->setText(MenuBarPreview::previewText(controller_.draft(), clock_.now(), currentSystemTimeZone()));
}

void MeetingsPane::showEvent(QShowEvent* event)
{
    // The sample meeting lies ahead of the time the pane is looked at.
    showPreview();
    QWidget::showEvent(event);
}

} // namespace vantory
