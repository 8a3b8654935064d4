#pragma once

#include "SettingsCore/Shortcuts/HotkeyRegistrations.h"

#include <QObject>

namespace vantory {

// The registrations the preferences window shows, and how many shortcut recorders are listening.
// One instance is shared by the hot-key manager and the preferences window; GUI thread only.
// Each signal is emitted after its value has changed, never for an assignment of the same value.
class HotkeyRegistrationModel : public QObject {
    Q_OBJECT

public:
    explicit HotkeyRegistrationModel(QObject* parent = nullptr);

    const HotkeyRegistrations& registrations() const { return registrations_; }
    void setRegistrations(const HotkeyRegistrations& registrations);

    int activeRecorderCount() const { return activeRecorderCount_; }
    bool isRecording() const { return activeRecorderCount_ > 0; }
    void beginRecording();
    // Unbalanced calls stop at 0.
    void endRecording();

Q_SIGNALS:
    void registrationsChanged(const vantory::HotkeyRegistrations& registrations);
    void activeRecorderCountChanged(int count);

private:
    HotkeyRegistrations registrations_;
    int activeRecorderCount_ = 0;
};

} // namespace vantory
