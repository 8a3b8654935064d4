#pragma once

#include "Vantory/Preferences/PreferencesFormSection.h"

#include <QList>

class QCheckBox;

namespace vantory {

class DisclosureButton;
class PreferencePicker;
class PreferencesController;
class ValueStepper;

// The "Reminders" section at the end of the Meetings pane: how reminders come (nothing, system
// notifications or Vantory's reminder cards), how long before the start, whether titles are
// hidden, and, for reminder cards only, the card options behind a disclosure whose open state the
// controller keeps. It owns no state: it shows the controller's draft and edits it.
class RemindersSection : public PreferencesFormSection {
    Q_OBJECT

public:
    explicit RemindersSection(PreferencesController& controller, QWidget* parent = nullptr);

    // The stack choices offered, in seconds: the usual ones, with a stored value that is not among
    // them put in its place (45 gives 0, 10, 20, 30, 45, 60).
    static QList<qint64> stackAfterChoices(qint64 current);

    // The parts, for tests.
    PreferencePicker* modePicker() const { return mode_; }
    ValueStepper* leadTimeStepper() const { return leadTime_; }
    QCheckBox* redactTitlesBox() const { return redactTitles_; }
    DisclosureButton* cardOptionsToggle() const { return cardOptionsToggle_; }
    QWidget* cardOptions() const { return cardOptions_; }
    ValueStepper* snoozeStepper() const { return snooze_; }
    ValueStepper* keepOnScreenStepper() const { return keepOnScreen_; }
    ValueStepper* minimumAttendeesStepper() const { return minimumAttendees_; }
    PreferencePicker* stackPicker() const { return stack_; }

private:
    void showDraft();
    void showDisclosure();

    PreferencesController& controller_;
    PreferencePicker* mode_;
    ValueStepper* leadTime_;
    QCheckBox* redactTitles_;
    QWidget* cardGroup_;
    DisclosureButton* cardOptionsToggle_;
    QWidget* cardOptions_;
    ValueStepper* snooze_;
    ValueStepper* keepOnScreen_;
    ValueStepper* minimumAttendees_;
    PreferencePicker* stack_;
};

} // namespace vantory
