#include "Vantory/MenuBar/MenuBarIconProvider.h"

#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

const QColor nowRed(255, 69, 58);

Instant at(const char* isoUtc)
{
    return Instant::fromDateTime(QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate));
}

TEST(MenuBarIcon, LayoutOfTheEighteenPixelIcon)
{
    const MenuBarIcon::Layout withWeekday(QRectF(0, 0, 18, 18), true);
    EXPECT_EQ(withWeekday.headerRect, QRectF(0, 0, 18, 6));
    EXPECT_EQ(withWeekday.bodyRect, QRectF(0, 6, 18, 12));
    EXPECT_EQ(withWeekday.dayFontSize, 10);
    const MenuBarIcon::Layout without(QRectF(0, 0, 18, 18), false);
    EXPECT_EQ(without.headerRect, QRectF(0, 0, 18, 4));
    EXPECT_EQ(without.bodyRect, QRectF(0, 4, 18, 14));
    EXPECT_EQ(without.dayFontSize, 11);
    // Halves round away from zero: 0.24 x 25 = 6.0, 0.36 x 25 = 9.0, 0.24 x 27.5 = 6.6 -> 7.
    EXPECT_EQ(MenuBarIcon::Layout(QRectF(0, 0, 25, 25), true).headerRect.height(), 9);
    EXPECT_EQ(MenuBarIcon::Layout(QRectF(0, 0, 27.5, 27.5), false).headerRect.height(), 7);
}

TEST(MenuBarIconProvider, DayAndWeekdayFollowTheZone)
{
    const MenuBarIconProvider provider;
    // Wednesday 5 March 2025, 23:30 UTC: already Thursday the 6th in Berlin.
    const Instant late = at("2025-03-05T23:30:00Z");
    const MenuBarIcon berlin =
        provider.makeMenuBarIcon(late, MenuBarIconStyle::color, true, QTimeZone("Europe/Berlin"));
    EXPECT_EQ(berlin.weekday(), u"THU"_s);
    EXPECT_EQ(berlin.day(), u"6"_s);
    const MenuBarIcon newYork =
        provider.makeMenuBarIcon(late, MenuBarIconStyle::monochrome, false, QTimeZone("America/New_York"));
    EXPECT_EQ(newYork.weekday(), u"WED"_s);
    EXPECT_EQ(newYork.day(), u"5"_s);
    EXPECT_TRUE(newYork.isTemplate());
    EXPECT_FALSE(berlin.isTemplate());
}

// The rows that hold any pixel of the band's red: first and last.
std::pair<int, int> redRows(const QImage& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == nowRed) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

// Bounding box of the dark (text) pixels below `top`.
QRect inkBelow(const QImage& image, int top)
{
    QRect box;
    for (int y = top; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.lightness() < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

struct PixelCase {
    qreal ratio;
    bool showsWeekday;
};

TEST(MenuBarIcon, ColourPixelsAtOneAndTwoTimes)
{
    for (const PixelCase& c : {PixelCase{1, false}, PixelCase{2, false}, PixelCase{1, true}, PixelCase{2, true}}) {
        SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " weekday " << c.showsWeekday);
        const MenuBarIcon icon(u"MON"_s, u"5"_s, MenuBarIconStyle::color, c.showsWeekday);
        const QImage image = icon.render(c.ratio).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(18, 18) * c.ratio);
        const int band = int((c.showsWeekday ? 6 : 4) * c.ratio);
        // The band is exactly 4 or 6 points high, starting at the top; then white page.
        EXPECT_EQ(redRows(image), std::make_pair(0, band - 1));
        EXPECT_EQ(image.pixelColor(int(1 * c.ratio), band - 1), nowRed);
        EXPECT_EQ(image.pixelColor(int(3 * c.ratio), band), QColor(Qt::white));
        // Rounded corners: the very corner is transparent.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1).alpha(), 0);

        // The day's digit: black, inside the page under the band, its height that of a bold
        // digit of 11 (10 with the weekday) points, centred.
        const QRect digit = inkBelow(image, band);
        ASSERT_FALSE(digit.isEmpty());
        const qreal fontPixels = (c.showsWeekday ? 10 : 11) * c.ratio;
        EXPECT_GE(digit.height(), 0.6 * fontPixels);
        EXPECT_LE(digit.height(), 0.85 * fontPixels);
        const qreal bodyCentre = (band + image.height()) / 2.0;
        EXPECT_NEAR(digit.center().y() + 0.5, bodyCentre, 1.5 * c.ratio);
        EXPECT_NEAR(digit.center().x() + 0.5, image.width() / 2.0, 1.0 * c.ratio);

        // The weekday: white letters inside the band.
        int whiteInBand = 0;
        for (int y = 0; y < band; ++y)
            for (int x = int(4 * c.ratio); x < image.width() - int(4 * c.ratio); ++x)
                if (image.pixelColor(x, y).lightness() > 200)
                    ++whiteInBand;
        if (c.showsWeekday)
            EXPECT_GT(whiteInBand, int(6 * c.ratio * c.ratio));
        else
            EXPECT_EQ(whiteInBand, 0);
    }
}

