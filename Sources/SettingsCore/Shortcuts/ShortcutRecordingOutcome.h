#pragma once

#include "SettingsCore/Shortcuts/ShortcutModifier.h"

#include <QSet>
#include <QString>
#include <QtGlobal>

namespace vantory {

// What one key press means while the shortcut recorder is listening: store a new text and stop,
// stop without a change, store no shortcut and stop, or refuse the press (beep, keep listening).
class ShortcutRecordingOutcome {
public:
    enum class Kind { record, cancel, clear, reject };

    static ShortcutRecordingOutcome record(QString text) { return {Kind::record, std::move(text)}; }
    static ShortcutRecordingOutcome cancel() { return {Kind::cancel, {}}; }
    static ShortcutRecordingOutcome clear() { return {Kind::clear, {}}; }
    static ShortcutRecordingOutcome reject() { return {Kind::reject, {}}; }

    // keyCode is a ShortcutKeyCodes code; modifiers are those held down with the key.
    static ShortcutRecordingOutcome forKeyPress(quint16 keyCode, const QSet<ShortcutModifier>& modifiers);

    Kind kind() const { return kind_; }
    // The canonical text to store, for record only.
    const QString& text() const { return text_; }

    friend bool operator==(const ShortcutRecordingOutcome&, const ShortcutRecordingOutcome&) = default;

private:
    ShortcutRecordingOutcome(Kind kind, QString text) : kind_(kind), text_(std::move(text)) { }

    Kind kind_;
    QString text_;
};

} // namespace vantory
