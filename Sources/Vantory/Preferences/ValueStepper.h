#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace vantory {

// A labelled whole number with up and down buttons: "Show upcoming   7 days ▴▾". The value shown is
// the one given, also outside the range (a stored value written by another version): it is neither
// clamped nor reported until the user steps, and a step from outside lands on the nearer bound.
// Arrow keys step too while it has the focus. GUI thread only.
class ValueStepper : public QWidget {
    Q_OBJECT

public:
    using ValueText = std::function<QString(qint64)>;

    ValueStepper(const QString& title, qint64 minimum, qint64 maximum, ValueText valueText, QWidget* parent = nullptr);

    // Shows the value; never emits valueEdited.
    void setValue(qint64 value);
    qint64 value() const { return value_; }
    qint64 minimum() const { return minimum_; }
    qint64 maximum() const { return maximum_; }
    // The text shown for the value now ("7 days").
    QString valueText() const;

    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

Q_SIGNALS:
    // The user stepped to this value.
    void valueEdited(qint64 value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void step(int direction);
    void refresh();

    const qint64 minimum_;
    const qint64 maximum_;
    const ValueText valueText_;
    qint64 value_;
    QLabel* valueLabel_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace vantory
