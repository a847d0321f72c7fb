/*
 * Runs JSONScan's functions over short byte literals and compares the positions they return. The
 * offsets count from the start of the text passed in, and a value's end is one past its last byte.
 * Tests of the two skipping functions come first, then those that report the ranges of elements
 * and members, then isValid. Scanning and validation are deliberately unequal: elements reads "[1
 * 2]" as two values, while isValid refuses the same text. Adding or removing a byte in a literal
 * shifts the expected offsets after it.
 */
#include "QuilloryCore/Document/JSONScan.h"

#include <QByteArray>
#include <gtest/gtest.h>

using JSONScan::ArrayRanges;
using JSONScan::ByteRange;

TEST(JSONScan, SkipValueFindsTheEndOfEachKindOfValue)
{
    // An empty end means that no complete value begins at start.
    struct Case
    {
        const char* bytes;
        qsizetype start;
        std::optional<qsizetype> end;
    };
    // In "[{]}" the depth runs 1, 2, 1, 0, so the value ends at 4 although the brackets do not
    // pair up.
    const Case cases[] = {
        {R"("a\"b",)", 0, 6},            // an escaped quote does not end the string
        {R"({"a":"}"})", 0, 9},          // a closing brace inside a string does not end the object
        {"-12.5e3,", 0, 7},              // a scalar ends at the comma
        {"true}", 0, 4},                 // ... or at a closing bracket
        {"[{]}", 0, 4},                  // braces and brackets are counted together
        {R"([1,"]",[2]] x)", 0, 11},     // nesting
        {"[1,2", 0, std::nullopt},       // never closed
        {R"({"a":"})", 0, std::nullopt}, // a string never closed inside an object
        {R"("ab\)", 0, std::nullopt},    // an escape at the very end
        {",", 0, std::nullopt},          // no value here
        {"  ", 0, std::nullopt},
        {"1", 1, std::nullopt}, // past the end
        {"1", -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(JSONScan::skipValue(QByteArrayView(c.bytes), c.start), c.end);
    }
}

TEST(JSONScan, SkipSpaceKnowsExactlyFourWhitespaceBytes)
{
    // Space, tab, carriage return and line feed fill offsets 0 to 3, which leaves x at 4.
    EXPECT_EQ(JSONScan::skipSpace(QByteArrayView(" \t\r\nx"), 0), 4);
    // A form feed is not JSON whitespace, so the position stays where it was.
    EXPECT_EQ(JSONScan::skipSpace(QByteArrayView("\f x"), 0), 0);
    EXPECT_EQ(JSONScan::skipSpace(QByteArrayView("   "), 1), 3);
    // A start beyond the text comes back unchanged instead of being pulled in to the size.
    EXPECT_EQ(JSONScan::skipSpace(QByteArrayView("ab"), 5), 5);
}

TEST(JSONScan, ElementsSkipStrayCommasAndNeedNoneBetweenValues)
{
    // The number after the ranges is the offset of the closing bracket itself, here 8, not one
    // past it.
    EXPECT_EQ(JSONScan::elements(QByteArrayView("[ ,1,,2 ]"), 0), (ArrayRanges{{{3, 4}, {6, 7}}, 8}));
    EXPECT_EQ(JSONScan::elements(QByteArrayView("[1 2]"), 0), (ArrayRanges{{{1, 2}, {3, 4}}, 4}));
    EXPECT_EQ(JSONScan::elements(QByteArrayView("[]"), 0), (ArrayRanges{{}, 1}));
    EXPECT_EQ(JSONScan::elements(QByteArrayView(R"([ {"a":[1]} , "x" ])"), 0),
              (ArrayRanges{{{2, 11}, {14, 17}}, 18}));
    // Without a closing bracket there is no result, even though the 1 was complete.
    EXPECT_FALSE(JSONScan::elements(QByteArrayView("[1,"), 0));
    EXPECT_FALSE(JSONScan::elements(QByteArrayView("[1"), 0));
}

TEST(JSONScan, ArrayLooksOnlyAtTheOutermostMembers)
{
    struct Case
    {
        const char* bytes;
        std::optional<ArrayRanges> expected;
    };
    // Ranges still count from the start of the whole text: in the first row the bracket opens at
    // 10, so the 1 is 11 to 12.
    const Case cases[] = {
        {R"({"layers":[1]})", ArrayRanges{{{11, 12}}, 12}},
        {R"( { "beautify" : {"layers":[7]} , "layers" : [ 2 ] } )", ArrayRanges{{{46, 47}}, 48}},
        {R"({"a":[{"layers":[1]}],"layers":[]})", ArrayRanges{{}, 32}},
        {R"({"layers":[1],"layers":[2,3]})", ArrayRanges{{{11, 12}}, 12}}, // the first decides
        {R"({"layers":{"a":[1]}})", std::nullopt},                         // not an array
        {R"({"layers":null})", std::nullopt},
        {R"({"lay\u0065rs":[1]})", std::nullopt}, // names are compared undecoded
        {"\xEF\xBB\xBF{\"layers\":[1]}", std::nullopt},
        {R"(x{"layers":[1]})", std::nullopt},
        {R"([{"layers":[1]}])", std::nullopt},
        {R"({"version":1})", std::nullopt},
        {R"({"version":1 2,"layers":[1]})", std::nullopt}, // a member without a name
        {R"({"layers" [1]})", std::nullopt},
        {R"({"layers":)", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(JSONScan::array("layers", QByteArrayView(c.bytes)), c.expected);
    }
}

TEST(JSONScan, MemberFindsTheFirstOfItsNameAmongTheOutermostMembers)
{
    const QByteArrayView text(R"( {"a":{"kind":1}, "kind" : "pen" ,"kind":"x"})");
    // The range takes in the quotes: "pen" with both of them fills bytes 27 to 31. The kind inside
    // a's object comes earlier but is one level too deep.
    EXPECT_EQ(JSONScan::member("kind", text), (ByteRange{27, 32}));
    EXPECT_EQ(JSONScan::member("b", text), std::nullopt);
    EXPECT_EQ(JSONScan::member("kind", QByteArrayView(R"(["kind","pen"])")), std::nullopt);
}

TEST(JSONScan, IsValidHoldsTextToTheJsonGrammar)
{
    const char* valid[] = {
        "0", "-0", "12.5e-3", "1E+2", " true ", "false", "null", R"("")", R"("\"\\\/\b\f\n\r\t\u00FFé")",
        "[]", "[ 1 , [2] , {} ]", "{}", R"({ "a" : [1, {"b": null}] , "c":"d" })",
    };
    const char* invalid[] = {
        "", " ", "01", "1.", ".5", "-", "1e", "+1", "tru", "nul", "True", R"(")", R"("\x")", R"("\u12")",
        "\"a\tb\"", "[1,]", "[,1]", "[1 2]", "[1", R"({"a"})", R"({"a":1,})", "{a:1}", R"({"a" 1})", "1 2", "{}}",
    };
    for (const char* text : valid)
        EXPECT_TRUE(JSONScan::isValid(QByteArrayView(text))) << text;
    for (const char* text : invalid)
        EXPECT_FALSE(JSONScan::isValid(QByteArrayView(text))) << text;
    // Nesting is limited to 1024 levels; one more is refused although the brackets balance.
    EXPECT_TRUE(JSONScan::isValid(QByteArray(1024, '[') + QByteArray(1024, ']')));
    EXPECT_FALSE(JSONScan::isValid(QByteArray(1025, '[') + QByteArray(1025, ']')));
}
