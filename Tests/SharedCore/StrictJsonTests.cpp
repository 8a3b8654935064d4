/*
 * Exercises reading JSON without silent conversion: StrictJson's functions on single values, then
 * StrictJsonReader filling typed fields. Large integers need both the parsed value and a
 * JsonIntegerLiterals built from the same bytes, because the value alone cannot show how the
 * number was written. The reader tests go through readFields, which runs one fixed series of reads
 * over a Fields full of starting values and returns it with the error text. Null members count as
 * missing, but a null inside a map or a list of texts is refused.
 */
#include "SharedCore/StrictJson.h"
#include "SharedCore/JsonIntegerLiterals.h"
#include "SharedCore/OpenBehavior.h"
#include "SharedCore/StrictJsonReader.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantory;

namespace {

// Text without an object at its root marks the test failed but does not stop it: the caller goes
// on with an empty object, where any member looks undefined.
QJsonObject objectOf(const QByteArray& text)
{
    const std::optional<QJsonObject> object = StrictJson::rootObject(text);
    EXPECT_TRUE(object) << text.toStdString();
    return object.value_or(QJsonObject());
}

} // namespace

TEST(StrictJsonTests, IntegersAreIntegralWithin64BitsAndExactlyAsWritten)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    struct Case {
        const char* number;
        std::optional<qint64> withDigits; // read with the text's plain digits at hand
        std::optional<qint64> alone; // read from the value only
    };
    const Case cases[] = {
        {"12", 12, 12},
        {"-0", 0, 0},
        // Integral values written another way are integers while a double holds them exactly.
        {"1e3", 1000, 1000},
        {"5.0", 5, 5},
        {"-2.5e1", -25, -25},
        {"9007199254740991", 9007199254740991, 9007199254740991},
        {"-9007199254740991", -9007199254740991, -9007199254740991},
        // From 2^53 on only plain digits are trusted, and only when the text can vouch for them.
        {"9007199254740992", 9007199254740992, std::nullopt},
        {"-9007199254740992", -9007199254740992, std::nullopt},
        {"9007199254740993", 9007199254740993, std::nullopt},
        {"9223372036854775807", max, std::nullopt},
        {"-9223372036854775808", min, std::nullopt},
        // Rounded through a double: the value read would not be the value written.
        {"9007199254740993.0", std::nullopt, std::nullopt},
        {"9007199254740992.0", std::nullopt, std::nullopt},
        {"1e18", std::nullopt, std::nullopt},
        {"3.5", std::nullopt, std::nullopt},
        {"-0.5", std::nullopt, std::nullopt},
        {"1e-3", std::nullopt, std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"-9223372036854775809", std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt},
        {"1e19", std::nullopt, std::nullopt},
        // Other kinds are never numbers.
        {"\"12\"", std::nullopt, std::nullopt},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
        {"[12]", std::nullopt, std::nullopt},
        {"{}", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The number is spliced in as raw text, so its spelling reaches both the parser and the
        // literals unchanged; building it from a QJsonValue would lose the difference between 5
        // and 5.0.
        const QByteArray text = QByteArray(R"({"n": )") + c.number + "}";
        const QJsonValue value = objectOf(text).value(QStringLiteral("n"));
        const JsonIntegerLiterals literals(text);
        // For 9007199254740993 this call finds the digits in the text and returns them, while the
        // next has only the value and gives nothing. Below 2^53 both agree.
        EXPECT_EQ(StrictJson::integer(value, &literals), c.withDigits) << c.number;
        EXPECT_EQ(StrictJson::integer(value), c.alone) << c.number;
    }
}

TEST(StrictJsonTests, OnlyDigitsOutsideTextsVouchForALargeInteger)
{
    struct Case {
        const char* text;
        std::optional<qint64> n;
    };
    // 9007199254740993.0 passes through a double and becomes 9007199254740992, the very digits
    // quoted in x, so a scan that looked inside texts would accept a number never written for n.
    // In the third row the two backslashes are one escaped backslash and the next quote closes the
    // text; taking that quote as escaped would hide the digits of n.
    const Case cases[] = {
        // The rounded value of "n" appears, but inside a text (escaped quotes included).
        {R"({"x": "9007199254740992", "n": 9007199254740993.0})", std::nullopt},
        {R"({"x": "\"9007199254740992", "n": 9007199254740993.0})", std::nullopt},
        {R"({"x": "\\", "n": 9007199254740993})", 9007199254740993},
        {R"({"x": [9007199254740993, "a"], "n": 9007199254740993})", 9007199254740993},
        {R"({"n": -9007199254740993})", -9007199254740993},
    };
    for (const Case& c : cases) {
        const QByteArray text(c.text);
        const JsonIntegerLiterals literals(text);
        EXPECT_EQ(StrictJson::integer(objectOf(text).value(QStringLiteral("n")), &literals), c.n) << c.text;
    }
}

