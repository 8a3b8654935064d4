#pragma once

#include <QWidget>

namespace vantory {

// The floating window of the reminder cards: frameless, above other windows, transparent around
// the cards, and never taking the keyboard focus: showing it leaves the focus in the window the
// user works in, and clicks on its buttons do not move it either.
class ReminderPanelWindow : public QWidget {
    Q_OBJECT

public:
    explicit ReminderPanelWindow(QWidget* parent = nullptr);
};

} // namespace vantory
