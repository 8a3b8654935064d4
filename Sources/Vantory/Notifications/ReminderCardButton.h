#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

namespace vantory {

// A plain button of the reminder views, drawn by its label alone: a text, a chevron or a cross. The
// background (if any) belongs to whatever holds it. Never takes the keyboard focus.
class ReminderCardButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Glyph { none, chevronDown, xmark };

    ReminderCardButton(QWidget* parent = nullptr);

    // A text label with padding around it, at a fixed height.
    void setLabel(const QString& text, const QFont& font, QMargins padding, int height);
    // A glyph of `glyphSize` centred in a fixed frame.
    void setGlyph(Glyph glyph, qreal glyphSize, QSize frame);
    void setLabelColor(const QColor& color);
    // A filled rounded box behind the label (none by default).
    void setFill(const QColor& color, qreal cornerRadius);
    // Help text shown when the pointer rests on it, and what a screen reader says.
    void setHelp(const QString& toolTip, const QString& accessibleName = {});

    Glyph glyph() const { return glyph_; }
    const QColor& labelColor() const { return color_; }
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

    // Draws the glyph scaled into `target`.
    static void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& target, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_ = Glyph::none;
    qreal glyphSize_ = 9;
    QMargins padding_;
    QColor color_;
    QColor fill_ = Qt::transparent;
    qreal fillRadius_ = 0;
    QSize hint_;
};

} // namespace vantory