TEST(StrictJsonTests, NullMembersReadAsAbsent)
{
    // Zero, false, an empty text and an empty list are values and must come through as such;
    // treating them as absent would leave a default standing where the text gave a value.
    const QJsonObject object = objectOf(R"({"null": null, "zero": 0, "no": false, "empty": "", "list": []})");
    EXPECT_TRUE(StrictJson::member(object, QStringLiteral("null")).isUndefined());
    EXPECT_TRUE(StrictJson::member(object, QStringLiteral("missing")).isUndefined());
    EXPECT_EQ(StrictJson::member(object, QStringLiteral("zero")), QJsonValue(0));
    EXPECT_EQ(StrictJson::member(object, QStringLiteral("no")), QJsonValue(false));
    EXPECT_EQ(StrictJson::member(object, QStringLiteral("empty")), QJsonValue(QString()));
    EXPECT_TRUE(StrictJson::member(object, QStringLiteral("list")).isArray());
}

TEST(StrictJsonTests, RootObjectTellsTextThatIsNotJsonFromAnotherRoot)
{
    struct Case {
        const char* text;
        bool object;
        bool parseError;
    };
    // An array root is sound JSON, so it gives no object but also no parse error. A bare text at
    // the root does count as a parse error, as does anything left over after the closing brace.
    const Case cases[] = {
        {R"({"a": 1})", true, false},   {"{}", true, false},      {"[]", false, false},
        {"[{}]", false, false},         {"", false, true},        {R"({"a": )", false, true},
        {R"({"a": 1} x)", false, true}, {R"("{}")", false, true},
    };
    for (const Case& c : cases) {
        QString parseError;
        EXPECT_EQ(StrictJson::rootObject(QByteArray(c.text), &parseError).has_value(), c.object) << c.text;
        EXPECT_EQ(!parseError.isEmpty(), c.parseError) << c.text;
    }
}

TEST(StrictJsonTests, TextsAreArraysOfOnlyTexts)
{
    struct Case {
        const char* value;
        std::optional<QStringList> texts;
    };
    // An empty array is an empty list, not a refusal. Order and repeats are kept, and one element
    // of another kind refuses the whole list, so a caller never gets a shortened one.
    const Case cases[] = {
        {"[]", QStringList()},
        {R"(["b", "a", "b"])", QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")}},
        {R"(["a", 1])", std::nullopt},
        {"[null]", std::nullopt},
        {R"([["a"]])", std::nullopt},
        {R"("a")", std::nullopt},
        {"{}", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case& c : cases) {
        const QJsonValue value = objectOf(QByteArray(R"({"v": )") + c.value + "}").value(QStringLiteral("v"));
        EXPECT_EQ(StrictJson::texts(value), c.texts) << c.value;
    }
}

namespace {

// One field of each kind the reader knows, holding values a reading must not touch unless told to.
struct Fields {
    bool flag = true;
    qint64 number = 7;
    QString text = QStringLiteral("kept");
    QStringList list{QStringLiteral("kept")};
    QSet<QString> set{QStringLiteral("kept")};
    QMap<QString, QString> map{{QStringLiteral("k"), QStringLiteral("kept")}};
    OpenBehavior behavior = OpenBehavior::chrome;
    QMap<QString, OpenBehavior> behaviors{{QStringLiteral("k"), OpenBehavior::edge}};
    std::optional<QString> nested;

    // Compares every member, so a field added to the struct joins the tests' comparisons by
    // itself.
    friend bool operator==(const Fields&, const Fields&) = default;
};

struct Reading {
    Fields fields;
    QString error;
};

// The order of the calls decides which fault is told: the first one met in this sequence stays in
// the state, and the reads that follow it must leave it alone.
Reading readFields(const QByteArray& text)
{
    // Built from the same text as the object, so that a large number can be checked against its
    // written digits. Nested readers report into it too, which is why the error is taken only
    // after the last read.
    StrictJsonReader::State state(text);
    const StrictJsonReader reader(objectOf(text), QString(), state);
    Reading reading;
    Fields& f = reading.fields;
    reader.read(QStringLiteral("flag"), f.flag);
    reader.read(QStringLiteral("number"), f.number);
    reader.read(QStringLiteral("text"), f.text);
    reader.read(QStringLiteral("list"), f.list);
    reader.read(QStringLiteral("set"), f.set);
    reader.read(QStringLiteral("map"), f.map);
    reader.read(QStringLiteral("behavior"), f.behavior);
    reader.read(QStringLiteral("behaviors"), f.behaviors);
    if (const std::optional<StrictJsonReader> inner = reader.object(QStringLiteral("inner"))) {
        if (const auto items = inner->objects(QStringLiteral("items"))) {
            // Each item overwrites nested, so the last name wins: items named first and second
            // leave second.
            for (const StrictJsonReader& item : *items)
                f.nested = item.requiredText(QStringLiteral("name"));
        }
    }
    reading.error = state.error;
    return reading;
}

} // namespace

TEST(StrictJsonReaderTests, MissingAndNullMembersKeepTheirDefaults)
{
    const Fields defaults;
    // The second text sets each member that readFields asks for at the top to null and adds an
    // unknown one, which must pass without an error. The third puts the null one level down.
    for (const char* text : {"{}",
                             R"({"flag": null, "number": null, "text": null, "list": null, "set": null, "map": null,
                                 "behavior": null, "behaviors": null, "inner": null, "unknown": [1, {}]})",
                             R"({"inner": {"items": null}})"}) {
        const Reading reading = readFields(QByteArray(text));
        EXPECT_EQ(reading.error, QString()) << text;
        EXPECT_TRUE(reading.fields == defaults) << text;
    }
}

