/*
 * Checks that an abbreviated date takes its field order, month name and punctuation from the given
 * locale, and that an invalid date gives an empty text.
 */
#include "SharedCore/LocalizedDate.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

TEST(LocalizedDate, AbbreviatedDateFollowsTheLocale)
{
    const QDate date(2025, 3, 4);
    const struct {
        QLocale locale;
        QString expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Mar 4, 2025"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "4 Mar 2025"},
        {QLocale(QLocale::German, QLocale::Germany), "4. M\u00e4rz 2025"},
        {QLocale(QLocale::Japanese, QLocale::Japan), "2025\u5e743\u67084\u65e5"},
        {QLocale::c(), "Mar 4, 2025"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalizedDate::abbreviated(date, c.locale), c.expected) << c.locale.name().toStdString();

    // A default-constructed QDate is invalid and must give an empty text, not a half-formatted
    // one; the locale argument may be left out.
    EXPECT_EQ(LocalizedDate::abbreviated(QDate()), QString());
    // Dates far from today keep their own year and day (no zone takes part).
    EXPECT_EQ(LocalizedDate::abbreviated(QDate(1900, 12, 31), QLocale(QLocale::English, QLocale::UnitedStates)),
              "Dec 31, 1900");
}

} // namespace
} // namespace vantory
