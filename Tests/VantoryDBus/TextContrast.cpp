#include "VantoryDBus/TextContrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace vantory::test::TextContrast {

namespace {

using namespace Qt::StringLiterals;

double channel(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

QString describe(const QWidget& widget, const QString& text)
{
    const QString name =
        widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : widget.objectName();
    return name + u" “"_s + text.left(40) + u"”"_s;
}

class Reader {
public:
    Reader(QWidget& window, const QImage& image)
        : window_(window),
          image_(image.convertToFormat(QImage::Format_RGB32)),
          scale_(image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0)
    {
    }

    // The rectangle of `widget` in the image's pixels, cut to what of it is visible.
    QRect toImage(const QWidget& widget, const QRect& rect) const
    {
        // A window is all visible (tool tips report no visible region of their own). A part cut by
        // a scroll area's edge is read on the page that shows it whole.
        const QRect visible = &widget == &window_ ? rect : rect & widget.visibleRegion().boundingRect();
        if (visible.isEmpty() || visible != rect)
            return {};
        const QPoint origin = &widget == &window_ ? QPoint() : widget.mapTo(&window_, QPoint());
        const QRectF inWindow = QRectF(visible.translated(origin));
        const QRect pixels(
            QPoint(int(std::ceil(inWindow.left() * scale_)), int(std::ceil(inWindow.top() * scale_))),
            QPoint(int(std::floor(inWindow.right() * scale_)), int(std::floor(inWindow.bottom() * scale_))));
        return pixels & image_.rect();
    }

    // The text or glyph inside `rect` against the most frequent colour there.
    void ink(const QWidget& widget, const QRect& rect, const QString& what, double required)
    {
        const QRect pixels = toImage(widget, rect);
        if (pixels.width() < 3 || pixels.height() < 3)
            return;
        const QColor background = dominantColor(image_, pixels);
        appendStrongest(pixels, background, what, required);
    }

    // A glyph (a box's outline, an arrow) inside `box` against the most frequent colour around it.
    void glyph(const QWidget& widget, const QRect& box, const QRect& surroundings, const QString& what)
    {
        const QRect pixels = toImage(widget, box);
        const QRect around = toImage(widget, surroundings);
        if (pixels.width() < 3 || pixels.height() < 3 || around.isEmpty())
            return;
        const QColor background = dominantColor(image_, around);
        appendStrongest(pixels, background, what, 3.0);
    }

    // The pixel inside `pixels` that stands out most from `background`: the ink of a text or glyph.
    void appendStrongest(const QRect& pixels, const QColor& background, const QString& what, double required)
    {
        QColor best = background;
        double bestRatio = 1;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor pixel = QColor::fromRgb(image_.pixel(x, y));
                const double ratio = contrastRatio(pixel, background);
                if (ratio > bestRatio) {
                    bestRatio = ratio;
                    best = pixel;
                }
            }
        readings_.append({what, bestRatio, required, best, background});
    }

    void read(QWidget& widget)
    {
        if (auto* label = qobject_cast<QLabel*>(&widget)) {
            if (!label->text().isEmpty())
                ink(widget, label->contentsRect(), describe(widget, label->text()), 4.5);
        } else if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            if (!box->text().isEmpty())
                ink(widget, box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box),
                    describe(widget, box->text()), 4.5);
            if (!box->isChecked())
                glyph(widget, indicator.adjusted(-1, -1, 1, 1), box->rect(), describe(widget, u"check-box outline"_s));
        } else if (auto* tool = qobject_cast<QToolButton*>(&widget)) {
            if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->text().isEmpty()) {
                // The chevron or symbol first, then the title beside it.
                const int glyphWidth = tool->iconSize().width() + 6;
                ink(widget, QRect(0, 0, glyphWidth, tool->height()), describe(widget, u"glyph"_s), 3.0);
                ink(widget, tool->rect().adjusted(glyphWidth, 0, 0, 0), describe(widget, tool->text()), 4.5);
            } else if (!tool->text().isEmpty() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly) {
                ink(widget, tool->rect().adjusted(2, 2, -2, -2), describe(widget, tool->text()), 4.5);
            } else if (!tool->icon().isNull()) {
                ink(widget, tool->rect().adjusted(2, 2, -2, -2), describe(widget, u"symbol"_s), 3.0);
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
            if (!button->text().isEmpty())
                ink(widget, button->rect().adjusted(3, 3, -3, -3), describe(widget, button->text()), 4.5);
        } else if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
            const QString text = field->text().isEmpty() ? field->placeholderText() : field->text();
            if (!text.isEmpty())
                ink(widget, field->rect().adjusted(3, 3, -3, -3), describe(widget, text), 4.5);
        } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            // The arrow sits at the far end, whatever the style makes of its sub-control.
            const QRect arrow(combo->width() - 22, 3, 19, combo->height() - 6);
            if (!combo->currentText().isEmpty())
                ink(widget, field, describe(widget, combo->currentText()), 4.5);
            // Against the face around it: a button face is a gradient, with no one colour of its own.
            ink(widget, arrow, describe(widget, u"drop-down arrow"_s), 3.0);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(&widget)) {
            readEntries(*view);
        } else if (auto* menu = qobject_cast<QMenu*>(&widget)) {
            for (QAction* action : menu->actions())
                if (action->isVisible() && action->isEnabled() && !action->isSeparator())
                    ink(widget, menu->actionGeometry(action).adjusted(2, 1, -2, -1), describe(widget, action->text()),
                        4.5);
        }
    }

    void readEntries(QAbstractItemView& view)
    {
        const QAbstractItemModel* model = view.model();
        QWidget* viewport = view.viewport();
        if (!model || !viewport)
            return;
        for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view.rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect rect = view.visualRect(index) & viewport->rect();
            if (text.isEmpty() || rect.height() < 4 || !(index.flags() & Qt::ItemIsEnabled))
                continue;
            ink(*viewport, rect.adjusted(1, 1, -1, -1), describe(view, text), 4.5);
        }
    }

    QList<Reading> readings() const { return readings_; }

private:
    QWidget& window_;
    QImage image_;
    qreal scale_;
    QList<Reading> readings_;
};

} // namespace

double relativeLuminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor dominantColor(const QImage& image, const QRect& rect)
{
    QHash<QRgb, int> counts;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            bestCount = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

QList<Reading> readWindow(QWidget& window, const QImage& image)
{
    Reader reader(window, image);
    QList<QWidget*> widgets{&window};
    widgets.append(window.findChildren<QWidget*>());
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&window) && widget != &window)
            continue;
        if (!widget->isEnabled() || (widget != &window && widget->isWindow()))
            continue;
        reader.read(*widget);
    }
    return reader.readings();
}

} // namespace vantory::test::TextContrast
