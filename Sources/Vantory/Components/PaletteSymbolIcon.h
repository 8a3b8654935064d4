#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

class QAbstractButton;

namespace vantory {

// Keeps a button's icon one of our glyphs in a role of the button's own palette, painted again
// whenever that palette changes: an icon made once keeps the old scheme's colour after a switch
// (a black glyph on a dark window).
class PaletteSymbolIcon : public QObject {
    Q_OBJECT

public:
    static void set(QAbstractButton* button, const QString& symbol, QPalette::ColorRole role, int size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaletteSymbolIcon(QAbstractButton* button, const QString& symbol, QPalette::ColorRole role, int size);
    void paint();

    QAbstractButton* button_;
    QString symbol_;
    QPalette::ColorRole role_;
    int size_;
};

} // namespace vantory
