/*
 * Checks the values that the panel's look is built from: colours read from hex text, theme colours
 * resolved for a light or dark appearance, platform icons and the panel's spring motion. A theme
 * colour has no final value until it is resolved against an Appearance, so most colour checks
 * resolve the same entry for both standard ones. The icon tests render into images and examine the
 * pixels, which separates artwork with colours of its own from glyphs tinted by the caller. The
 * last test samples the spring over its whole duration and then the easing curve offered for it.
 */
#include "Vantory/Shell/VantoryTheme.h"
#include "Vantory/Components/HexColor.h"
#include "Vantory/Components/PlatformIcon.h"
#include "Vantory/Shell/VantoryColors.h"
#include "Vantory/Shell/VantoryMotion.h"

#include "TestSupport/Screenshots.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

// Builds expected colours through ThemeColor::rgb, opaque unless an alpha is given.
QColor rgba(int r, int g, int b, qreal a = 1.0)
{
    return ThemeColor::rgb(r, g, b, a);
}

// The text is read as one hexadecimal number whose low 24 bits are the colour: 1B, 7F and 3B give
// 27, 127 and 59. Higher digits are dropped, so a leading FF is not taken as alpha, and # signs
// are stripped from both ends.
TEST(HexColor, ReadsTheLowThreeBytes)
{
    const QColor green(27, 127, 59);
    for (const QString& text :
         {u"#1B7F3B"_s, u"#1b7f3b"_s, u"1B7F3B"_s, u"##1B7F3B##"_s, u"#FF1B7F3B"_s, u"+1B7F3B"_s, u"0000001B7F3B"_s}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(HexColor::parse(text), green);
        EXPECT_EQ(HexColor::color(text).resolve(Appearance::standardDark()), green);
    }
    // A minus sign is accepted here because the value is zero; the next test has one refused
    // before a nonzero number.
    EXPECT_EQ(HexColor::parse(u"-0"), QColor(0, 0, 0));
    // Short text counts as a small number, with zeros in front: 7 is 000007, which leaves only
    // blue.
    EXPECT_EQ(HexColor::parse(u"#7"), QColor(0, 0, 7));
}

TEST(HexColor, UnreadableTextGivesTheSecondaryColour)
{
    // Among the refused forms are a digit outside hexadecimal, a space in front or inside, a sign
    // with no digits, and a # left in the middle because the text after it is not a #. The
    // seventeen digits starting with 1 need 65 bits and overflow.
    for (const QString& text : {u""_s, u"#"_s, u"###"_s, u"#1B7G3B"_s, u"#1B 7F3B"_s, u" #1B7F3B"_s, u"-1B7F3B"_s,
                                u"+"_s, u"#12345678901234567"_s, u"#1B7F3B#x"_s}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(HexColor::parse(text), std::nullopt);
        // parse reports the failure as nullopt, while color hides it behind a system colour that
        // still follows the appearance.
        EXPECT_EQ(HexColor::color(text), ThemeColor(SystemColor::secondaryLabel));
    }
    // Sixteen digits still fit in 64 bits.
    EXPECT_EQ(HexColor::parse(u"FFFFFFFFFF1B7F3B"), QColor(27, 127, 59));
}

TEST(VantoryTheme, AdaptiveColoursFollowTheAppearance)
{
    const VantoryTheme& theme = VantoryTheme::standard();
    const Appearance dark = Appearance::standardDark();
    const Appearance light = Appearance::standardLight();
    // A raised surface is a faint veil over what lies behind it, white in dark and black in light,
    // at the same 5.5% strength.
    EXPECT_EQ(theme.surface.elevated.resolve(dark), ThemeColor::white(0.055));
    EXPECT_EQ(theme.surface.elevated.resolve(light), ThemeColor::black(0.055));
    EXPECT_EQ(theme.surface.stroke.resolve(dark), ThemeColor::white(0.085));
    EXPECT_EQ(theme.text.primary.resolve(dark), ThemeColor::white(0.92));
    // The expected value is read from the appearance and not written out, so it keeps matching if
    // the standard label colour changes.
    EXPECT_EQ(theme.text.primary.resolve(light), light.label);
    EXPECT_EQ(theme.text.tertiary.resolve(light), light.tertiaryLabel);
    EXPECT_EQ(theme.surface.background.resolve(dark), dark.windowBackground);
    EXPECT_EQ(theme.accent.newMeeting.resolve(dark), rgba(125, 227, 148));
    EXPECT_EQ(theme.accent.newMeeting.resolve(light), rgba(27, 127, 59));
    // Fixed colours are the same in both.
    EXPECT_EQ(theme.accent.now.resolve(dark), rgba(255, 69, 58));
    EXPECT_EQ(theme.accent.now.resolve(light), rgba(255, 69, 58));
    EXPECT_EQ(theme.accent.newMeetingBackground.resolve(light), rgba(50, 215, 75, 0.12));
    EXPECT_EQ(theme.surface.overlayStrong.resolve(light), ThemeColor::black(0.86));
    EXPECT_EQ(theme.surface.overlayStroke.resolve(dark), ThemeColor::white(0.08));
    EXPECT_EQ(theme.accent.platformPhone.resolve(dark), rgba(56, 186, 69));
    EXPECT_EQ(VantoryColors::now(), theme.accent.now);
    EXPECT_EQ(theme.radius.card, 10);
    EXPECT_EQ(theme.radius.pill, 999);
    EXPECT_EQ(theme.spacing.lg, 16);
}

