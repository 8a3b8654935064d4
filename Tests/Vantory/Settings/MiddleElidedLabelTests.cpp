/*
 * Checks that a label too narrow for its text drops the middle but keeps both ends, and that its
 * tooltip carries the whole text, escaped, until the text is cleared.
 */
#include "Vantory/Settings/MiddleElidedLabel.h"

#include <gtest/gtest.h>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(MiddleElidedLabel, ShortensInTheMiddleAndShowsTheWholeTextAsPlainTextInItsTooltip)
{
    MiddleElidedLabel label;
    label.setFullText(u"<img src=x> https://example.com/a-rather-long-path/calendar.ics"_s);
    // Set after the text and far too narrow for it, so the label has to shorten.
    label.resize(120, 20);
    label.show();
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_TRUE(label.text().startsWith(u"<img"_s));
    EXPECT_TRUE(label.text().contains(u"…"_s));
    EXPECT_TRUE(label.text().endsWith(u"ics"_s));
    EXPECT_TRUE(label.toolTip().contains(u"&lt;img src=x&gt;"_s)) << label.toolTip().toStdString();
    label.setFullText({});
    EXPECT_TRUE(label.toolTip().isEmpty());
}

} // namespace
} // namespace vantory
