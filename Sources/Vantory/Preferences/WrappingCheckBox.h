#pragma once

#include <QCheckBox>

namespace vantory {

// A check box whose text wraps over as many lines as the width it gets needs, the box beside the
// first line, instead of being cut at the edge of a narrow window. A click on any line toggles it,
// as on a one-line check box's text.
class WrappingCheckBox final : public QCheckBox {
    Q_OBJECT

public:
    explicit WrappingCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // One line's height, as a one-line check box has it.
    int lineHeight() const;
    // Where the text's lines go at `width`, and the rectangle they fill.
    QRect textArea(int width) const;
    QRect textBounds(int width) const;
    QRect boxRect() const;
};

} // namespace vantory