TEST(Appearance, UsesThePaletteOnlyWhenItMatches)
{
    QPalette darkPalette;
    darkPalette.setColor(QPalette::Window, QColor(40, 42, 46));
    darkPalette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QPalette lightPalette;
    lightPalette.setColor(QPalette::Window, QColor(246, 245, 244));
    lightPalette.setColor(QPalette::WindowText, QColor(20, 20, 20));

    EXPECT_TRUE(Appearance::isDarkPalette(darkPalette));
    EXPECT_FALSE(Appearance::isDarkPalette(lightPalette));

    // The second argument is the scheme asked for. The palette is dark too, so its own window and
    // text colours are taken over.
    const Appearance fromDark = Appearance::fromPalette(darkPalette, true);
    EXPECT_TRUE(fromDark.isDark);
    EXPECT_EQ(fromDark.windowBackground, QColor(40, 42, 46));
    EXPECT_EQ(fromDark.label, QColor(230, 230, 230));
    // rgb() leaves out the alpha, so this compares the three channels alone; the next line checks
    // that the secondary label is the same colour made translucent.
    EXPECT_EQ(fromDark.secondaryLabel.rgb(), QColor(230, 230, 230).rgb());
    EXPECT_LT(fromDark.secondaryLabel.alphaF(), 1.0f);

    // A light palette on a desktop that asks for dark: no dark text on a dark theme.
    EXPECT_EQ(Appearance::fromPalette(lightPalette, true), Appearance::standardDark());
    // The mismatch the other way round also gives the complete standard appearance, with nothing
    // mixed in from the palette.
    EXPECT_EQ(Appearance::fromPalette(darkPalette, false), Appearance::standardLight());
}

// The image expected for a platform; isSymbol marks a glyph to be tinted, as opposed to artwork
// that keeps its own colours.
struct PlatformImageCase {
    MeetingPlatform platform;
    QString path;
    bool isSymbol;
};

// Slack and Jitsi share the video glyph, and FaceTime shares the phone's.
TEST(PlatformIcon, ImageByPlatform)
{
    const QList<PlatformImageCase> cases{
        {MeetingPlatform::zoom, u":/Vantory/PlatformIcons/ZoomIcon.svg"_s, false},
        {MeetingPlatform::meet, u":/Vantory/PlatformIcons/MeetIcon.svg"_s, false},
        {MeetingPlatform::teams, u":/Vantory/PlatformIcons/TeamsIcon.svg"_s, false},
        {MeetingPlatform::webex, u":/Vantory/PlatformIcons/WebexIcon.svg"_s, false},
        {MeetingPlatform::faceTime, u":/Vantory/Symbols/phone.svg"_s, true},
        {MeetingPlatform::phone, u":/Vantory/Symbols/phone.svg"_s, true},
        {MeetingPlatform::unknown, u":/Vantory/Symbols/calendar.svg"_s, true},
        {MeetingPlatform::slack, u":/Vantory/Symbols/video.svg"_s, true},
        {MeetingPlatform::jitsi, u":/Vantory/Symbols/video.svg"_s, true},
    };
    for (const PlatformImageCase& c : cases) {
        SCOPED_TRACE(rawValue(c.platform).toStdString());
        EXPECT_EQ(PlatformIcon::image(c.platform), (PlatformIcon::Image{c.path, c.isSymbol}));
    }
    // The second argument replaces the folder the artwork is looked up in; the file name stays the
    // same.
    EXPECT_EQ(PlatformIcon::image(MeetingPlatform::zoom, u"/elsewhere"_s).path, u"/elsewhere/ZoomIcon.svg"_s);
}

// Every distinct opaque colour of an image.
QSet<QRgb> opaqueColours(const QImage& image)
{
    QSet<QRgb> colours;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    // Pixels that are partly transparent, as on antialiased edges, are left out, since their
    // rounded colours could differ slightly from the colour that was painted.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (qAlpha(plain.pixel(x, y)) == 255)
                colours.insert(plain.pixel(x, y) | 0xFF000000u);
    return colours;
}

