/*
 * Checks a single MeetingRow from three sides: the colours it reports for each state, hover and
 * appearance, the texts and geometry it lays out, and the callbacks its mouse input leads to.
 * Tests build a Model with modelOf, turn it into a sized row with makeRow, and then read the row's
 * accessors or send it events. Callbacks append to the fixture's events list, which is how clicks,
 * double clicks and context menus are observed. Readability is measured by flattening the
 * translucent layers onto the list's colour and taking the contrast of the text against the
 * result.
 */
#include "TimelineFixtures.h"

#include "Vantory/MenuBar/MeetingRow.h"
#include "Vantory/Shell/ReadableColor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
using namespace vantory::test;
using State = TimelineRowState;

const Instant nine = berlinTime(0, 9);

// The sample has a link and a named calendar, so a row made from it has a join button and a full
// subtitle. Tests that need a row without a link build their own meeting.
Meeting zoomMeeting(const QString& title = u"Design review"_s, const QString& color = u"#2F7FE0"_s)
{
    return makeMeeting({title, nine, 60, u"https://zoom.us/j/1"_s, u"Work"_s, color});
}

MeetingRow::Model modelOf(Meeting meeting, State state = State::future)
{
    return {std::move(meeting), state, RowDensity::compact, true, berlin()};
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The row is handed the addresses of the styles and of actions, so these live in the fixture and
// outlast the rows, which are local to each test.
class MeetingRowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        actions.onJoin = [this](const Meeting& m) { events << u"join "_s + m.title(); };
        actions.onShowDetail = [this](const Meeting& m) { events << u"detail "_s + m.title(); };
        actions.onContextMenu = [this](const Meeting& m, QPoint) { events << u"menu "_s + m.title(); };
    }

    // A null style means the light one. The row is resized by hand to its preferred height because
    // no layout does it here, and the geometry checks count on the width of 360.
    std::unique_ptr<MeetingRow> makeRow(MeetingRow::Model model, const PanelStyle* style = nullptr)
    {
        auto row = std::make_unique<MeetingRow>(style ? style : &light, &actions, std::move(model));
        row->resize(360, row->preferredHeight());
        return row;
    }

    // Runs the event loop until a timer of twice the double-click time, started now, has fired. The
    // loop fires timers in the order they run out, so the row's wait for a second click, started
    // before it (a coarse timer, which may fire a twentieth of its time late), has run out by then.
    static void outlastDoubleClickTime()
    {
        QTimer outlasting;
        outlasting.setSingleShot(true);
        outlasting.setTimerType(Qt::PreciseTimer);
        outlasting.start(2 * QApplication::doubleClickInterval());
        // The limit of a minute only ends a hung run. A failed ASSERT returns from this helper
        // alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !outlasting.isActive(); }, 60'000));
    }

    // The events are sent directly and handled before sendEvent returns, so the hover state can be
    // read at once, with no real pointer and no shown window.
    static void hover(MeetingRow& row, bool on)
    {
        if (on) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(&row, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&row, &leave);
        }
    }

    PanelStyle light = lightStyle();
    PanelStyle dark = darkStyle();
    MeetingRowActions actions;
    QStringList events;
};

TEST_F(MeetingRowTest, BackgroundsByStateHoverAndAppearance)
{
    const QColor calendar(0x2F, 0x7F, 0xE0);
    // The current row is tinted with this violet accent in place of its calendar's colour.
    const QColor current(124, 116, 255);
    const struct {
        State state;
        bool dark;
        bool hovered;
        QColor expected;
    } cases[] = {
        {State::current, false, false, withAlpha(current, 0.08)},
        {State::current, true, false, withAlpha(current, 0.1)},
        {State::next, false, false, withAlpha(calendar, 0.09)},
        {State::next, true, false, withAlpha(calendar, 0.16)},
        {State::future, false, false, withAlpha(calendar, 0.045)},
        {State::future, true, false, withAlpha(calendar, 0.06)},
        {State::past, false, false, withAlpha(calendar, 0.035)},
        {State::past, true, false, withAlpha(calendar, 0.045)},
        // Hovering replaces every state's background, the current one too.
        {State::current, false, true, ThemeColor::black(0.055)},
        {State::current, true, true, ThemeColor::white(0.055 * 1.4)},
        {State::past, true, true, ThemeColor::white(0.055 * 1.4)},
    };
    for (const auto& c : cases) {
        auto row = makeRow(modelOf(zoomMeeting(), c.state), c.dark ? &dark : &light);
        hover(*row, c.hovered);
        const QColor actual = row->backgroundColor();
        // rgb() leaves the alpha out, so the colour is matched exactly here and the alpha
        // separately. The tolerance of 0.002 absorbs rounding in the stored alpha, yet is well
        // below the 0.01 between the past and future alphas in light, 0.035 and 0.045.
        EXPECT_EQ(actual.rgb(), c.expected.rgb()) << int(c.state) << c.dark << c.hovered;
        EXPECT_NEAR(actual.alphaF(), c.expected.alphaF(), 0.002) << int(c.state) << c.dark << c.hovered;
    }
}

