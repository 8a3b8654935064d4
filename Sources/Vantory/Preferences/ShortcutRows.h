#pragma once

#include "SettingsCore/Shortcuts/ShortcutPlacement.h"

#include <QList>
#include <QWidget>

namespace vantory {

class PreferencesController;
class ShortcutRecorder;

// The shortcut rows of one section of the preferences: a ShortcutRecorder per action of the
// placement, in order, showing the controller's draft and writing a recorded or removed shortcut
// into it. Key caps come from the controller's keyboard layout service.
class ShortcutRows : public QWidget {
    Q_OBJECT

public:
    ShortcutRows(ShortcutPlacement placement, PreferencesController& controller, QWidget* parent = nullptr);

    const QList<ShortcutRecorder*>& recorders() const { return recorders_; }

private:
    void showDraft();

    PreferencesController& controller_;
    QList<ShortcutRecorder*> recorders_;
};

} // namespace vantory
