#pragma once

#include <QWidget>

class QCheckBox;

namespace vantory {

class MenuBarPreview;
class PreferencePicker;
class PreferencesController;
class RemindersSection;
class ShortcutRows;
class ValueStepper;
class ViewClock;

// The Meetings section of the preferences window: the meeting list (its shortcut, how many days
// it covers, its order and row size), the menu-bar icon, the next meeting beside it with a live
// preview of that title, and the reminders. It owns no state: it shows the controller's draft,
// and every change goes through the controller, which saves it. The preview is worked out again
// whenever the draft changes or the pane is shown, with the clock given (the real one by default).
class MeetingsPane : public QWidget {
    Q_OBJECT

public:
    explicit MeetingsPane(PreferencesController& controller, QWidget* parent = nullptr,
                          const ViewClock* clock = nullptr);

    // The parts, for tests.
    ShortcutRows* shortcutRows() const { return shortcutRows_; }
    ValueStepper* daysAheadStepper() const { return daysAhead_; }
    ValueStepper* daysBackStepper() const { return daysBack_; }
    PreferencePicker* orderPicker() const { return order_; }
    PreferencePicker* rowSizePicker() const { return rowSize_; }
    PreferencePicker* iconStylePicker() const { return iconStyle_; }
    QCheckBox* weekdayBox() const { return weekday_; }
    QCheckBox* showNextMeetingBox() const { return showNextMeeting_; }
    QWidget* nextMeetingGroup() const { return nextMeetingGroup_; }
    PreferencePicker* titleStylePicker() const { return titleStyle_; }
    ValueStepper* titleLengthStepper() const { return titleLength_; }
    PreferencePicker* timeStylePicker() const { return timeStyle_; }
    QCheckBox* joinButtonBox() const { return joinButton_; }
    MenuBarPreview* preview() const { return preview_; }
    RemindersSection* reminders() const { return reminders_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeMeetingListSection();
    QWidget* makeMenuBarIconSection();
    QWidget* makeNextMeetingSection();
    void showDraft();
    void showPreview();

    PreferencesController& controller_;
    const ViewClock& clock_;
    ShortcutRows* shortcutRows_ = nullptr;
    ValueStepper* daysAhead_ = nullptr;
    ValueStepper* daysBack_ = nullptr;
    PreferencePicker* order_ = nullptr;
    PreferencePicker* rowSize_ = nullptr;
    PreferencePicker* iconStyle_ = nullptr;
    QCheckBox* weekday_ = nullptr;
    QCheckBox* showNextMeeting_ = nullptr;
    QWidget* nextMeetingGroup_ = nullptr;
    PreferencePicker* titleStyle_ = nullptr;
    ValueStepper* titleLength_ = nullptr;
    PreferencePicker* timeStyle_ = nullptr;
    QCheckBox* joinButton_ = nullptr;
    MenuBarPreview* preview_ = nullptr;
    RemindersSection* reminders_ = nullptr;
};

} // namespace vantory
