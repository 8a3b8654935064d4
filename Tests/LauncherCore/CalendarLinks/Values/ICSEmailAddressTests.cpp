/*
 * Checks how calendar addresses are reduced to one comparable form, and how a text is judged to be
 * an address, with one table of inputs and expected results for each. The two functions are tested
 * separately and share no state. A failure prints its input, as all rows of a table run through
 * one loop.
 */
#include "LauncherCore/CalendarLinks/Values/ICSEmailAddress.h"

#include "TestSupport/QtPrinters.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(ICSEmailAddress, Normalized)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> expected;
    };
    // Absent and blank input both give no value, and so does a bare prefix. The blanks trimmed
    // include the no-break space.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {u"  MAILTO:Ana@Example.COM \n"_s, u"ana@example.com"_s},
        {u"mailto:ana@example.com"_s, u"ana@example.com"_s},
        {u"Ana@Example.com"_s, u"ana@example.com"_s},
        {u"mailto:"_s, std::nullopt},
        {u" \t\u00a0\r\n"_s, std::nullopt},
        {u""_s, std::nullopt},
        // Trimmed once, before the prefix comes off.
        {u"mailto:  ana@example.com"_s, u"  ana@example.com"_s},
        // Only a leading prefix is removed.
        {u"ana@example.com mailto:"_s, u"ana@example.com mailto:"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ICSEmailAddress::normalized(c.text), c.expected) << c.text.value_or(u"(none)"_s).toStdString();
}

TEST(ICSEmailAddress, IsEmailLike)
{
    struct Case {
        QString text;
        bool expected;
    };
    // One @ is needed, with text before it, a dot after it and no white space anywhere.
    const Case cases[] = {
        {u"ana@example.com"_s, true},
        {u"a@b.c"_s, true},
        {u"a@.c"_s, true},
        {u"ana@@example.com"_s, false},
        {u"ana@example@com.org"_s, false},
        {u"@example.com"_s, false},
        {u"ana@localhost"_s, false},
        {u"ana.smith@"_s, false},
        {u"ana @example.com"_s, false},
        {u"ana@example.com "_s, false},
        {u"ana@exa\u00a0mple.com"_s, false},
        {u"ana@example.com\n"_s, false},
        {u"Team calendar"_s, false},
        {u""_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ICSEmailAddress::isEmailLike(c.text), c.expected) << c.text.toStdString();
}

} // namespace
} // namespace vantory
