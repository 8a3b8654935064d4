#include "VantoryDBus/TextContrast.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <tuple>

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

// The most frequent colour inside `rect` but outside `hole`.
QColor dominantColorAround(const QImage& image, const QRect& rect, const QRect& hole)
{
    QHash<QRgb, int> counts;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (!hole.contains(x, y))
                ++counts[image.pixel(x, y) | 0xff000000u];
    return mostFrequent(counts);
}

// Where the style draws a push button's icon, in the button's own coordinates: the button's label
// drawn again with its text transparent on a clear page leaves only the icon. Empty for a button
// without one.
QRect iconBox(const QPushButton& button)
{
    if (button.icon().isNull() || button.width() <= 0 || button.height() <= 0)
        return {};
    // As QPushButton fills it in for its own painting.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.features = QStyleOptionButton::None;
    if (button.isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (button.menu())
        option.features |= QStyleOptionButton::HasMenu;
    if (button.autoDefault() || button.isDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button.isDown())
        option.state |= QStyle::State_Sunken;
    if (button.isChecked())
        option.state |= QStyle::State_On;
    if (!button.isFlat() && !button.isDown())
        option.state |= QStyle::State_Raised;
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    option.rect = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    for (const QPalette::ColorRole role :
         {QPalette::ButtonText, QPalette::WindowText, QPalette::Text, QPalette::BrightText})
        option.palette.setColor(role, Qt::transparent);

    QImage page(button.size(), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QPainter painter(&page);
    button.style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, &button);
    painter.end();
    QRect box;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qAlpha(page.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

class Reader {
public:
    Reader(QWidget& window, const QImage& image)
        : window_(window),
          image_(image.convertToFormat(QImage::Format_RGB32)),
          scale_(image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0)
    {
    }

    // The part of `rect` (in `widget`'s coordinates) that is on screen, in the image's pixels. A
    // widget draws nothing outside itself, so a box reaching past its edge (a check box's
    // indicator at x = 0, widened by a pixel) is cut to it first; what a window or scroll edge
    // hides then makes the reading partial.
    struct Place {
        QRect pixels;
        bool partial = false;
    };
    Place toImage(const QWidget& widget, const QRect& rect) const
    {
        const QRect own = rect & widget.rect();
        if (own.isEmpty())
            return {};
        // A window is all on screen (tool tips report no visible region of their own).
        const QRect visible = &widget == &window_ ? own : own & widget.visibleRegion().boundingRect();
        if (visible.isEmpty())
            return {{}, true};
        const QPoint origin = &widget == &window_ ? QPoint() : widget.mapTo(&window_, QPoint());
        const QRectF inWindow = QRectF(visible.translated(origin));
        const QRect pixels(
            QPoint(int(std::ceil(inWindow.left() * scale_)), int(std::ceil(inWindow.top() * scale_))),
            QPoint(int(std::floor(inWindow.right() * scale_)), int(std::floor(inWindow.bottom() * scale_))));
        const QRect shown = pixels & image_.rect();
        return {shown, visible != own || shown != pixels};
    }

    // The text or glyph inside `rect` against the most frequent colour there; pixels inside
    // `other` (another part of the same control) are left out.
    void ink(const QWidget& widget, const QRect& rect, const QString& what, double required, const QRect& other = {})
    {
        const Place place = toImage(widget, rect);
        if (!found(place, widget, what, required))
            return;
        const QRect skipped = other.isEmpty() ? QRect() : toImage(widget, other).pixels;
        const QColor background = dominantColorAround(image_, place.pixels, skipped);
        appendStrongest(widget, place, background, what, required, skipped);
    }

    // A glyph inside `box` against the most frequent colour of `surroundings` outside it.
    void glyph(const QWidget& widget, const QRect& box, const QRect& surroundings, const QString& what)
    {
        const Place place = toImage(widget, box);
        if (!found(place, widget, what, 3.0))
            return;
        const QRect around = toImage(widget, surroundings).pixels;
        const QColor background = dominantColorAround(image_, around.isEmpty() ? place.pixels : around, place.pixels);
        appendStrongest(widget, place, background, what, 3.0, {});
    }

    // The colour an input box is filled with, inside `rect`.
    void field(const QWidget& widget, const QRect& rect, const QString& what)
    {
        const Place place = toImage(widget, rect);
        Reading reading;
        reading.what = what;
        reading.kind = Reading::Kind::field;
        reading.source = &widget;
        reading.partial = place.partial;
        reading.found = place.pixels.width() >= 3 && place.pixels.height() >= 3;
        if (reading.found)
            reading.background = dominantColor(image_, place.pixels);
        readings_.append(reading);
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
        } else if (auto* push = qobject_cast<QPushButton*>(&widget)) {
            // The icon (an arrow, a symbol) as a glyph against the face right around it, and the
            // text without it, so that neither stands in for the other.
            const QRect icon = iconBox(*push);
            const QRect face = push->rect().adjusted(3, 3, -3, -3);
            if (!push->text().isEmpty())
                ink(widget, face, describe(widget, push->text()), 4.5, icon);
            if (!icon.isEmpty())
                glyph(widget, icon, icon.adjusted(-3, -3, 3, 3) & face, describe(widget, push->text() + u" icon"_s));
        } else if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
            if (!button->text().isEmpty())
                ink(widget, button->rect().adjusted(3, 3, -3, -3), describe(widget, button->text()), 4.5);
        } else if (auto* line = qobject_cast<QLineEdit*>(&widget)) {
            const QString text = line->text().isEmpty() ? line->placeholderText() : line->text();
            if (!text.isEmpty())
                ink(widget, line->rect().adjusted(3, 3, -3, -3), describe(widget, text), 4.5);
            field(widget, line->rect().adjusted(2, 2, -2, -2), describe(widget, fieldName(*line, text)));
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&widget)) {
            // Its text and fill are its viewport's.
            QWidget& page = *plain->viewport();
            if (!plain->toPlainText().isEmpty())
                ink(page, page.rect(), describe(widget, plain->toPlainText().section(u'\n', 0, 0)), 4.5);
            field(page, page.rect(), describe(widget, fieldName(widget, QString())));
        } else if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
            field(*rich->viewport(), rich->viewport()->rect(), describe(widget, fieldName(widget, QString())));
        } else if (auto* combo = qobject_cast<QComboBox*>(&widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect text =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            // The arrow sits at the far end, whatever the style makes of its sub-control.
            const QRect arrow(combo->width() - 22, 3, 19, combo->height() - 6);
            if (!combo->currentText().isEmpty())
                ink(widget, text, describe(widget, combo->currentText()), 4.5);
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

    // A text painted by hand, read as a label's; one whose widget is gone or not in the window
    // (not on screen) found nothing.
    void painted(const PaintedText& text)
    {
        QWidget* widget = text.widget.data();
        if (widget && (widget == &window_ || (window_.isAncestorOf(widget) && widget->isVisibleTo(&window_)))) {
            ink(*widget, text.rect.toAlignedRect(), text.what, text.required);
            return;
        }
        Reading nothing;
        nothing.what = text.what;
        nothing.required = text.required;
        nothing.source = widget;
        readings_.append(nothing);
    }

    // An edge: the pixel of the box's outer two-pixel band that stands out most from the most
    // frequent colour of the band two to five pixels outside it. A box inside the window is read in
    // the window's image; a popup (the window itself) against `behind`'s image around where it is.
    void edge(const Edge& edge)
    {
        QWidget* widget = edge.widget.data();
        Reading nothing;
        nothing.what = edge.what;
        nothing.required = 3.0;
        nothing.source = widget;
        const bool inside =
            widget && widget != &window_ && window_.isAncestorOf(widget) && widget->isVisibleTo(&window_);
        const bool popup = widget == &window_ && edge.behind && edge.behind->isVisible() && edge.box.isNull();
        if (!inside && !popup) {
            readings_.append(nothing);
            return;
        }
        // A popup is the whole image.
        const QRect own = edge.box.isNull() ? (inside ? widget->rect() : QRect()) : edge.box;
        const Place box = inside ? toImage(*widget, own) : Place{image_.rect(), false};
        // A box that reaches past its widget is cut by it, as by a scroll edge.
        const bool cut = inside && (own & widget->rect()) != own;
        const QRect band = box.pixels;
        QRect around;
        QImage aroundImage;
        if (inside) {
            around = band.adjusted(-5, -5, 5, 5);
            aroundImage = image_;
        } else {
            QWidget& behind = *edge.behind;
            aroundImage = behind.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const qreal scale = aroundImage.devicePixelRatio() > 0 ? aroundImage.devicePixelRatio() : 1.0;
            const QRect there(behind.mapFromGlobal(widget->mapToGlobal(QPoint())), widget->size());
            around = QRect(there.topLeft() * scale, there.size() * scale).adjusted(-5, -5, 5, 5);
        }
        const QRect hole = (inside ? band : around.adjusted(5, 5, -5, -5)).adjusted(-2, -2, 2, 2);
        const QRect outside = around & aroundImage.rect();
        if (box.partial || cut || band.width() < 6 || band.height() < 6 || outside.isEmpty()
            || hole.contains(outside)) {
            nothing.partial = box.partial || cut;
            readings_.append(nothing);
            return;
        }
        const QColor background = dominantColorAround(aroundImage, outside, hole);
        QColor best = background;
        double bestRatio = 1;
        const QRect core = band.adjusted(2, 2, -2, -2);
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x) {
                if (core.contains(x, y))
                    continue;
                const QColor pixel = QColor::fromRgb(image_.pixel(x, y));
                if (const double ratio = contrastRatio(pixel, background); ratio > bestRatio) {
                    bestRatio = ratio;
                    best = pixel;
                }
            }
        Reading reading{edge.what, Reading::Kind::ink, true, false, bestRatio, 3.0, best, background};
        reading.source = widget;
        readings_.append(reading);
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
            // A drop-down list shows its rows a screenful at a time: those scrolled away are not drawn.
            const QRect rect = view.visualRect(index) & viewport->rect();
            if (text.isEmpty() || rect.height() < 4 || !(index.flags() & Qt::ItemIsEnabled))
                continue;
            ink(*viewport, rect.adjusted(1, 1, -1, -1), describe(view, text), 4.5);
        }
    }

    QList<Reading> readings() const { return readings_; }

private:
    static QString fieldName(const QWidget& widget, const QString& text)
    {
        const QString name = widget.accessibleName().isEmpty() ? text : widget.accessibleName();
        return name + u" box"_s;
    }

    // Whether `place` has enough of the box on screen to read; a reading that found nothing is
    // kept all the same, so that it fails unless another page shows the box.
    bool found(const Place& place, const QWidget& widget, const QString& what, double required)
    {
        if (place.pixels.width() >= 3 && place.pixels.height() >= 3)
            return true;
        Reading nothing;
        nothing.what = what;
        nothing.required = required;
        nothing.partial = place.partial;
        nothing.source = &widget;
        readings_.append(nothing);
        return false;
    }

    // The pixel inside the place that stands out most from `background`: the ink of a text or glyph.
    void appendStrongest(const QWidget& widget, const Place& place, const QColor& background, const QString& what,
                         double required, const QRect& skipped)
    {
        QColor best = background;
        double bestRatio = 1;
        const QRect& pixels = place.pixels;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                if (skipped.contains(x, y))
                    continue;
                const QColor pixel = QColor::fromRgb(image_.pixel(x, y));
                const double ratio = contrastRatio(pixel, background);
                if (ratio > bestRatio) {
                    bestRatio = ratio;
                    best = pixel;
                }
            }
        Reading reading{what, Reading::Kind::ink, true, place.partial, bestRatio, required, best, background};
        reading.source = &widget;
        readings_.append(reading);
    }

    QWidget& window_;
    QImage image_;
    qreal scale_;
    QList<Reading> readings_;
};

} // namespace

