#pragma once

#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkCacheCleaning.h"
#include "LauncherCore/CalendarLinks/Feeds/CalendarLinkSecretStoring.h"
#include "SharedCore/Uuid.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace vantory {

class SettingsStore;

// What the settings window says before the user changes anything while defaults stand in for a
// settings record that is not stored (a settings file moved away) and the keyring or the feed
// cache still holds calendar links these settings don't name. The user's first change ends the
// stand-in and the clean-up then removes them, so putting the file back first is what keeps them.
//
// GUI thread only. The settings store and the feed cache must outlive it.
class AbsentSettingsNotice : public QObject {
    Q_OBJECT

public:
    // Either source may be missing; then it holds nothing.
    AbsentSettingsNotice(SettingsStore& settingsStore, std::shared_ptr<CalendarLinkSecretStoring> secrets,
                         CalendarLinkCacheCleaning* cache, QObject* parent = nullptr);

    // While defaults stand in for an absent record, lists again the links the keyring and the feed
    // cache hold; `changed` follows once both lists are in. A newer look, or `stop`, overtakes it.
    void look();
    void stop();
    // The notice while it applies (read from the store each time), else nothing.
    std::optional<QString> text() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> list(quint64 generation);

    SettingsStore& settingsStore_;
    std::shared_ptr<CalendarLinkSecretStoring> secrets_;
    CalendarLinkCacheCleaning* cache_ = nullptr;
    QSet<Uuid> inKeyring_;
    QSet<Uuid> cached_;
    quint64 generation_ = 0;
};

} // namespace vantory