TEST_F(MeetingRowTest, StrokeAndBadgeColours)
{
    for (const bool hovered : {false, true}) {
        auto row = makeRow(modelOf(zoomMeeting(), State::current));
        hover(*row, hovered);
        // The current row keeps its accent stroke while hovered.
        EXPECT_EQ(row->strokeColor(), withAlpha(QColor(124, 116, 255), 0.22));
        EXPECT_EQ(row->badgeForeground(), QColor(Qt::white));
    }
    EXPECT_EQ(makeRow(modelOf(zoomMeeting(), State::past))->strokeColor(), ThemeColor::black(0.085));
    EXPECT_EQ(makeRow(modelOf(zoomMeeting(), State::future), &dark)->strokeColor(), ThemeColor::white(0.085));
    EXPECT_EQ(makeRow(modelOf(zoomMeeting(), State::current), &dark)->badgeForeground(), QColor(Qt::white));
    // NEXT: the platform's tint in dark (lighter, so that it reads on its own wash), the primary text
    // in light.
    const QColor zoomBlue(41, 120, 250);
    const QColor darkNext = makeRow(modelOf(zoomMeeting(), State::next), &dark)->badgeForeground();
    // Hue runs from 0 to 1, so 0.01 allows 3.6 degrees: the tint may get lighter but must stay
    // recognisably the platform's blue.
    EXPECT_NEAR(darkNext.hslHueF(), zoomBlue.hslHueF(), 0.01);
    EXPECT_GT(darkNext.lightnessF(), zoomBlue.lightnessF());
    EXPECT_EQ(makeRow(modelOf(zoomMeeting(), State::next))->badgeForeground(), Appearance::standardLight().label);
    // A colour text that cannot be read tints with the secondary colour instead.
    auto odd = makeRow(modelOf(zoomMeeting(u"Odd"_s, u"not a colour"_s), State::future));
    // The meeting still gets a tinted background; just the source of the tint changes, so the
    // alpha is not looked at here.
    EXPECT_EQ(odd->backgroundColor().rgb(), Appearance::standardLight().secondaryLabel.rgb());
}

// Each badge's text against its capsule as drawn over the row and the list, at rest and hovered:
// every platform's tint, on a deep and a bright calendar, in both appearances.
TEST_F(MeetingRowTest, BadgeTextsReadAtFourAndAHalfToOne)
{
    for (const PanelStyle* style : {&light, &dark}) {
        const QColor list = style->color(style->theme.surface.background);
        for (const QString& calendar : {u"#2F7FE0"_s, u"#FFD60A"_s}) {
            for (const MeetingPlatform platform : EnumCases<MeetingPlatform>::values) {
                for (const State state : {State::current, State::next}) {
                    for (const bool hovered : {false, true}) {
                        // The meeting is built from fields instead of a link so that the platform
                        // can be set directly. Each platform is checked in 16 combinations: two
                        // styles, two calendars, two states, and hover on and off.
                        auto row = makeRow(modelOf(Meeting({.id = u"E"_s,
                                                            .title = u"T"_s,
                                                            .startDate = nine,
                                                            .platform = platform,
                                                            .calendarColorHex = calendar}),
                                                   state),
                                           style);
                        hover(*row, hovered);
                        // Layers are flattened from the bottom up: row over list first, then badge
                        // over that. Contrast is defined between opaque colours, so measuring
                        // against the translucent badge colour itself would give a meaningless
                        // ratio.
                        const QColor behind = ReadableColor::over(row->badgeBackground(),
                                                                  ReadableColor::over(row->backgroundColor(), list));
                        EXPECT_GE(ReadableColor::contrast(row->badgeForeground(), behind), 4.5)
                            << rawValue(platform).toStdString() << " " << int(state) << " dark " << style->isDark()
                            << " hovered " << hovered << " " << calendar.toStdString();
                    }
                }
            }
        }
    }
    // NOW stays white, on the violet made deeper.
    const QColor violet(124, 116, 255);
    // White on the plain violet reaches about 3.6:1, short of the 4.5:1 asked for above. The badge
    // therefore has to be darker than the accent while keeping its hue.
    for (const PanelStyle* style : {&light, &dark}) {
        const auto row = makeRow(modelOf(zoomMeeting(), State::current), style);
        EXPECT_EQ(row->badgeForeground(), QColor(Qt::white));
        EXPECT_NEAR(row->badgeBackground().hslHueF(), violet.hslHueF(), 0.01);
        EXPECT_LT(row->badgeBackground().lightnessF(), violet.lightnessF());
    }
}