TEST(MenuBarIcon, MonochromeIsATemplateWithTheWeekdayCutOut)
{
    for (qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const MenuBarIcon icon(u"MON"_s, u"12"_s, MenuBarIconStyle::monochrome, true);
        const QImage image = icon.render(ratio).convertToFormat(QImage::Format_ARGB32);
        const int band = int(6 * ratio);
        int cutOut = 0, opaque = 0;
        for (int y = int(ratio); y < band - 1; ++y)
            for (int x = int(3 * ratio); x < image.width() - int(3 * ratio); ++x)
                (image.pixelColor(x, y).alpha() < 128 ? cutOut : opaque) += 1;
        EXPECT_GT(cutOut, int(6 * ratio * ratio));
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(image.pixelColor(int(1.5 * ratio), band - 1).alpha(), 255);
        // Only black, in various coverage: the status item decides the colour.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0) {
                    ASSERT_EQ(image.pixelColor(x, y).rgb() & 0xFFFFFF, 0u) << x << "," << y;
                }
        // The page inside the outline is empty apart from the digits.
        EXPECT_EQ(image.pixelColor(int(2.5 * ratio), int(9 * ratio)).alpha(), 0);

        const QImage tinted = icon.render(ratio, QColor(Qt::white)).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(tinted.pixelColor(int(9 * ratio), int(1.5 * ratio)).alpha() == 0,
                  image.pixelColor(int(9 * ratio), int(1.5 * ratio)).alpha() == 0);
        for (int y = 0; y < tinted.height(); ++y)
            for (int x = 0; x < tinted.width(); ++x)
                if (tinted.pixelColor(x, y).alpha() == 255) {
                    ASSERT_EQ(tinted.pixelColor(x, y), QColor(Qt::white));
                }
    }
}

// Where the panel's colour is unknown the template is drawn dark on its own white page: on a light
// and on a dark panel alike both the page and the drawing stand out.
TEST(MenuBarIcon, TemplateOnItsPageReadsOnLightAndDarkPanels)
{
    for (const bool weekday : {false, true}) {
        const MenuBarIcon icon(u"WED"_s, u"28"_s, MenuBarIconStyle::monochrome, weekday);
        // Its pixels as they are, drawn one to one on the panel.
        QImage image = icon.render(2, MenuBarIcon::TemplateLook(Qt::black, true));
        image.setDevicePixelRatio(1);
        for (const QColor& panel : {QColor(246, 245, 244), QColor(30, 30, 32)}) {
            QImage onPanel(image.size(), QImage::Format_RGB32);
            onPanel.fill(panel);
            QPainter(&onPanel).drawImage(QPoint(0, 0), image);
            int dark = 0, light = 0;
            for (int y = 0; y < onPanel.height(); ++y)
                for (int x = 0; x < onPanel.width(); ++x) {
                    dark += onPanel.pixelColor(x, y).lightness() < 40;
                    light += onPanel.pixelColor(x, y).lightness() > 215;
                }
            const int area = onPanel.width() * onPanel.height();
            EXPECT_GT(dark, area / 10) << "on " << panel.name().toStdString();
            EXPECT_GT(light, area / 4) << "on " << panel.name().toStdString();
            test::saveScreenshot(
                onPanel.scaled(onPanel.size() * 4),
                u"menu-bar-icon-on-page-%1-%2"_s.arg(weekday ? u"weekday"_s : u"day"_s,
                                                     panel.lightness() > 128 ? u"light"_s : u"dark"_s));
        }
    }
}

TEST(MenuBarIcon, FixedPixelSizesForPanels)
{
    const MenuBarIcon icon(u"FRI"_s, u"28"_s, MenuBarIconStyle::color, false);
    for (int pixels : {16, 22, 32, 48})
        EXPECT_EQ(icon.renderPixels(pixels).size(), QSize(pixels, pixels));
    const QIcon qicon = icon.icon();
    EXPECT_EQ(qicon.pixmap(QSize(22, 22)).size(), QSize(22, 22));
}

// Both styles, with and without the weekday, at 1x and 2x, on a light and a dark panel, enlarged
// four times with square pixels so each pixel can be seen.
TEST(MenuBarIcon, Screenshot)
{
    const int zoom = 4;
    const QList<MenuBarIcon> icons{
        MenuBarIcon(u"MON"_s, u"5"_s, MenuBarIconStyle::color, false),
        MenuBarIcon(u"MON"_s, u"5"_s, MenuBarIconStyle::color, true),
        MenuBarIcon(u"WED"_s, u"28"_s, MenuBarIconStyle::monochrome, false),
        MenuBarIcon(u"WED"_s, u"28"_s, MenuBarIconStyle::monochrome, true),
    };
    const int cell = 40;
    QImage sheet(cell * int(icons.size()) * 2 * zoom, cell * 2 * zoom, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&sheet);
    for (int row = 0; row < 2; ++row) {
        const bool dark = row == 1;
        painter.fillRect(QRect(0, row * cell * zoom, sheet.width(), cell * zoom),
                         dark ? QColor(36, 36, 38) : QColor(236, 236, 236));
        for (int i = 0; i < icons.size(); ++i)
            for (int ratio : {1, 2}) {
                const std::optional<QColor> tint = dark ? QColor(Qt::white) : QColor(Qt::black);
                const QImage image = icons[i].render(ratio, icons[i].isTemplate() ? tint : std::nullopt);
                const QImage big =
                    image.scaled(image.size() * zoom / ratio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
                QImage plain = big;
                plain.setDevicePixelRatio(1);
                const int x = (i * 2 + (ratio - 1)) * cell * zoom + 8 * zoom;
                painter.drawImage(QPoint(x, row * cell * zoom + 8 * zoom), plain);
            }
    }
    painter.end();
    EXPECT_FALSE(test::saveScreenshot(sheet, u"menu-bar-icons"_s).isEmpty());
}

} // namespace
} // namespace vantory
