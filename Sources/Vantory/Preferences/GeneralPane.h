#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace vantory {

class PreferencesController;
class PreferencesFormSection;
class TimeZoneSelector;

// The General section: "Open at login" (the login item itself, the draft only mirrors it), the
// clock and time-zone settings with the zone list, and the reset of every setting after a
// confirmation. Shows the draft; every change is an edit of it, saved at once.
class GeneralPane : public QWidget {
    Q_OBJECT

public:
    explicit GeneralPane(PreferencesController& controller, QWidget* parent = nullptr);

    // The parts, for tests.
    QCheckBox* openAtLoginToggle() const { return openAtLogin_; }
    QLabel* loginExplanation() const { return loginExplanation_; }
    QLabel* loginError() const { return loginError_; }
    QCheckBox* use24HourToggle() const { return use24Hour_; }
    QComboBox* timeZoneModePicker() const { return timeZoneMode_; }
    TimeZoneSelector* timeZoneSelector() const { return timeZoneSelector_; }
    QLabel* timeFooter() const;
    QPushButton* resetButton() const { return resetButton_; }
    // The confirmation while it is open; none otherwise.
    QMessageBox* resetDialog() const { return resetDialog_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDraft();
    void showLoginItem();
    void confirmReset();

    PreferencesController& controller_;
    QCheckBox* openAtLogin_ = nullptr;
    QLabel* loginExplanation_ = nullptr;
    QLabel* loginError_ = nullptr;
    QCheckBox* use24Hour_ = nullptr;
    QComboBox* timeZoneMode_ = nullptr;
    TimeZoneSelector* timeZoneSelector_ = nullptr;
    PreferencesFormSection* timeSection_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    QMessageBox* resetDialog_ = nullptr;
};

} // namespace vantory
