#pragma once

#include <QWidget>

class QLabel;

namespace vantory {

// The red line above the pane while the last save failed: a warning glyph and the store's reason
// as plain text, at most two lines. Hidden while there is no message.
class PreferencesErrorCaption : public QWidget {
    Q_OBJECT

public:
    explicit PreferencesErrorCaption(QWidget* parent = nullptr);

    // Empty: hidden.
    void setMessage(const QString& message);
    QString message() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintGlyph();

    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
};

} // namespace vantory
