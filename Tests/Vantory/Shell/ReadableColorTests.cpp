#include "Vantory/Shell/ReadableColor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vantory {
namespace {

struct Hsl {
    float hue = 0;
    float saturation = 0;
    float lightness = 0;
};

Hsl hslOf(const QColor& color)
{
    Hsl hsl;
    float alpha = 0;
    color.toHsl().getHslF(&hsl.hue, &hsl.saturation, &hsl.lightness, &alpha);
    return hsl;
}

double weakest(const QColor& color, const QList<QColor>& backgrounds)
{
    double ratio = 21;
    for (const QColor& background : backgrounds)
        ratio = std::min(ratio, ReadableColor::contrast(color, background));
    return ratio;
}

std::string describe(const QColor& color)
{
    return QStringLiteral("rgb(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF())
        .toStdString();
}

TEST(ReadableColor, ContrastIsTheWcagRatioWithTheInksOpacityBlendedIn)
{
    EXPECT_NEAR(ReadableColor::contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ReadableColor::contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ReadableColor::contrast(QColor(119, 119, 119), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ReadableColor::contrast(QColor(0, 0, 255), Qt::white), 8.59, 0.01);
    // Black at half opacity on white is the grey of the blend, and nothing at all is no contrast.
    const QColor halfBlack = QColor::fromRgbF(0, 0, 0, 0.5f);
    EXPECT_NEAR(ReadableColor::contrast(halfBlack, Qt::white),
                ReadableColor::contrast(ReadableColor::over(halfBlack, Qt::white), Qt::white), 1e-9);
    EXPECT_NEAR(ReadableColor::contrast(QColor::fromRgbF(0, 0, 0, 0), Qt::white), 1.0, 1e-9);
    const QColor blend = ReadableColor::over(halfBlack, Qt::white);
    EXPECT_NEAR(blend.redF(), 0.5, 1e-3);
    EXPECT_EQ(blend.alpha(), 255);
}

TEST(ReadableColor, AColourThatReadsComesBackUnchanged)
{
    for (const QColor& color : {QColor(Qt::black), QColor(185, 28, 22), QColor::fromRgbF(0, 0, 0, 0.85f)})
        EXPECT_EQ(ReadableColor::on(color, {QColor(Qt::white), QColor(236, 236, 236)}), color) << describe(color);
    EXPECT_EQ(ReadableColor::on(QColor(125, 227, 148), {QColor(30, 30, 30)}), QColor(125, 227, 148));
}

// The colours the panels draw with, on what they are drawn on: each moves only in lightness (deeper
// on a light ground, lighter on a dark one) and just far enough to read.
TEST(ReadableColor, MovesOnlyTheLightnessAndOnlyAsFarAsItTakes)
{
    const QColor lightList(236, 236, 236);
    const QColor darkList(30, 30, 30);
    const QColor qtDarkList(49, 54, 59);
    const struct Case {
        const char* what;
        QColor color;
        QList<QColor> backgrounds;
        double minimum;
        bool deeper;
    } cases[] = {
        {"the now red on a light list", QColor(255, 69, 58), {lightList}, 4.5, true},
        {"the now red on a dark desktop's list", QColor(255, 69, 58), {qtDarkList}, 4.5, false},
        {"violet behind white text", QColor(124, 116, 255), {QColor(Qt::white)}, 4.5, true},
        {"Teams on its own tint in dark",
         QColor(92, 92, 219),
         {ReadableColor::over(QColor::fromRgbF(92 / 255.f, 92 / 255.f, 219 / 255.f, 0.16f), darkList)},
         4.5,
         false},
        {"the card's green on the light card",
         QColor(40, 167, 69),
         {QColor(240, 240, 240), QColor(250, 250, 250)},
         4.5,
         true},
        {"the card's orange on the light card",
         QColor(230, 126, 0),
         {QColor(240, 240, 240), QColor(250, 250, 250)},
         4.5,
         true},
        {"a glyph's grey at 3:1", QColor(200, 200, 200), {QColor(Qt::white)}, 3.0, true},
        {"a translucent grey on a dark list", QColor::fromRgbF(0.2f, 0.2f, 0.2f, 0.6f), {darkList}, 4.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(weakest(c.color, c.backgrounds), c.minimum) << "the case must start unreadable";
        const QColor readable = ReadableColor::on(c.color, c.backgrounds, c.minimum);
        const double ratio = weakest(readable, c.backgrounds);
        EXPECT_GE(ratio, c.minimum) << describe(readable);
        // Not much past it: a few per cent to spare for blends drawn in 8-bit steps, no more.
        EXPECT_LT(ratio, c.minimum * 1.06) << describe(readable);
        const Hsl before = hslOf(c.color);
        const Hsl after = hslOf(readable);
        // Whole 8-bit channels move the hue and saturation of a colour by a hair at most.
        if (before.saturation > 0) {
            const double hueShift = std::abs(after.hue - before.hue);
            EXPECT_LT(std::min(hueShift, 1 - hueShift), 0.01) << describe(readable);
            EXPECT_NEAR(after.saturation, before.saturation, 0.03) << describe(readable);
        }
        EXPECT_EQ(readable.alpha(), c.color.alpha());
        if (c.deeper)
            EXPECT_LT(after.lightness, before.lightness) << describe(readable);
        else
            EXPECT_GT(after.lightness, before.lightness) << describe(readable);
    }
}

TEST(ReadableColor, ReadsOnEveryBackgroundGiven)
{
    // A green pill tinted three ways: one colour that reads on the strongest tint and the faintest.
    const QColor header(239, 239, 239);
    QList<QColor> pill;
    for (const float alpha : {0.12f, 0.168f, 0.216f})
        pill.append(ReadableColor::over(QColor::fromRgbF(50 / 255.f, 215 / 255.f, 75 / 255.f, alpha), header));
    const QColor green = ReadableColor::on(QColor(27, 127, 59), pill);
    for (const QColor& background : pill)
        EXPECT_GE(ReadableColor::contrast(green, background), 4.5) << describe(background);
}

TEST(ReadableColor, OutOfReachGivesTheEndThatReadsBest)
{
    // On a middle grey nothing reaches 7:1; black comes closer than white.
    const QColor grey(119, 119, 119);
    EXPECT_EQ(ReadableColor::on(QColor(255, 69, 58), {grey}, 7.0), QColor(0, 0, 0));
    EXPECT_EQ(ReadableColor::on(QColor(40, 40, 200), {QColor(Qt::black)}, 22.0), QColor(255, 255, 255));
}

// A translucent grey lets so much of a grey ground through that no lightness of its own reads: it is
// taken as it shows there and moved from that. One that reads, or can, goes as `on` takes it.
TEST(ReadableColor, SolidOnFlattensOnlyWhatNoLightnessMakesRead)
{
    const QColor litRow(72, 75, 77);
    const QColor faintWhite = QColor::fromRgbF(1, 1, 1, 0.35f);
    ASSERT_LT(ReadableColor::contrast(ReadableColor::on(faintWhite, {litRow}), litRow), 4.5);
    const QColor solid = ReadableColor::solidOn(faintWhite, {litRow});
    EXPECT_GE(ReadableColor::contrast(solid, litRow), 4.5) << describe(solid);
    EXPECT_EQ(solid.alpha(), 255);
    EXPECT_GE(ReadableColor::contrast(ReadableColor::solidOn(faintWhite, {litRow}, 3.0), litRow), 3.0);
    for (const QColor& color : {QColor(255, 69, 58), QColor::fromRgbF(0, 0, 0, 0.6f)})
        EXPECT_EQ(ReadableColor::solidOn(color, {QColor(236, 236, 236)}),
                  ReadableColor::on(color, {QColor(236, 236, 236)}))
            << describe(color);
}

} // namespace
} // namespace vantory
