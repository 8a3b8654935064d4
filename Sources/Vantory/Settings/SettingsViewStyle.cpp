/*
 * Derives colours and fonts from the widget passed in, so results follow its palette and font at
 * the time of the call and do not update by themselves. Dimmed labels carry a property as a mark,
 * which lets recolorSecondary find them after a palette change.
 */
#include "Vantory/Settings/SettingsViewStyle.h"

#include "Vantory/Shell/Appearance.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace vantory::SettingsViewStyle {

namespace {

bool isDark(const QWidget& widget)
{
    return Appearance::isDarkPalette(widget.palette());
}

QFont scaled(const QWidget& widget, qreal factor, QFont::Weight weight = QFont::Normal)
{
    QFont font = widget.font();
    // A font sized in pixels reports a point size of -1, so the pixel size is scaled instead. With
    // a factor of 0.85, 10 pt becomes 8.5 pt, and 13 px becomes 11 px after rounding.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qRound(font.pixelSize() * factor));
    font.setWeight(weight);
    return font;
}

} // namespace

QColor secondaryText(const QWidget& widget)
{
    QColor color = widget.palette().color(QPalette::WindowText);
    // Replaces the alpha rather than multiplying it, so the result is 60 % whatever the palette's
    // own opacity.
    color.setAlphaF(0.6f);
    return color;
}

QColor red(const QWidget& widget)
{
    return isDark(widget) ? QColor(0xFF, 0x45, 0x3A) : QColor(0xD7, 0x00, 0x15);
}

QColor green(const QWidget& widget)
{
    return isDark(widget) ? QColor(0x30, 0xD1, 0x58) : QColor(0x24, 0x8A, 0x3D);
}

QColor yellow(const QWidget& widget)
{
    return isDark(widget) ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xE0, 0xA1, 0x00);
}

QFont caption(const QWidget& widget)
{
    return scaled(widget, 0.85);
}

QFont callout(const QWidget& widget)
{
    return scaled(widget, 0.95);
}

QFont headline(const QWidget& widget)
{
    return scaled(widget, 1.15, QFont::DemiBold);
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setText(text);
    return label;
}

QLabel* wrappingLabel(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    // Word wrap gives the label its height for a width; another size policy would drop that.
    label->setWordWrap(true);
    return label;
}

void setTextColor(QLabel& label, const QColor& color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, color);
    label.setPalette(palette);
}

void setSecondary(QLabel& label)
{
    label.setProperty("secondaryText", true);
    setTextColor(label, secondaryText(label));
}

void recolorSecondary(QWidget& root)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        // The colour comes from root, as a marked label's own palette already holds the old dimmed
        // colour. The search covers children at every depth but not root itself.
        if (label->property("secondaryText").toBool())
            setTextColor(*label, secondaryText(root));
    }
}

} // namespace vantory::SettingsViewStyle
