/*
 * Checks the reading and writing of colour texts, each alone and then as a round trip. For a text
 * that can't be read, parse returns nothing while color gives the accent colour, so both are run
 * over the same table.
 */
#include "Vantory/Settings/CalendarColorHex.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(CalendarColorHex, ReadsSixDigitsWithNumberSignsAtEitherEnd)
{
    // Number signs are dropped at the ends only, and six characters must then remain. With
    // "+0A84F" the sign takes one of the six places, so the number is 0x00A84F: red 0, green 168,
    // blue 79.
    const struct {
        QString text;
        std::optional<QColor> expected;
    } cases[] = {
        {u"#0A84FF"_s, QColor(10, 132, 255)},
        {u"0A84FF"_s, QColor(10, 132, 255)},
        {u"##0A84FF#"_s, QColor(10, 132, 255)},
        {u"#0a84ff"_s, QColor(10, 132, 255)},
        // The platform's integer reading: one leading "+", "-" only before zeros.
        {u"+0A84F"_s, QColor(0x00, 0xA8, 0x4F)},
        {u"-00000"_s, QColor(0, 0, 0)},
        {u"-00001"_s, std::nullopt},
        {u"+-0000"_s, std::nullopt},
        {u""_s, std::nullopt},
        {u"#"_s, std::nullopt},
        {u" #0A84FF"_s, std::nullopt},
        {u"#0A84FF "_s, std::nullopt},
        {u"#0AF"_s, std::nullopt},
        {u"#0A84FFCC"_s, std::nullopt},
        {u"#0G84FF"_s, std::nullopt},
        {u"#0A8 FF"_s, std::nullopt},
        {u"#0A#4FF"_s, std::nullopt},
        {u"#0A84F\u0301"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarColorHex::parse(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(CalendarColorHex::color(c.text), c.expected.value_or(CalendarColorHex::accentColor()))
            << c.text.toStdString();
    }
    // A leading "+" leaves five digits, so red stays below 16/255.
    EXPECT_LT(CalendarColorHex::color(u"+FFFFF").red(), 16);
}

TEST(CalendarColorHex, WritesUpperCaseDigitsClampedAndRounded)
{
    // Alpha is left out of the text. Parts beyond the range are clamped, 1.02 to FF and -0.1 to
    // 00, and the others go to the nearest step: 10.6 becomes 0B and 10.4 becomes 0A.
    const struct {
        QColor color;
        std::optional<QString> expected;
    } cases[] = {
        {*CalendarColorHex::parse(u"#bf5af2"), u"#BF5AF2"_s},
        {QColor(0, 0, 0, 40), u"#000000"_s},
        {QColor::fromRgbF(1.02f, -0.1f, 0.5f), u"#FF0080"_s},
        // Extended range keeps 0.5 exact: 127.5 rounds away from zero.
        {QColor::fromRgbF(1.5f, 0.5f, 0.f), u"#FF8000"_s},
        {QColor::fromRgbF(10.6f / 255.f, 10.4f / 255.f, 1.f), u"#0B0AFF"_s},
        {QColor::fromHsv(120, 255, 255), u"#00FF00"_s},
        {QColor(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarColorHex::hexString(c.color), c.expected) << c.color.name().toStdString();
}

TEST(CalendarColorHex, EverySixDigitTextComesBackInUpperCase)
{
    for (const QString& text : {u"0a84ff"_s, u"#ffffff"_s, u"#000000"_s, u"#7f8081"_s, u"c0ffee"_s}) {
        const std::optional<QColor> color = CalendarColorHex::parse(text);
        ASSERT_TRUE(color) << text.toStdString();
        // The written text starts with one number sign whether or not the input had one, so the
        // sign is taken off before it is put back.
        const QString digits = text.startsWith(u'#') ? text.mid(1) : text;
        EXPECT_EQ(CalendarColorHex::hexString(*color), u"#"_s + digits.toUpper());
    }
}

} // namespace
} // namespace vantory
