/*
 * Builds the rows once and then moves data in a circle: a control's signal writes one field
 * through the controller's editDraft, and when the controller reports draftChanged, showDraft
 * refills the controls from the whole draft. The card options' disclosure has a circle of its own
 * through setDisclosed, disclosureChanged and showDisclosure. The two meet in the card group: the
 * reminder mode decides whether the group shows, the disclosure whether the options inside it
 * show. Both fill methods also run at the end of the constructor, because the signals report later
 * changes only.
 */
#include "Vantory/Preferences/RemindersSection.h"

#include "SettingsCore/Preferences/SettingsValueText.h"
#include "SettingsCore/Record/NotificationSettings.h"
#include "Vantory/Preferences/DisclosureButton.h"
#include "Vantory/Preferences/PreferencePicker.h"
#include "Vantory/Preferences/PreferenceRowStyle.h"
#include "Vantory/Preferences/PreferencesController.h"
#include "Vantory/Preferences/ValueStepper.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantory {

namespace {

// The text is shown literally, never read as rich text. The colour is set as a palette role and
// not as a fixed colour, so the caption follows a change between light and dark without further
// code.
QLabel* captionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(PreferenceRowStyle::caption(label->font()));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A stepper that writes one whole-number field of the reminder settings.
ValueStepper* notificationStepper(PreferencesController& controller, const QString& title, qint64 minimum,
                                  qint64 maximum, QString (*text)(qint64), qint64 NotificationSettings::*field,
                                  QWidget* parent)
{
    auto* stepper = new ValueStepper(title, minimum, maximum, text, parent);
    // The field travels as a pointer to member, so one handler serves all the steppers: made with
    // `snoozeMinutes`, an edit to 5 sets `settings.notifications.snoozeMinutes` to 5 and touches
    // nothing else. The handler keeps a reference to the controller, which must therefore outlive
    // `parent`, the context that ends the connection.
    QObject::connect(stepper, &ValueStepper::valueEdited, parent, [&controller, field](qint64 value) {
        // Captures by reference, so editDraft has to run it before this handler returns.
        controller.editDraft([&](VantorySettings& settings) { settings.notifications.*field = value; });
    });
    return stepper;
}

} // namespace

