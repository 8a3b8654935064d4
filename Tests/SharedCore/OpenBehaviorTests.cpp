/*
 * Pins the raw texts, names and browser identifiers of the open behaviors, along with the ends of
 * their list.
 */
#include "SharedCore/OpenBehavior.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(OpenBehaviorTests, RawTextsRoundTripExactly)
{
    // Adding or removing a case changes this count and stops the test here.
    ASSERT_EQ(allCases<OpenBehavior>().size(), 9u);
    for (OpenBehavior behavior : allCases<OpenBehavior>())
        EXPECT_EQ(fromRawValue<OpenBehavior>(rawValue(behavior)), behavior);
    // Matching is exact: other capitals, a stray space or the display name must not be accepted as
    // a raw text.
    for (const char16_t* text : {u"Edge", u" edge", u"edge ", u"Microsoft Edge", u"CHROME", u""})
        EXPECT_FALSE(fromRawValue<OpenBehavior>(text)) << QString::fromUtf16(text).toStdString();
}

TEST(OpenBehaviorTests, NamesAndBrowsers)
{
    EXPECT_EQ(rawValue(OpenBehavior::edge), QStringLiteral("edge"));
    EXPECT_EQ(displayName(OpenBehavior::edge), QStringLiteral("Microsoft Edge"));
    EXPECT_EQ(browserBundleIdentifier(OpenBehavior::firefox), QStringLiteral("org.mozilla.firefox"));
    EXPECT_FALSE(browserBundleIdentifier(OpenBehavior::defaultBrowser));
    EXPECT_FALSE(browserBundleIdentifier(OpenBehavior::nativeApp));
    EXPECT_EQ(allCases<OpenBehavior>().front(), OpenBehavior::defaultBrowser);
    EXPECT_EQ(allCases<OpenBehavior>().back(), OpenBehavior::opera);
}
