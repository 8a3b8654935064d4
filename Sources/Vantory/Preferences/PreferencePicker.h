#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

class QComboBox;
class QLabel;

namespace vantory {

// A labelled choice of one value from a list: "Order   [Upcoming first ▾]", with an optional
// caption under the label. Values are whole numbers (an enumeration's position, a number of
// seconds). GUI thread only.
class PreferencePicker : public QWidget {
    Q_OBJECT

public:
    using Choice = std::pair<QString, qint64>;

    explicit PreferencePicker(const QString& title, const QString& caption = {}, QWidget* parent = nullptr);

    // Replaces the choices and shows `current`; never emits chosen.
    void setChoices(const QList<Choice>& choices, qint64 current);
    // Shows `value` when it is one of the choices; never emits chosen.
    void setCurrent(qint64 value);
    qint64 current() const;
    QList<Choice> choices() const;

    QComboBox* comboBox() const { return comboBox_; }

Q_SIGNALS:
    // The user picked this value.
    void chosen(qint64 value);

private:
    QComboBox* comboBox_;
};

} // namespace vantory
