#pragma once

#include "Vantory/Shell/VantoryPanel.h"

namespace vantory {

// The floating window of the reminder cards: a floating panel, transparent around the cards,
// placed by its controller at the top right of the screen, that never takes the keyboard.
class ReminderPanelWindow : public VantoryPanel {
    Q_OBJECT

public:
    explicit ReminderPanelWindow(QWidget* parent = nullptr);
};

} // namespace vantory