TEST(PlatformIcon, ArtworkKeepsItsColoursAndGlyphsTakeTheSecondaryColour)
{
    const QColor secondary(120, 130, 140);
    // A side of 16 at a ratio of 2 gives 32 by 32 pixels, and the coordinates read below are in
    // those pixels.
    const QImage zoom = PlatformIcon::render(MeetingPlatform::zoom, 16, 2, secondary);
    ASSERT_EQ(zoom.size(), QSize(32, 32));
    EXPECT_EQ(zoom.pixelColor(4, 16), QColor(0x29, 0x78, 0xFA));
    EXPECT_FALSE(opaqueColours(zoom).contains(secondary.rgb()));

    for (MeetingPlatform platform : {MeetingPlatform::faceTime, MeetingPlatform::unknown, MeetingPlatform::slack}) {
        SCOPED_TRACE(rawValue(platform).toStdString());
        const QImage glyph = PlatformIcon::render(platform, 16, 2, secondary);
        const QSet<QRgb> colours = opaqueColours(glyph);
        // Comparing the whole set proves two things: no other opaque colour appears, and the image
        // is not blank, since a blank one would give an empty set.
        EXPECT_EQ(colours, QSet<QRgb>{secondary.rgb()});
    }

    // Artwork missing from the folder: the neutral glyph instead of nothing.
    QTemporaryDir empty;
    // The folder was just created and holds no TeamsIcon.svg, so the artwork cannot be loaded from
    // it.
    const QImage fallback = PlatformIcon::render(MeetingPlatform::teams, 16, 1, secondary, empty.path());
    EXPECT_EQ(opaqueColours(fallback), QSet<QRgb>{secondary.rgb()});
}

TEST(PlatformIcon, WidgetIsSixteenInAnEighteenWideFrame)
{
    PlatformIcon icon(MeetingPlatform::meet);
    // The frame leaves one point free on either side of the 16-wide icon.
    EXPECT_EQ(icon.sizeHint(), QSize(18, 16));
    icon.setPlatform(MeetingPlatform::phone);
    EXPECT_EQ(icon.platform(), MeetingPlatform::phone);
}

// Every platform's icon on a light and a dark panel background, at 1x and 2x.
TEST(PlatformIcon, Screenshot)
{
    const QList<MeetingPlatform> platforms{MeetingPlatform::zoom,  MeetingPlatform::meet,     MeetingPlatform::teams,
                                           MeetingPlatform::webex, MeetingPlatform::faceTime, MeetingPlatform::phone,
                                           MeetingPlatform::slack, MeetingPlatform::unknown};
    const int ratio = 2;
    // Eight icons of 18 plus 16 give 160 points across, and two bands of 24 plus 8 give 56 down;
    // doubled, the image is 320 by 112 pixels.
    QImage sheet(QSize(18 * int(platforms.size()) + 16, 2 * 24 + 8) * ratio, QImage::Format_ARGB32_Premultiplied);
    // The ratio is set before the painter is created, so that all drawing below is in points and
    // not pixels.
    sheet.setDevicePixelRatio(ratio);
    sheet.fill(Qt::transparent);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const VantoryTheme& theme = VantoryTheme::standard();
    int row = 0;
    for (const Appearance& appearance : {Appearance::standardLight(), Appearance::standardDark()}) {
        // width() counts pixels, so it is divided by the ratio to get points. The bands start at 4
        // and 28, which leaves 4 points clear above and below them.
        const QRectF band(0, 4 + row * 24, sheet.width() / ratio, 24);
        painter.fillRect(band, theme.surface.background.resolve(appearance));
        for (int i = 0; i < platforms.size(); ++i)
            PlatformIcon::paint(painter, QRectF(8 + 18 * i + 1, band.top() + 4, 16, 16), platforms[i],
                                theme.text.secondary.resolve(appearance));
        ++row;
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    // Only the saving is checked; the picture is not compared with anything.
    EXPECT_FALSE(test::saveScreenshot(sheet, u"platform-icons"_s).isEmpty());
}

TEST(VantoryMotion, PanelSpringSettles)
{
    const SpringAnimation spring = VantoryMotion::panel();
    EXPECT_EQ(spring, (SpringAnimation{0.32, 0.86, 0}));
    EXPECT_EQ(spring.value(0), 0);
    // The duration is in milliseconds but value() takes seconds. At the end the spring may still
    // be up to 0.002 away from its target.
    EXPECT_NEAR(spring.value(spring.durationMSecs() / 1000.0), 1.0, 0.002);
    // Slightly under-damped: it passes its rest point once, by little.
    qreal peak = 0;
    // The curve is sampled at each millisecond, so the overshoot is found wherever it falls; it
    // must exist but stay under 1%.
    for (int ms = 0; ms <= spring.durationMSecs(); ++ms)
        peak = std::max(peak, spring.value(ms / 1000.0));
    EXPECT_GT(peak, 1.0);
    EXPECT_LT(peak, 1.01);
    EXPECT_GT(spring.durationMSecs(), 300);
    EXPECT_LT(spring.durationMSecs(), 500);

    const QEasingCurve curve = VantoryMotion::panelEasingCurve();
    EXPECT_EQ(curve.valueForProgress(0), 0);
    // Unlike the spring's own value at its duration, the easing curve must end at exactly 1, so an
    // animation driven by it stops on its target.
    EXPECT_EQ(curve.valueForProgress(1), 1);
    // Most of the movement comes early: by half the time more than nine tenths of the way is
    // covered.
    EXPECT_GT(curve.valueForProgress(0.5), 0.9);
}

} // namespace
} // namespace vantory