QRect iconRect(const QPushButton& button)
{
    return iconBox(button);
}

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

QColor mostFrequent(const QHash<QRgb, int>& counts)
{
    QRgb best = 0;
    int bestCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > bestCount) {
            bestCount = it.value();
            best = it.key();
        }
    return QColor::fromRgb(best);
}

QColor dominantColor(const QImage& image, const QRect& rect)
{
    return dominantColorAround(image, rect, QRect());
}

bool backgroundMatches(const QColor& background, bool dark)
{
    const double luminance = relativeLuminance(background);
    return dark ? luminance <= 0.1 : luminance >= 0.4;
}

QList<Reading> readWindow(QWidget& window, const QImage& image, const QList<PaintedText>& painted,
                          const QList<Edge>& edges)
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
    for (const PaintedText& text : painted)
        reader.painted(text);
    for (const Edge& edge : edges)
        reader.edge(edge);
    return reader.readings();
}

QList<Reading> settle(const QList<Reading>& pages)
{
    // In the order each thing was first read.
    using Key = std::tuple<const QObject*, QString, Reading::Kind>;
    QList<Key> order;
    QHash<const QObject*, QList<const Reading*>> bySource;
    for (const Reading& reading : pages) {
        QList<const Reading*>& same = bySource[reading.source];
        const bool seen = std::any_of(same.cbegin(), same.cend(), [&](const Reading* other) {
            return other->what == reading.what && other->kind == reading.kind;
        });
        if (!seen)
            order.append({reading.source, reading.what, reading.kind});
        same.append(&reading);
    }
    QList<Reading> settled;
    for (const auto& [source, what, kind] : order) {
        const Reading* whole = nullptr;
        const Reading* part = nullptr;
        const Reading* nothing = nullptr;
        for (const Reading* reading : bySource.value(source)) {
            if (reading->what != what || reading->kind != kind)
                continue;
            if (!reading->found) {
                // One that was not even cut by an edge had no box at all: that is what to tell.
                if (!nothing || (nothing->partial && !reading->partial))
                    nothing = reading;
            } else if (!reading->partial) {
                // The worst of the pages that showed it whole.
                if (!whole || reading->ratio < whole->ratio)
                    whole = reading;
            } else if (!part || reading->ratio > part->ratio) {
                // The most of it any page showed.
                part = reading;
            }
        }
        if (nothing && !nothing->partial)
            settled.append(*nothing);
        else
            settled.append(whole ? *whole : part ? *part : *nothing);
    }
    return settled;
}

QStringList shortfalls(const QList<Reading>& readings, bool dark)
{
    QStringList problems;
    for (const Reading& reading : readings) {
        if (!reading.found) {
            problems.append(reading.what
                            + (reading.partial ? u": nothing read, no page showed it"_s : u": nothing read, no box"_s));
        } else if (reading.kind == Reading::Kind::field) {
            if (!backgroundMatches(reading.background, dark))
                problems.append(u"%1: background %2 (luminance %3) in the %4 scheme"_s.arg(reading.what)
                                    .arg(reading.background.name())
                                    .arg(relativeLuminance(reading.background), 0, 'f', 2)
                                    .arg(dark ? u"dark"_s : u"light"_s));
        } else if (reading.ratio < reading.required) {
            problems.append(u"%1: %2:1, needs %3 (%4 on %5)"_s.arg(reading.what)
                                .arg(reading.ratio, 0, 'f', 2)
                                .arg(reading.required, 0, 'f', 1)
                                .arg(reading.ink.name(), reading.background.name()));
        }
    }
    return problems;
}

} // namespace vantory::test::TextContrast
