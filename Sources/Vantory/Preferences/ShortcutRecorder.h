#pragma once

#include "SettingsCore/Shortcuts/HotkeyAction.h"
#include "SettingsCore/Shortcuts/HotkeyRegistrationStatus.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vantory {

class HotkeyRegistrationModel;
class KeyboardLayoutKeyLabel;

// The row that records the global shortcut of one hot-key action: "Show or hide Vantory   Super+Shift+O".
//
// Use: make one per action, show the draft's text with setText (which never emits), and write the
// draft when textEdited arrives (a recorded shortcut or the empty text of a removed one). The row
// reads the action's registration status from the model itself and shows its problem in orange.
//
// Clicking the button starts recording. While recording, every key press of the application comes
// here and no further (so Return and Escape never reach a dialog's buttons): Escape cancels,
// Backspace or Delete remove the shortcut, a key with Super, Control or Alt records it, anything
// else beeps and recording goes on; a modifier pressed alone is ignored. A mouse press anywhere in
// the application, another window taking the focus, hiding the row or destroying it ends recording
// without a change; the mouse press still reaches what was clicked. While any recorder records,
// the model's recorder count is above 0 and the hot-key manager holds no global hot key; every way
// out of recording lowers it again, once.
//
// Key caps follow the keyboard layout: "cmd+q" shows Super+Q on a US layout and Super+A on a French one,
// relabelled when the layout changes. `keyboard` may be null (no X server): key names then show in
// upper case. GUI thread only.
class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    // The model must outlive the row, as must `keyboard` unless null.
    ShortcutRecorder(HotkeyAction action, HotkeyRegistrationModel& hotkeys, KeyboardLayoutKeyLabel* keyboard,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    HotkeyAction action() const { return action_; }
    // Shows the shortcut text of the draft; never emits textEdited.
    void setText(const QString& text);
    const QString& text() const { return text_; }

    bool isRecording() const { return recording_; }
    // As a click on the button does; nothing while recording or disabled.
    void startRecording();
    // Ends recording without a change; nothing when not recording.
    void stopRecording();

    // What the button reads now: "Type shortcut…", the shortcut's symbols or "Record Shortcut".
    QString buttonText() const;
    // The orange line under the row, or nothing.
    std::optional<QString> problemText() const;

    QPushButton* recordButton() const { return recordButton_; }
    QToolButton* removeButton() const { return removeButton_; }

Q_SIGNALS:
    // The user recorded a shortcut (its canonical text) or removed it (the empty text).
    void textEdited(const QString& text);
    void recordingChanged(bool recording);
    // A key that cannot carry a shortcut was pressed while recording (the beep sounded).
    void keyRejected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void handleKeyPress(const QKeyEvent& event);
    // Installs the key and mouse filter and raises the recorder count; stopMonitor undoes both,
    // each at most once.
    void startMonitor();
    void stopMonitor();
    void edit(const QString& text);
    std::optional<QString> symbols() const;
    bool isInvalid() const;
    void refresh();

    const HotkeyAction action_;
    const QString title_;
    QPointer<HotkeyRegistrationModel> hotkeys_;
    QPointer<KeyboardLayoutKeyLabel> keyboard_;
    QString text_;
    bool recording_ = false;
    bool filterInstalled_ = false;
    bool countRaised_ = false;

    QToolButton* removeButton_;
    QPushButton* recordButton_;
    QWidget* problemRow_;
    QLabel* problemIcon_;
    QLabel* problemLabel_;
};

} // namespace vantory
