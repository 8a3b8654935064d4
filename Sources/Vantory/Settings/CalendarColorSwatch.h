#pragma once

#include <QAbstractButton>
#include <QColor>

namespace vantory {

// A filled circle as a flat button: the colour of a calendar, or one colour of the palette. A
// checked swatch wears a ring in the text colour (the colour in effect); checkable swatches tell
// assistive technology that way which one is selected.
class CalendarColorSwatch final : public QAbstractButton {
    Q_OBJECT

public:
    // `diameter` of the circle, `margin` of click target around it on every side.
    CalendarColorSwatch(int diameter, int margin, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int diameter_;
    int margin_;
    QColor color_;
};

} // namespace vantory
