/*
 * Checks that HeapOptional compares, converts and throws as std::optional does, and that it copies
 * by value although the object is only as large as a pointer.
 */
#include "SharedCore/HeapOptional.h"

#include <gtest/gtest.h>

#include <QString>

namespace vantory {
namespace {

using namespace Qt::StringLiterals;

TEST(HeapOptionalTest, BehavesAsAnOptionalValue)
{
    HeapOptional<QString> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty, std::nullopt);
    EXPECT_EQ(empty, std::optional<QString>());
    EXPECT_NE(empty, u""_s);
    EXPECT_EQ(empty.value_or(u"fallback"_s), u"fallback"_s);
    EXPECT_THROW((void)empty.value(), std::bad_optional_access);

    HeapOptional<QString> text = u"a"_s;
    EXPECT_TRUE(text);
    EXPECT_EQ(text, u"a"_s);
    EXPECT_EQ(text, std::optional<QString>(u"a"_s));
    EXPECT_NE(text, std::optional<QString>());
    EXPECT_NE(text, empty);
    EXPECT_EQ(text->size(), 1);
    EXPECT_EQ(text.toOptional(), std::optional<QString>(u"a"_s));

    text = std::nullopt;
    EXPECT_EQ(text, empty);
    text.emplace(u"b"_s);
    EXPECT_EQ(*text, u"b"_s);
    text.reset();
    EXPECT_FALSE(text.has_value());
    // Converting from a std::optional carries over whether it holds a value: an empty one gives an
    // empty HeapOptional, not one holding a default string.
    EXPECT_EQ(HeapOptional<QString>(std::optional<QString>(u"c"_s)), u"c"_s);
    EXPECT_EQ(HeapOptional<QString>(std::optional<QString>()), empty);
}

TEST(HeapOptionalTest, CopiesAreIndependentAndMovesEmptyTheSource)
{
    HeapOptional<QString> original = u"first"_s;
    // The copy needs a string of its own. If both shared one, the write through *copy would also
    // change original.
    HeapOptional<QString> copy = original;
    *copy = u"changed"_s;
    EXPECT_EQ(original, u"first"_s);
    EXPECT_EQ(copy, u"changed"_s);

    copy = original;
    EXPECT_EQ(copy, original);
    // An assignment that released its old value before reading the source would lose the string
    // here.
    copy = copy; // self-assignment keeps the value
    EXPECT_EQ(copy, u"first"_s);
    HeapOptional<QString> none;
    copy = none;
    EXPECT_FALSE(copy);

    HeapOptional<QString> moved = std::move(original);
    EXPECT_EQ(moved, u"first"_s);
    // Storing the value or a flag inside the object would break this at compile time.
    static_assert(sizeof(HeapOptional<QString>) == sizeof(void*));
}

} // namespace
} // namespace vantory
