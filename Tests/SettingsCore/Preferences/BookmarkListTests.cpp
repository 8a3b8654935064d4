/*
 * Checks how bookmarks of meeting links are validated, created and removed. Raw text goes to
 * isValidLink, newBookmark gives back either a complete bookmark or nothing, and indexOf and
 * remove address a bookmark by its id together with its place among equal ids. The tests work on
 * values in memory and share no state.
 */
#include "SettingsCore/Preferences/BookmarkList.h"
#include "SharedCore/Uuid.h"

#include <gtest/gtest.h>

using namespace vantory;

TEST(BookmarkListTests, ALinkIsValidWhenItParsesWithAScheme)
{
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"https://zoom.us/j/123", true},
        {"  https://meet.google.com/abc-defg-hij \n", true},
        {"zoommtg://zoom.us/join?confno=1", true},
        {"tel:+15551234", true},
        {"https://", true}, // a scheme is all it takes
        {"meet.google.com/abc", false},
        {"room", false},
        {"", false},
        {"   ", false},
        {"https://zoom.us/j/1 2", false}, // a space inside is no URL
        {"://zoom.us", false},
        {"1http://x", false}, // a scheme starts with a letter
        {"https://zoom.us/%zz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BookmarkList::isValidLink(QString::fromUtf8(c.text)), c.valid);
    }
}

TEST(BookmarkListTests, AddingTrimsAndNamesByTheLinkWhenBlank)
{
    const std::optional<MeetingBookmark> blank = BookmarkList::newBookmark(u"   ", u"  https://zoom.us/j/1  ");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->name, QStringLiteral("https://zoom.us/j/1"));
    EXPECT_EQ(blank->url, QStringLiteral("https://zoom.us/j/1"));
    // The id is a fresh UUID in its upper-case text form.
    const std::optional<Uuid> id = Uuid::parse(blank->id);
    ASSERT_TRUE(id);
    // The exact spelling is compared, so an id that parses but is written in another form fails
    // here.
    EXPECT_EQ(id->text(), blank->id);

    const std::optional<MeetingBookmark> named = BookmarkList::newBookmark(u" Stand-up ", u"https://zoom.us/j/1");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name, QStringLiteral("Stand-up"));
    // The same link twice is two bookmarks.
    EXPECT_NE(named->id, blank->id);

    // A usable name does not make up for a link without a scheme.
    EXPECT_EQ(BookmarkList::newBookmark(u"Room", u"room"), std::nullopt);
}

TEST(BookmarkListTests, RepeatedIdsAreToldApartByTheirPlaceAmongThemselves)
{
    // The fields are id, name and link. The names differ even where the ids repeat, so the names
    // left after a removal tell which "A" went.
    const QList<MeetingBookmark> list{{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("x:a")},
                                      {QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("x:b")},
                                      {QStringLiteral("A"), QStringLiteral("a2"), QStringLiteral("x:a2")},
                                      {QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("x:c")}};
    // The occurrence counts from zero among entries with the same id, while the index counts the
    // whole list: the second "A" is occurrence 1 at index 2, with "B" in between. An occurrence
    // past the last, a negative one or an unknown id finds nothing, and removal then changes
    // nothing.
    const struct {
        const char* id;
        qsizetype occurrence;
        std::optional<qsizetype> index;
        QStringList namesAfterRemoval;
    } cases[] = {
        {"A", 0, 0, {"b", "a2", "c"}},
        {"A", 1, 2, {"a", "b", "c"}},
        {"A", 2, std::nullopt, {"a", "b", "a2", "c"}},
        {"C", 0, 3, {"a", "b", "a2"}},
        {"missing", 0, std::nullopt, {"a", "b", "a2", "c"}},
        {"B", -1, std::nullopt, {"a", "b", "a2", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " #" << c.occurrence);
        const QString id = QString::fromUtf8(c.id);
        EXPECT_EQ(BookmarkList::indexOf(list, id, c.occurrence), c.index);
        // Removal edits a copy, so each case starts from the full list.
        QList<MeetingBookmark> edited = list;
        BookmarkList::remove(edited, id, c.occurrence);
        QStringList names;
        for (const MeetingBookmark& bookmark : edited)
            names.append(bookmark.name);
        EXPECT_EQ(names, c.namesAfterRemoval);
    }
}
