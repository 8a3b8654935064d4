#pragma once

#include <QWidget>

class QLabel;

namespace vantory {

class ClampedLabel;

// The red line above the pane while the last save failed: a warning glyph and the store's reason
// as plain text, whole, on as many lines as it takes. Hidden while there is no message.
class PreferencesErrorCaption : public QWidget {
    Q_OBJECT

public:
    explicit PreferencesErrorCaption(QWidget* parent = nullptr);

    // Empty: hidden.
    void setMessage(const QString& message);
    QString message() const;
    // The text's label, for tests.
    QLabel* textLabel() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintGlyph();

    QLabel* icon_ = nullptr;
    ClampedLabel* text_ = nullptr;
};

} // namespace vantory
