#pragma once

#include <QList>
#include <QObject>
#include <QPalette>

#include <utility>

class QWidget;

namespace vantory {

// Keeps one palette role of a widget in a colour chosen from the rest of its palette (an error red
// that is lighter on a dark window), and chooses again whenever that palette changes, as on a live
// switch of scheme: a colour set once would stay the old scheme's.
class SchemeTextColor : public QObject {
    Q_OBJECT

public:
    using Choice = QColor (*)(const QPalette&);

    // Follows from now on, for as long as `widget` lives. Several roles of one widget are kept
    // together (a caption's colour and, on the same label, an error's), each by its latest choice.
    static void follow(QWidget* widget, QPalette::ColorRole role, Choice choice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit SchemeTextColor(QWidget* widget);
    void apply();

    QWidget* widget_;
    QList<std::pair<QPalette::ColorRole, Choice>> choices_;
};

} // namespace vantory