// The second line (platform and calendar) and the start time, in the secondary grey, read at 4.5:1
// on the row at rest and hovered: a NEXT row lit in a light calendar colour on a desktop's own dark
// grey too, where the theme's 60 % white falls short.
TEST_F(MeetingRowTest, SecondLineAndStartTimeReadOnTheRowAtRestAndHovered)
{
    const PanelStyle desktopDark{VantoryTheme::standard(), Appearance{true, QColor(49, 54, 59), QColor(239, 240, 241),
                                                                      withAlpha(QColor(239, 240, 241), 0.55),
                                                                      withAlpha(QColor(239, 240, 241), 0.25)}};
    // The list's type is spelled out because &light and &dark are pointers to non-const while
    // &desktopDark points to const; a bare braced list of mixed types would not compile.
    for (const PanelStyle* style : std::initializer_list<const PanelStyle*>{&light, &dark, &desktopDark}) {
        const QColor list = style->color(style->theme.surface.background);
        for (const QString& calendar : {u"#2F7FE0"_s, u"#FFD60A"_s, u"#C7C7CC"_s}) {
            for (const State state : {State::current, State::next, State::future, State::past}) {
                for (const bool hovered : {false, true}) {
                    auto row = makeRow(modelOf(zoomMeeting(u"Design review"_s, calendar), state), style);
                    hover(*row, hovered);
                    // The row's background is a thin wash, so the list shows through strongly. A
                    // NEXT row at 0.09 of #2F7FE0 over plain white, for instance, comes to about
                    // (236, 243, 252), and it is that colour the text has to stand out from.
                    const QColor behind = ReadableColor::over(row->backgroundColor(), list);
                    EXPECT_GE(ReadableColor::contrast(row->secondaryTextColor(), behind), 4.5)
                        << int(state) << " dark " << style->isDark() << " hovered " << hovered << " "
                        << calendar.toStdString() << " " << behind.name().toStdString();
                }
            }
        }
    }
}

// What the row paints in its text column and trailing time lies inside the rectangles it reports
// for them, the ones the appearance table reads.
TEST_F(MeetingRowTest, TextsArePaintedInTheRectanglesTheRowReports)
{
    for (const State state : {State::current, State::next, State::future}) {
        auto row = makeRow(modelOf(zoomMeeting(u"A rather long title that the row elides at its end"_s), state));
        // A fixed opaque format lets pixels be compared as plain values. The scan below uses image
        // pixels as widget coordinates, which holds at a device pixel ratio of 1.
        const QImage image = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QList<QRectF> boxes{row->titleRect(), row->badgeRect(), row->subtitleRect(), row->trailingRect()};
        ASSERT_FALSE(row->subtitleRect().isEmpty());
        // Sampled two pixels left of the title column, where no text is drawn; a pixel of any
        // other colour in the scan counts as ink.
        const QRgb background = image.pixel(int(row->titleRect().left()) - 2, 3 + image.height() / 2);
        // Stops short of the join button, whose own drawing belongs to none of the boxes.
        const int right = row->joinButton()->geometry().left() - 1;
        int inked = 0;
        // Six lines at the top and bottom are left out, so that what is drawn along the row's
        // edges is not taken for text.
        for (int y = 6; y < image.height() - 6; ++y)
            for (int x = int(row->titleRect().left()); x < right; ++x) {
                if (image.pixel(x, y) == background)
                    continue;
                ++inked;
                // The centre of the pixel is tested, and each box is grown by one to allow for
                // antialiased edges. Ink at x = 40 has its centre at 40.5, so a box that ends at
                // 40 still accepts it.
                const QPointF pixel(x + 0.5, y + 0.5);
                EXPECT_TRUE(std::any_of(boxes.cbegin(), boxes.cend(),
                                        [&](const QRectF& box) { return box.adjusted(-1, -1, 1, 1).contains(pixel); }))
                    << "state " << int(state) << ": ink at " << x << "," << y << " outside every reported box";
            }
        // Without this a row that painted no text at all would pass.
        EXPECT_GT(inked, 0);
    }
}

