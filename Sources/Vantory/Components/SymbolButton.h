#pragma once

#include "Vantory/Shared/PanelStyle.h"

#include <QString>
#include <QToolButton>

namespace vantory {

// A borderless button showing one of our glyphs, 28 by 28, with a faint rounded highlight under
// the pointer. Its tooltip and accessible name are always set: an icon alone says nothing to a
// screen reader.
class SymbolButton : public QToolButton {
    Q_OBJECT

public:
    SymbolButton(const PanelStyle* style, QString symbol, qreal glyphSize, const QString& accessibleName,
                 const QString& toolTip, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    void setSymbol(QString symbol);

    QSize sizeHint() const override { return {28, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    const PanelStyle* style_;
    QString symbol_;
    qreal glyphSize_;
    // Focus reached by the keyboard shows; focus given on opening the panel does not.
    bool keyboardFocus_ = false;
};

} // namespace vantory
