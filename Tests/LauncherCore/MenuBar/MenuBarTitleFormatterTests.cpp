/*
 * Fixes the text that MenuBarTitleFormatter gives for the menu bar: when there is a text at all,
 * how title and time are joined, how a long title is cut, how the wait is rounded and how a clock
 * time is written. Small builders make instants, meetings and option sets, and tables of cases
 * feed them to the formatter. The current instant and the zone are passed in, so the machine's own
 * clock and zone do not matter. The default locale is global state, and a guard puts it back.
 */
#include "LauncherCore/MenuBar/MenuBarTitleFormatter.h"
#include "SharedCore/Graphemes.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>
#include <QTimeZone>

#include <optional>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;
namespace Formatter = MenuBarTitleFormatter;
using TitleStyle = MenuBarTitleStyle;
using TimeStyle = MenuBarTimeStyle;

const QTimeZone berlin("Europe/Berlin");
const QTimeZone newYork("America/New_York");

// `day` counts from 4 March 2025, and the time is read on Berlin's clock: at(23, 30, 0, -1) is
// 23:30 on the 3rd.
Instant at(int hour, int minute, int second = 0, int day = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(2025, 3, 4).addDays(day), QTime(hour, minute, second), berlin));
}

Meeting meeting(Instant start, const QString& title = u"Design review"_s)
{
    return Meeting({.id = u"E-1"_s, .title = title, .startDate = start, .endDate = start.addSecs(1800)});
}

MenuBarTitleOptions options(TitleStyle title, TimeStyle time, bool redacts = false, bool use24 = true,
                            qint64 maxLength = 24)
{
    return {.titleStyle = title,
            .titleMaxLength = maxLength,
            .timeStyle = time,
            .use24HourClock = use24,
            .redactsTitle = redacts};
}

// Sets the application's default locale for one test and puts the old one back.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }

private:
    // A default-built QLocale is a copy of the default at that moment. Members are built before
    // the constructor's body runs, so this one holds the old default before setDefault replaces
    // it.
    QLocale previous_;
};

TEST(MenuBarTitleFormatter, Title)
{
    const Instant now = at(14, 5);
    const Meeting in25 = meeting(at(14, 30));
    // Now is 14:05. A text opens with a space, and the parts that are shown are joined by one
    // more. A limit of 8 leaves five characters and three dots, "Desig...". The meeting at 23:59
    // is 9 h 54 min away and reads "9h", since hours are rounded down, while midnight already
    // belongs to tomorrow and gives no text.
    const struct {
        const char* name;
        std::optional<Meeting> meeting;
        MenuBarTitleOptions options;
        std::optional<QString> expected;
    } cases[] = {
        {"no meeting", std::nullopt, options(TitleStyle::eventTitle, TimeStyle::countdown), std::nullopt},
        {"title and countdown", in25, options(TitleStyle::eventTitle, TimeStyle::countdown), u" Design review 25m"_s},
        {"redacted title", in25, options(TitleStyle::eventTitle, TimeStyle::countdown, true), u" Meeting 25m"_s},
        {"generic", in25, options(TitleStyle::generic, TimeStyle::countdown), u" Meeting 25m"_s},
        {"generic, redacted", in25, options(TitleStyle::generic, TimeStyle::countdown, true), u" Meeting 25m"_s},
        {"title alone", in25, options(TitleStyle::eventTitle, TimeStyle::hidden), u" Design review"_s},
        {"time alone", in25, options(TitleStyle::hidden, TimeStyle::countdown), u" 25m"_s},
        {"nothing to show", in25, options(TitleStyle::hidden, TimeStyle::hidden), std::nullopt},
        {"start time, 24-hour", in25, options(TitleStyle::hidden, TimeStyle::startTime), u" 14:30"_s},
        {"start time, 12-hour", in25, options(TitleStyle::generic, TimeStyle::startTime, false, false),
         u" Meeting 2:30 PM"_s},
        {"start time at the start", meeting(now), options(TitleStyle::hidden, TimeStyle::startTime), u" now"_s},
        {"start time after the start", meeting(at(13, 55)), options(TitleStyle::hidden, TimeStyle::startTime),
         u" now"_s},
        {"shortened title", in25, options(TitleStyle::eventTitle, TimeStyle::countdown, false, true, 8),
         u" Desig... 25m"_s},
        {"started yesterday", meeting(at(23, 30, 0, -1)), options(TitleStyle::generic, TimeStyle::startTime),
         std::nullopt},
        {"starts tomorrow", meeting(at(0, 0, 0, 1)), options(TitleStyle::eventTitle, TimeStyle::countdown),
         std::nullopt},
        {"starts tomorrow, styles hidden", meeting(at(9, 0, 0, 1)), options(TitleStyle::hidden, TimeStyle::hidden),
         std::nullopt},
        {"the last minute of today", meeting(at(23, 59)), options(TitleStyle::hidden, TimeStyle::countdown), u" 9h"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Formatter::title(c.meeting, c.options, now, berlin), c.expected);
    }

    // Today is judged in the given zone: 01:00 in Berlin on the 5th is still the 4th in New York.
    const Meeting lateInNewYork = meeting(at(1, 0, 0, 1));
    // Now, 14:05 in Berlin, is 08:05 on the 4th in New York, so the same meeting is today in one
    // zone and tomorrow in the other.
    const MenuBarTitleOptions clock = options(TitleStyle::hidden, TimeStyle::startTime);
    EXPECT_EQ(Formatter::title(lateInNewYork, clock, now, newYork), u" 19:00"_s);
    EXPECT_EQ(Formatter::title(lateInNewYork, clock, now, berlin), std::nullopt);
}

