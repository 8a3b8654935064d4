/*
 * Holds the current hot-key registrations and a count of active recorders, and signals changes to
 * both.
 */
#include "SettingsCore/Shortcuts/HotkeyRegistrationModel.h"

namespace vantory {

HotkeyRegistrationModel::HotkeyRegistrationModel(QObject* parent) : QObject(parent)
{
}

void HotkeyRegistrationModel::setRegistrations(const HotkeyRegistrations& registrations)
{
    // Stopping on an equal value keeps a repeated sync with the same outcome from notifying
    // listeners again.
    if (registrations_ == registrations)
        return;
    registrations_ = registrations;
    Q_EMIT registrationsChanged(registrations_);
}

void HotkeyRegistrationModel::beginRecording()
{
    ++activeRecorderCount_;
    Q_EMIT activeRecorderCountChanged(activeRecorderCount_);
}

void HotkeyRegistrationModel::endRecording()
{
    // An extra call returns without a signal, since the count stays 0.
    if (activeRecorderCount_ < 1)
        return;
    --activeRecorderCount_;
    Q_EMIT activeRecorderCountChanged(activeRecorderCount_);
}

} // namespace vantory
