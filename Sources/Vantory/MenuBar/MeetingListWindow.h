#pragma once

#include <QWidget>

namespace vantory {

// The meeting list in a window of its own: the detached list and the test window of automated
// runs. Made anew for each opening, hidden (not destroyed) when closed.
class MeetingListWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 460;
    static constexpr int defaultHeight = 640;
    static constexpr int minimumWidth = 380;
    static constexpr int minimumHeight = 460;

    // Takes ownership of `content`.
    explicit MeetingListWindow(QWidget* content, const QString& title, QWidget* parent = nullptr);

Q_SIGNALS:
    // The user or the program closed the window.
    void closed(vantory::MeetingListWindow* window);

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace vantory