TEST(MenuBarTitleFormatter, OptionsFromSettings)
{
    const MenuBarSettings settings{
        .titleStyle = TitleStyle::generic, .titleMaxLength = 2, .timeStyle = TimeStyle::startTime};
    // A limit of 2 is carried over as it stands; the lower bound of 4 is applied when a title is
    // cut.
    EXPECT_EQ(MenuBarTitleOptions::from(settings, true, true),
              options(TitleStyle::generic, TimeStyle::startTime, true, true, 2));
}

TEST(MenuBarTitleFormatter, ShortTitle)
{
    const QString eighteen = u"Quarterly planning"_s;
    // The limit counts the dots too: at 17, fourteen characters and three dots remain. "Demo" fits
    // even at 0, because the limit is raised to 4 before the title is measured. "Team sync" at 8
    // keeps five characters, the fifth being the space.
    const struct {
        QString title;
        qint64 maxLength;
        QString expected;
    } cases[] = {
        {eighteen, 10, u"Quarter..."_s},
        {eighteen, 18, eighteen},
        {eighteen, 17, u"Quarterly plan..."_s},
        // The limit is never below 4: one character and the dots.
        {eighteen, 2, u"Q..."_s},
        {eighteen, 0, u"Q..."_s},
        {eighteen, -5, u"Q..."_s},
        {u"Demo"_s, 0, u"Demo"_s},
        // Trimmed before it is measured; a space before the cut stays.
        {u"  \t Standup \n"_s, 7, u"Standup"_s},
        {u"Team sync"_s, 8, u"Team ..."_s},
        {QString(), 10, QString()},
        // Characters are grapheme clusters: never cut inside one.
        {u"👍🏽👍🏽👍🏽👍🏽👍🏽"_s, 4, u"👍🏽..."_s},
        {u"👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦"_s, 4,
         u"👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦"_s},
        {u"e\u0301e\u0301e\u0301e\u0301e\u0301"_s, 4, u"e\u0301..."_s},
        {u"Cafe\u0301 Zu\u0308rich"_s, 7, u"Cafe\u0301..."_s},
        {u"🇩🇪🇺🇸 Sync"_s, 5, u"🇩🇪🇺🇸..."_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString() + " / " + std::to_string(c.maxLength));
        const QString shortened = Formatter::shortTitle(c.title, c.maxLength);
        EXPECT_EQ(shortened, c.expected);
        // No title in the table ends in dots of its own, so dots at the end mean a cut. A cut
        // title must then fill the limit exactly, counted in grapheme clusters.
        if (shortened.endsWith(u"..."_s)) {
            EXPECT_EQ(Graphemes::count(shortened), std::max<qint64>(c.maxLength, 4));
        }
    }
}

TEST(MenuBarTitleFormatter, TimeUntil)
{
    const Instant start = at(15, 0);
    // The wait is rounded up to whole minutes first, and from 60 minutes on down to whole hours.
    // So 59 min 1 s becomes 60 minutes and reads "1h", 119 min stays "1h", and 119 min 1 s becomes
    // 120 minutes, "2h". Hours are not turned into days.
    const struct {
        qint64 msBefore;
        const char16_t* expected;
    } cases[] = {
        {-60'000, u"now"},
        {0, u"now"},
        {1, u"1m"},
        {30'000, u"1m"},
        {60'000, u"1m"},
        {61'000, u"2m"},
        {25 * 60'000, u"25m"},
        {59 * 60'000, u"59m"},
        {59 * 60'000 + 1'000, u"1h"},
        {61 * 60'000, u"1h"},
        {119 * 60'000, u"1h"},
        {119 * 60'000 + 1'000, u"2h"},
        {120 * 60'000, u"2h"},
        {3 * 3'600'000, u"3h"},
        {26 * 3'600'000, u"26h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msBefore);
        EXPECT_EQ(Formatter::timeUntil(start, start.addMSecs(-c.msBefore)), QString::fromUtf16(c.expected));
    }
}

TEST(MenuBarTitleFormatter, ClockTimeIsTheSameInEveryLocale)
{
    // Seconds are dropped, not rounded, so 23:59:59 is still 23:59. On the 12-hour clock midnight
    // is 12:00 AM and noon 12:00 PM.
    const struct {
        Instant instant;
        QTimeZone zone;
        const char16_t* h24;
        const char16_t* h12;
    } cases[] = {
        {at(14, 30), berlin, u"14:30", u"2:30 PM"}, {at(14, 30), newYork, u"08:30", u"8:30 AM"},
        {at(9, 5), berlin, u"09:05", u"9:05 AM"},   {at(0, 0), berlin, u"00:00", u"12:00 AM"},
        {at(12, 0), berlin, u"12:00", u"12:00 PM"}, {at(23, 59, 59), berlin, u"23:59", u"11:59 PM"},
    };
    // German writes "nachm."/"vorm."; Arabic also uses its own digits.
    for (const char* name : {"en_US", "de_DE", "ar_EG"}) {
        SCOPED_TRACE(name);
        // Built anew in each pass, so the old default is back before the next name is set and
        // after the last one.
        const DefaultLocale locale{QLocale(QString::fromLatin1(name))};
        for (const auto& c : cases) {
            EXPECT_EQ(Formatter::clockTime(c.instant, true, c.zone), QString::fromUtf16(c.h24));
            EXPECT_EQ(Formatter::clockTime(c.instant, false, c.zone), QString::fromUtf16(c.h12));
        }
    }
}

} // namespace
} // namespace vantory