TEST(StrictJsonReaderTests, ReadsEveryKind)
{
    // The number is 2^53 + 1, which a double cannot hold, so an exact result shows that the
    // written digits were consulted. The empty map must replace the starting entry, not merge with
    // it, and the repeated b stays in the list but collapses in the set.
    const Reading reading =
        readFields(R"({"flag": false, "number": 9007199254740993, "text": "", "list": ["b", "a", "b"],
        "set": ["b", "a", "b"], "map": {}, "behavior": "firefox", "behaviors": {"zoom": "nativeApp"},
        "inner": {"items": [{"name": "first"}, {"name": "second"}]}})");
    EXPECT_EQ(reading.error, QString());
    // Each field is overwritten below with something other than its starting value, so a read that
    // did nothing shows up as a difference.
    Fields expected;
    expected.flag = false;
    expected.number = 9007199254740993;
    expected.text = QString();
    expected.list = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")};
    expected.set = {QStringLiteral("a"), QStringLiteral("b")};
    expected.map = {};
    expected.behavior = OpenBehavior::firefox;
    expected.behaviors = {{QStringLiteral("zoom"), OpenBehavior::nativeApp}};
    expected.nested = QStringLiteral("second");
    EXPECT_TRUE(reading.fields == expected);
}

TEST(StrictJsonReaderTests, WrongKindsFailWithThePathOfTheFirstFault)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // A path joins member names with dots and adds a zero-based index in brackets, so the 3 after
    // one good item is inner.items[1]. A required name that is null is reported as missing, not as
    // a wrong kind. In the last row flag is read before text, so its fault is the one kept.
    const Case cases[] = {
        {R"({"flag": 1})", "flag: expected true or false"},
        {R"({"flag": "true"})", "flag: expected true or false"},
        {R"({"number": 1.5})", "number: expected an integer within 64 bits"},
        {R"({"number": "1"})", "number: expected an integer within 64 bits"},
        {R"({"number": 9007199254740993.0})", "number: expected an integer within 64 bits"},
        {R"({"text": 1})", "text: expected a text"},
        {R"({"list": "a"})", "list: expected an array of texts"},
        {R"({"list": ["a", null]})", "list: expected an array of texts"},
        {R"({"set": [1]})", "set: expected an array of texts"},
        {R"({"map": []})", "map: expected an object"},
        {R"({"map": {"a": "x", "b": null}})", "map.b: unexpected value"},
        {R"({"behavior": "Firefox"})", "behavior: unknown value"},
        {R"({"behavior": 0})", "behavior: unknown value"},
        {R"({"behaviors": {"zoom": "app"}})", "behaviors.zoom: unexpected value"},
        {R"({"inner": []})", "inner: expected an object"},
        {R"({"inner": {"items": {}}})", "inner.items: expected an array of objects"},
        {R"({"inner": {"items": [{"name": "a"}, 3]}})", "inner.items[1]: expected an object"},
        {R"({"inner": {"items": [{}]}})", "inner.items[0].name: missing"},
        {R"({"inner": {"items": [{"name": null}]}})", "inner.items[0].name: missing"},
        {R"({"inner": {"items": [{"name": false}]}})", "inner.items[0].name: expected a text"},
        // Only the first fault is told.
        {R"({"flag": 0, "text": 0})", "flag: expected true or false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readFields(QByteArray(c.text)).error, QString::fromUtf8(c.error)) << c.text;
}
