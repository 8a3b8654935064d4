#pragma once

#include <QWidget>

namespace vantory {

// A titled window of the application around one content widget that can be replaced: the settings
// and About windows. Closing (its button, or the desktop's close-window key) hides it; it is kept for
// the next opening. Its standard controls take
// the desktop's light or dark appearance, and follow it as it changes.
class AppWindow : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `content`. `resizable` false: only the close button besides the title.
    AppWindow(QWidget* content, const QString& title, bool resizable, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    // Puts `content` (taken over) in place of the current one, which is deleted.
    void setContent(QWidget* content);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* content_ = nullptr;
};

} // namespace vantory