// Some platforms share an accent: hangouts takes meet's, faceTime takes phone's, and slack, skype
// and demio take jitsi's. An unknown platform has no accent and falls back to the secondary text
// colour.
TEST_F(MeetingRowTest, PlatformAccents)
{
    const VantoryTheme& theme = VantoryTheme::standard();
    const struct {
        MeetingPlatform platform;
        const ThemeColor* expected;
    } cases[] = {
        {MeetingPlatform::zoom, &theme.accent.platformZoom},
        {MeetingPlatform::meet, &theme.accent.platformMeet},
        {MeetingPlatform::hangouts, &theme.accent.platformMeet},
        {MeetingPlatform::teams, &theme.accent.platformTeams},
        {MeetingPlatform::webex, &theme.accent.platformWebex},
        {MeetingPlatform::ringCentral, &theme.accent.platformRingCentral},
        {MeetingPlatform::amazonChime, &theme.accent.platformAmazonChime},
        {MeetingPlatform::goToMeeting, &theme.accent.platformGoToMeeting},
        {MeetingPlatform::whereby, &theme.accent.platformWhereby},
        {MeetingPlatform::faceTime, &theme.accent.platformPhone},
        {MeetingPlatform::phone, &theme.accent.platformPhone},
        {MeetingPlatform::unknown, &theme.text.secondary},
        {MeetingPlatform::jitsi, &theme.accent.platformJitsi},
        {MeetingPlatform::slack, &theme.accent.platformJitsi},
        {MeetingPlatform::skype, &theme.accent.platformJitsi},
        {MeetingPlatform::demio, &theme.accent.platformJitsi},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingRow::accentColor(theme, c.platform), *c.expected) << rawValue(c.platform).toStdString();
}

TEST_F(MeetingRowTest, SubtitlesAndTrailingText)
{
    // The function is static, so no row is needed. The optional calendar lets a missing name and
    // an empty one be told apart on the way in; both must give the same subtitle.
    const auto subtitle = [](MeetingPlatform platform, std::optional<QString> calendar) {
        return MeetingRow::platformAndCalendarSubtitle(
            Meeting({.id = u"E"_s, .title = u"T"_s, .platform = platform, .calendarName = std::move(calendar)}));
    };
    EXPECT_EQ(subtitle(MeetingPlatform::unknown, std::nullopt), std::nullopt);
    EXPECT_EQ(subtitle(MeetingPlatform::unknown, u""_s), std::nullopt);
    EXPECT_EQ(subtitle(MeetingPlatform::unknown, u"Work"_s), u"Work"_s);
    EXPECT_EQ(subtitle(MeetingPlatform::unknown, u" "_s), u" "_s); // a blank name is still shown
    EXPECT_EQ(subtitle(MeetingPlatform::zoom, std::nullopt), u"Zoom"_s);
    EXPECT_EQ(subtitle(MeetingPlatform::zoom, u""_s), u"Zoom"_s);
    // The dot appears when there are two parts to separate; with one part the subtitle is that
    // part alone.
    EXPECT_EQ(subtitle(MeetingPlatform::zoom, u"Work"_s), u"Zoom \u00B7 Work"_s);

    EXPECT_EQ(makeRow(modelOf(zoomMeeting()))->trailingText(), u"09:00"_s);
    // Starts at midnight and lasts 1440 minutes; the final true marks it as all-day, so the row
    // shows words where a start time would otherwise stand.
    Meeting holiday = makeMeeting({u"Holiday"_s, berlinTime(0, 0), 24 * 60, {}, u"Holidays"_s, u"#E0442F"_s, true});
    EXPECT_EQ(makeRow(modelOf(holiday))->trailingText(), u"All day"_s);
}

