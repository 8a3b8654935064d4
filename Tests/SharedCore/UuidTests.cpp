/*
 * Checks that a Uuid reads either letter case, writes upper case unless asked for lower, and
 * parses the dashed 36-character form alone.
 */
#include "SharedCore/Uuid.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(UuidTests, TextIsCanonicalUpperCase)
{
    const auto uuid = Uuid::parse(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->text(), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_EQ(uuid->lowerCaseText(), QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(Uuid::parse(uuid->text()), uuid);
    const Uuid fresh = Uuid::create();
    EXPECT_EQ(fresh.text().size(), 36);
    EXPECT_EQ(fresh.text(), fresh.text().toUpper());
}

TEST(UuidTests, ParsingIsStrict)
{
    // The fifth text still has 36 characters and four dashes, with one dash moved to the end, so
    // counting them is not enough: their places matter.
    const char16_t* refused[] = {
        u"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", u"E621E1F8C36C495A93FC0C247A3E6E5F",
        u" E621E1F8-C36C-495A-93FC-0C247A3E6E5F",  u"E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
        u"E621E1F8-C36C-495A93FC-0C247A3E6E5F-",   u"",
    };
    for (const char16_t* text : refused)
        EXPECT_FALSE(Uuid::parse(text)) << QString::fromUtf16(text).toStdString();
}