// The result is in ascending order without duplicates. A stored 15 lands between 10 and 20; a
// stored 30 is among the usual choices already and leaves the list as it is.
QList<qint64> RemindersSection::stackAfterChoices(qint64 current)
{
    // A copy, so that the shared list never gains a stored value.
    QList<qint64> choices = NotificationSettings::stackAfterChoices;
    if (!choices.contains(current)) {
        choices.append(current);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

// The control pointers have no initial value in the class, and showDraft and showDisclosure use
// them unchecked. Each control must therefore be created above those two calls at the end. The
// controller is kept by reference and must outlive the section.
RemindersSection::RemindersSection(PreferencesController& controller, QWidget* parent)
    : PreferencesFormSection(tr("Reminders"), parent),
      controller_(controller)
{
    mode_ = new PreferencePicker(tr("Remind me with"), {}, this);
    // The picker carries plain qint64 values, so each mode goes in as its enum number and the
    // handler below casts it back.
    QList<PreferencePicker::Choice> modes;
    for (const NotificationMode mode : allNotificationModes)
        modes.append({displayName(mode), qint64(mode)});
    // The 0 is only a starting value; showDraft selects the draft's mode before the constructor
    // ends.
    mode_->setChoices(modes, 0);
    connect(mode_, &PreferencePicker::chosen, this, [this](qint64 value) {
        // The mode's setter keeps the kind of reminder while they are off.
        controller_.editDraft(
            [&](VantorySettings& settings) { settings.notifications.setMode(NotificationMode(value)); });
    });
    addRow(mode_);

    // Lead time may be 0 minutes, while the snooze and keep-on-screen steppers below start at 1.
    leadTime_ = notificationStepper(controller, tr("Remind me"), 0, 60, SettingsValueText::leadTime,
                                    &NotificationSettings::leadTimeMinutes, this);
    addRow(leadTime_);

    // The box and its caption share one widget, so they are added as a single row with their own
    // tight spacing of 2.
    auto* redactRow = new QWidget(this);
    auto* redactLayout = new QVBoxLayout(redactRow);
    redactLayout->setContentsMargins(0, 0, 0, 0);
    redactLayout->setSpacing(2);
    redactTitles_ = new QCheckBox(tr("Hide meeting titles"), redactRow);
    // Toggled, as a screen reader's action changes it too; the draft fills it under a blocker.
    connect(redactTitles_, &QCheckBox::toggled, this, [this](bool on) {
        controller_.editDraft([&](VantorySettings& settings) { settings.notifications.redactTitles = on; });
    });
    redactLayout->addWidget(redactTitles_);
    QLabel* redactCaption = captionLabel(
        tr("Shows “Upcoming meeting” on reminders (“Meeting” a minute after it starts) and “Meeting” as the "
           "menu-bar title — useful while sharing your screen."),
        redactRow);
    // Under the label, not under the box.
    const int indent =
        style()->pixelMetric(QStyle::PM_IndicatorWidth) + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    // Both widths differ between styles, so the indent is summed and not fixed: a 16 pixel box
    // with a spacing of 6 moves the caption 22 pixels in.
    redactCaption->setContentsMargins(indent, 0, 0, 0);
    redactLayout->addWidget(redactCaption);
    addRow(redactRow);

    // Holds the disclosure button and the options together, so showDraft can hide both with one
    // call while showDisclosure hides the options alone.
    cardGroup_ = new QWidget(this);
    auto* group = new QVBoxLayout(cardGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    cardOptionsToggle_ = new DisclosureButton(tr("Reminder card options"), 10, cardGroup_);
    // The click changes no widget itself. It flips the state the controller holds, and the button
    // and options follow when disclosureChanged arrives, so the two cannot drift apart.
    connect(cardOptionsToggle_, &QToolButton::clicked, this, [this] {
        controller_.setDisclosed(PreferencesDisclosure::reminderCardOptions,
                                 !controller_.isDisclosed(PreferencesDisclosure::reminderCardOptions));
    });
    group->addWidget(cardOptionsToggle_);

    cardOptions_ = new QWidget(cardGroup_);
    auto* options = new QVBoxLayout(cardOptions_);
    options->setContentsMargins(16, 0, 0, 0);
    options->setSpacing(8);
    auto* snoozeRow = new QWidget(cardOptions_);
    auto* snoozeLayout = new QVBoxLayout(snoozeRow);
    snoozeLayout->setContentsMargins(0, 0, 0, 0);
    snoozeLayout->setSpacing(2);
    snooze_ = notificationStepper(controller, tr("Default snooze"), 1, 60, SettingsValueText::minutes,
                                  &NotificationSettings::snoozeMinutes, snoozeRow);
    snoozeLayout->addWidget(snooze_);
    snoozeLayout->addWidget(captionLabel(
        tr("Snooze uses this when the card’s countdown is at least this long; otherwise 1 minute. The arrow beside "
           "Snooze picks another length. From 30 seconds before the start, including a snooze that comes back "
           "then, cards have no Snooze button."),
        snoozeRow));
    options->addWidget(snoozeRow);
    keepOnScreen_ =
        notificationStepper(controller, tr("Keep on screen until"), 1, 60, SettingsValueText::minutesAfterStart,
                            &NotificationSettings::autoDismissAfterStartMinutes, cardOptions_);
    options->addWidget(keepOnScreen_);
    // This one counts people and not minutes, hence its own range of 0 to 20.
    minimumAttendees_ =
        notificationStepper(controller, tr("Only meetings with at least"), 0, 20, SettingsValueText::minimumAttendees,
                            &NotificationSettings::minAttendeesForNotification, cardOptions_);
    options->addWidget(minimumAttendees_);
    // Stays without choices until showDraft, because the list offered depends on the value stored
    // in the draft.
    stack_ = new PreferencePicker(tr("Stack reminders"),
                                  tr("Several cards fold into one stack, with the meeting you join most on top."),
                                  cardOptions_);
    connect(stack_, &PreferencePicker::chosen, this, [this](qint64 seconds) {
        controller_.editDraft([&](VantorySettings& settings) { settings.notifications.stackAfterSeconds = seconds; });
    });
    options->addWidget(stack_);
    group->addWidget(cardOptions_);
    addRow(cardGroup_);

    connect(&controller_, &PreferencesController::draftChanged, this, &RemindersSection::showDraft);
    // The signal carries which disclosure changed, and those of other sections are passed over.
    connect(&controller_, &PreferencesController::disclosureChanged, this, [this](PreferencesDisclosure which) {
        if (which == PreferencesDisclosure::reminderCardOptions)
            showDisclosure();
    });
    showDraft();
    showDisclosure();
}

// Three cases follow from the mode. Off greys out the lead time and hides the card group; system
// notifications enable the lead time but still hide the group; reminder cards enable the one and
// show the other. Hidden controls are filled all the same, so they are right when the group
// appears.
void RemindersSection::showDraft()
{
    const NotificationSettings& settings = controller_.draft().notifications;
    const NotificationMode mode = settings.mode();
    mode_->setCurrent(qint64(mode));
    leadTime_->setValue(settings.leadTimeMinutes);
    leadTime_->setEnabled(mode != NotificationMode::off);
    {
        // setChecked emits toggled when the state changes, which would send the draft's own value
        // back as an edit. The block ends with this scope, so the user's next click is heard
        // again.
        const QSignalBlocker blocker(redactTitles_);
        redactTitles_->setChecked(settings.redactTitles);
    }
    // The card options exist only for reminder cards; their open state stays with the controller.
    cardGroup_->setVisible(mode == NotificationMode::inApp);
    snooze_->setValue(settings.snoozeMinutes);
    keepOnScreen_->setValue(settings.autoDismissAfterStartMinutes);
    minimumAttendees_->setValue(settings.minAttendeesForNotification);
    // Rebuilt on each call, since a stored value outside the usual choices adds an entry and a
    // later draft may no longer need it. List and selection are handed over together, so the
    // selected value is among the choices.
    QList<PreferencePicker::Choice> stackChoices;
    for (const qint64 seconds : stackAfterChoices(settings.stackAfterSeconds))
        stackChoices.append({SettingsValueText::stackAfter(seconds), seconds});
    stack_->setChoices(stackChoices, settings.stackAfterSeconds);
}

// Sets the button and the options from the same value. Inside a hidden card group setVisible(true)
// shows nothing yet, but Qt remembers it, so open options reappear with the group.
void RemindersSection::showDisclosure()
{
    const bool open = controller_.isDisclosed(PreferencesDisclosure::reminderCardOptions);
    cardOptionsToggle_->setOpen(open);
    cardOptions_->setVisible(open);
}

} // namespace vantory