TEST_F(MeetingRowTest, JoinButtonOnlyWithALink)
{
    auto row = makeRow(modelOf(zoomMeeting(), State::next));
    // A child counts as visible once its parents are shown, so the row is shown before the button
    // is checked. The join pointer is then used across setModel calls, which relies on the row
    // keeping the same button.
    row->show();
    QAbstractButton* join = row->joinButton();
    EXPECT_TRUE(join->isVisible());
    EXPECT_EQ(join->toolTip(), u"Join"_s);
    EXPECT_EQ(join->accessibleName(), u"Join meeting"_s);
    const int textWidth = join->sizeHint().width();
    EXPECT_GT(textWidth, 28); // "Join"

    row->setModel(modelOf(zoomMeeting(), State::past));
    EXPECT_EQ(join->sizeHint(), QSize(28, 28)); // the arrow
    // With the width of 360 this is 341: 18 pixels stay free on the right, and one more comes off
    // because right() is the last pixel inside the button.
    EXPECT_EQ(join->geometry().right(), int(row->width() - 6 - 12 - 1));

    // A past meeting can still be joined from its row.
    QTest::mouseClick(join, Qt::LeftButton);
    EXPECT_EQ(events, QStringList{u"join Design review"_s});

    row->setModel(modelOf(makeMeeting({u"No link"_s, nine, 30}), State::next));
    EXPECT_FALSE(join->isVisible());
}

TEST_F(MeetingRowTest, ClickOpensTheDetailAfterTheDoubleClickTimeAndDoubleClickJoins)
{
    auto row = makeRow(modelOf(zoomMeeting(), State::next));
    row->show();
    // Far enough left to miss the join button, so the row itself gets the clicks.
    const QPoint inside(40, row->height() / 2);

    QTest::mouseClick(row.get(), Qt::LeftButton, {}, inside);
    EXPECT_TRUE(events.isEmpty()); // not yet: this may become a double click
    ASSERT_NO_FATAL_FAILURE(outlastDoubleClickTime());
    EXPECT_EQ(events, QStringList{u"detail Design review"_s});

    // As the window system delivers it: press, release, double click, release.
    const auto doubleClick = [&] {
        QTest::mouseClick(row.get(), Qt::LeftButton, {}, inside);
        QTest::mouseDClick(row.get(), Qt::LeftButton, {}, inside);
        QTest::mouseRelease(row.get(), Qt::LeftButton, {}, inside);
    };
    events.clear();
    doubleClick();
    ASSERT_NO_FATAL_FAILURE(outlastDoubleClickTime());
    EXPECT_EQ(events, QStringList{u"join Design review"_s});

    // Without a link a double click does nothing at all.
    events.clear();
    row->setModel(modelOf(makeMeeting({u"No link"_s, nine, 30}), State::next));
    doubleClick();
    // Waiting matters here as well: the list would be empty right after the clicks even if a
    // detail were still due to open.
    ASSERT_NO_FATAL_FAILURE(outlastDoubleClickTime());
    EXPECT_TRUE(events.isEmpty());

    // The outer margin is part of the row.
    QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(2, 1));
    ASSERT_NO_FATAL_FAILURE(outlastDoubleClickTime());
    EXPECT_EQ(events, QStringList{u"detail No link"_s});

    events.clear();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, row->mapToGlobal(inside));
    QApplication::sendEvent(row.get(), &menu);
    // The menu is reported at once, with no double-click wait.
    EXPECT_EQ(events, QStringList{u"menu No link"_s});
}

TEST_F(MeetingRowTest, DensityChangesThePaddingAndTheTitle)
{
    auto row = makeRow(modelOf(zoomMeeting()));
    // Despite the variable's name, this is the height at compact density, which modelOf sets.
    const int comfortable = row->preferredHeight();
    MeetingRow::Model minimal = modelOf(zoomMeeting());
    minimal.density = RowDensity::minimal;
    row->setModel(minimal);
    // The difference must lie between 6 and 8 pixels: a compact height of 50 would allow a minimal
    // one of 42 to 44. The range leaves room for font metrics that differ between machines.
    EXPECT_LE(row->preferredHeight(), comfortable - 6);
    EXPECT_GE(row->preferredHeight(), comfortable - 8);
}

} // namespace
} // namespace vantory
