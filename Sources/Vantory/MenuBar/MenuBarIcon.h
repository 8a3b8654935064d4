#pragma once

#include "SettingsCore/Record/MenuBarIconStyle.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace vantory {

// The small calendar page of the status item: a rounded page with a header band and the day of the
// month, optionally the abbreviated weekday in the band. `color` is a white page with a red band;
// `monochrome` is a black outline meant as a template: the status item tints it to the panel's
// text colour, and the weekday is a transparent cut-out of the band. The texts are fixed when the
// icon is made; it is drawn afresh at whatever scale is asked for.
class MenuBarIcon {
public:
    // Side of the square icon in device-independent pixels.
    static constexpr qreal side = 18;

    // Where the parts go in a drawing rectangle (top-left origin).
    struct Layout {
        Layout(const QRectF& bounds, bool showsWeekday);

        QRectF bounds;
        // Full width at the top; height = 0.36 (with weekday) or 0.24 of the bounds, rounded half
        // away from zero: 6 or 4 for the 18-pixel icon.
        QRectF headerRect;
        // The rest, under the band.
        QRectF bodyRect;
        // 10 with the weekday, 11 without.
        int dayFontSize;
    };

    // How a template is drawn: in `ink`, the text colour of the panel it sits on, and, when the
    // panel's colour is not known, `onPage`: on a white page inside the outline, so that the icon
    // reads on a light and on a dark panel alike.
    struct TemplateLook {
        TemplateLook(QColor ink, bool onPage = false) : ink(std::move(ink)), onPage(onPage) { }

        QColor ink;
        bool onPage = false;

        friend bool operator==(const TemplateLook&, const TemplateLook&) = default;
    };

    MenuBarIcon(QString weekday, QString day, MenuBarIconStyle style, bool showsWeekday);

    const QString& weekday() const { return weekday_; }
    const QString& day() const { return day_; }
    MenuBarIconStyle style() const { return style_; }
    bool showsWeekday() const { return showsWeekday_; }
    // Monochrome icons are templates: drawn in the panel's text colour.
    bool isTemplate() const { return style_ == MenuBarIconStyle::monochrome; }

    // The icon `side` pixels square at `devicePixelRatio` (1, 2, or 22/18 for a 22-pixel panel).
    // A template is drawn in `tint` when one is given, else in black.
    QImage render(qreal devicePixelRatio, std::optional<TemplateLook> tint = std::nullopt) const;
    // Exactly `pixels` square, for hosts that ask for fixed sizes.
    QImage renderPixels(int pixels, std::optional<TemplateLook> tint = std::nullopt) const;
    // For widgets and trays: the icon at 1x and 2x (and the usual tray sizes).
    QIcon icon(std::optional<TemplateLook> tint = std::nullopt) const;

    // The rectangle with its two top corners rounded by `radius` and square bottom corners.
    static QPainterPath headerPath(const QRectF& rect, qreal radius);

    friend bool operator==(const MenuBarIcon&, const MenuBarIcon&) = default;

private:
    void draw(QPainter& painter, const QRectF& bounds) const;
    void drawColor(QPainter& painter, const Layout& layout) const;
    void drawMonochrome(QPainter& painter, const Layout& layout) const;

    QString weekday_;
    QString day_;
    MenuBarIconStyle style_;
    bool showsWeekday_;
};

} // namespace vantory
