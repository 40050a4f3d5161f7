// String: capacity rules, borrowing, comparisons, number text, hashing.
#include "lang/String.h"

#include <gtest/gtest.h>

#include <climits>

using namespace lang;

// A default String has no buffer, so text() is null, yet length, comparison and hash must treat it
// as an empty text. Copying does not carry the null over: the copy gets a real, terminated "".
TEST(String, EmptyStringHasNullTextAndReadsAsEmpty)
{
    String empty;
    EXPECT_EQ(empty.text(), nullptr);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_TRUE(empty.equals(""));
    EXPECT_TRUE(empty.startsWith(""));
    EXPECT_FALSE(empty.startsWith("a"));
    EXPECT_EQ(empty.hashCode(), 0);
    String copy(empty);
    ASSERT_NE(copy.text(), nullptr);
    EXPECT_STREQ(copy.text(), "");
}

// The expected capacity is (length / 16 + 1) * 16, which keeps room for the terminator. Fifteen
// characters plus the terminator fill 16 bytes exactly, while 16 characters already need 32.
TEST(String, CopyCapacityIsSmallestMultipleOf16AboveLength)
{
    struct Case {
        int length;
        int capacity;
    } cases[] = { { 0, 16 }, { 1, 16 }, { 15, 16 }, { 16, 32 }, { 31, 32 }, { 32, 48 } };
    for (const Case& c : cases) {
        std::string text(static_cast<size_t>(c.length), 'x');
        String s(text.c_str());
        EXPECT_EQ(s.capacity(), c.capacity) << c.length;
        EXPECT_EQ(String(s).capacity(), c.capacity) << c.length;
    }
    // A requested size is rounded by the same rule: 40 gives (40 / 16 + 1) * 16 = 48, and 3 still
    // gives 16, enough for "ab".
    EXPECT_EQ(String(String("ab"), 40).capacity(), 48);
    EXPECT_EQ(String(String("ab"), 3).capacity(), 16);
    EXPECT_EQ(String('c', 0).capacity(), 16);
    EXPECT_EQ(String('c', 17).capacity(), 32);
}

TEST(String, BorrowedTextIsNeverWritten)
{
    static const char literal[] = "borrowed";
    // The second argument makes the String point at the caller's text instead of copying it.
    // Capacity 0 marks the text as not owned, so the array has to outlive the borrowing.
    String s(literal, true);
    EXPECT_EQ(s.text(), literal);
    EXPECT_EQ(s.capacity(), 0);
    s.setCharAt(0, 'B'); // takes ownership first
    EXPECT_STREQ(s.text(), "Borrowed");
    EXPECT_STREQ(literal, "borrowed");

    String t(literal, true);
    // Assigning over a borrowed text has to allocate a buffer first, because copying in place
    // would write into the literal.
    t = "other";
    EXPECT_NE(t.text(), literal);
    EXPECT_STREQ(t.text(), "other");
    EXPECT_GT(t.capacity(), 0);

    String u(literal, true);
    // The cast picks the const char* assignment. A null source puts the String back in the state
    // of a default one, with null text and length 0.
    u = static_cast<const char*>(nullptr);
    EXPECT_EQ(u.text(), nullptr);
    EXPECT_EQ(u.length(), 0);
}

// Lengths 1 to 15 fit in 16 bytes with their terminator. The sixteenth character needs a
// seventeenth byte and moves the capacity to 32, where it stays for the last append.
TEST(String, GrowthIsExactByMultiplesOf16)
{
    String s;
    std::vector<int> capacities;
    for (int i = 0; i < 17; ++i) {
        s.append('a');
        // Records a capacity only when it differs from the last one, so the list shows the growth
        // steps and not the 17 appends.
        if (capacities.empty() || capacities.back() != s.capacity())
            capacities.push_back(s.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int> { 16, 32 }));
    EXPECT_EQ(s.length(), 17);
}

// A long text built piece by piece is copied a logarithmic number of times
// (the tokenizer builds every word this way), whichever append it goes through.
TEST(String, LongTextsGrowGeometrically)
{
    constexpr int kLength = 1 << 20;
    struct Case {
        const char* name;
        void (*appendOne)(String&);
    } cases[] = {
        { "char", [](String& s) { s.append('a'); } },
        { "text", [](String& s) { s.append("ab"); } },
    };
    for (const Case& c : cases) {
        String s;
        int reallocations = 0;
        int capacity = s.capacity();
        while (s.length() < kLength) {
            c.appendOne(s);
            if (s.capacity() != capacity) {
                ++reallocations;
                capacity = s.capacity();
                // Geometric growth still has to keep the rule of multiples of 16 and leave a byte
                // for the terminator.
                EXPECT_EQ(capacity % 16, 0) << c.name;
                EXPECT_GE(capacity, s.length() + 1) << c.name;
            }
        }
        // Doubling from 16 to 2^21 bytes, the first such size that holds 2^20 characters and a
        // terminator, takes 17 steps plus the first allocation, so 20 leaves a little slack.
        // Growing by 16 bytes at a time would take about 65,000.
        EXPECT_LE(reallocations, 20) << c.name;
    }
}

TEST(String, SelfAssignmentAndAssignmentFromOwnBuffer)
{
    String s("hello world");
    s = s;
    EXPECT_STREQ(s.c_str(), "hello world");
    // The source lies inside the buffer being assigned to, so that buffer must not be freed or
    // overwritten before the text has been read.
    s = s.c_str() + 6;
    EXPECT_STREQ(s.c_str(), "world");
    String big("0123456789abcdef0123456789");
    String small("ab");
    small = big.c_str();
    EXPECT_STREQ(small.c_str(), big.c_str());
    // Ten characters fit the first 16 bytes, but the doubled text needs 21 with its terminator.
    // The append therefore has to reallocate while its argument still points into the old buffer.
    String grow("abcdefghij");
    grow.append(grow.c_str()); // appending itself across a reallocation
    EXPECT_STREQ(grow.c_str(), "abcdefghijabcdefghij");
}

TEST(String, SubstringsAndSearches)
{
    String s("abcd");
    // A start past the end gives an empty text, not an error.
    EXPECT_STREQ(s.substring(10).c_str(), "");
    EXPECT_STREQ(s.substring(1).c_str(), "bcd");
    EXPECT_STREQ(s.substring(1, 3).c_str(), "bc");
    EXPECT_STREQ(s.substring(3, 99).c_str(), "d"); // clamped to the text
    EXPECT_STREQ(s.substring(-5, 2).c_str(), "ab");
    EXPECT_STREQ(String("xyz", 2, 1).c_str(), ""); // an inverted range is empty
    EXPECT_TRUE(s.endsWith("cd"));
    EXPECT_FALSE(s.endsWith("abcde"));
    EXPECT_TRUE(s.startsWith("ab"));
    EXPECT_EQ(String("a.b.c").indexOf('.'), 1);
    EXPECT_EQ(String("a.b.c").lastIndexOf('.'), 3);
    EXPECT_EQ(s.indexOf('z'), -1);
    s.setCharAt(9, 'z'); // outside: nothing
    EXPECT_STREQ(s.c_str(), "abcd");
}

TEST(String, Comparisons)
{
    String level("level");
    EXPECT_TRUE(level.equalsIgnoreCase("LEVEL"));
    EXPECT_FALSE(level.equals("LEVEL"));
    EXPECT_TRUE(level.equals("level"));
    EXPECT_TRUE(String("\xC9t\xE9").equalsIgnoreCase("\xE9T\xC9")); // É and é fold together
    // Only the sign counts. A comparison by plain byte values would put 'a' (97) after 'B' (66)
    // and turn this result round.
    EXPECT_LT(String("apple").compareToIgnoreCase(String("Banana")), 0);
    EXPECT_GT(String("b").compareToIgnoreCase(String("A")), 0);
    String other("level");
    EXPECT_TRUE(level.equals(&other));
    Object plain;
    // An Object that is not a String compares unequal, and so does a null one; neither may be read
    // as a String.
    EXPECT_FALSE(level.equals(&plain));
    EXPECT_FALSE(level.equals(static_cast<Object*>(nullptr)));
}

// INT_MIN is the edge case, since its positive counterpart does not fit in an int. setInt must
// also replace the old text completely.
TEST(String, IntegerText)
{
    struct Case {
        int value;
        const char* text;
    } cases[] = { { 0, "0" }, { 7, "7" }, { -7, "-7" }, { 1234567, "1234567" }, { INT_MAX, "2147483647" }, { INT_MIN, "-2147483648" } };
    for (const Case& c : cases) {
        EXPECT_STREQ(String(c.value).c_str(), c.text);
        String s("old");
        s.setInt(c.value);
        EXPECT_STREQ(s.c_str(), c.text);
    }
    EXPECT_STREQ((String("level") + 12).c_str(), "level12");
    EXPECT_STREQ((String("a") + "b" + String("c")).c_str(), "abc");
    // Adding a null text adds nothing.
    EXPECT_STREQ((String("a") + static_cast<const char*>(nullptr)).c_str(), "a");
}

// The point stays even when no digits follow it, and trailing zeros go. Values below 0.1 or with
// more than nine integer digits switch to a three-digit exponent: 0.05 gives "5.e-002". Rounding
// to nine digits comes first, so 9.9999999996 becomes "10.".
TEST(String, DoubleTextHasNineSignificantDigitsAndKeepsThePoint)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        { 5, "5." }, { 0.5, "0.5" }, { 123.25, "123.25" }, { 0, "0." },
        { 0.05, "5.e-002" }, { 1500000000, "1.5e+009" }, { -2.5, "-2.5" },
        { 123456789, "123456789." }, { 1234567890, "1.23456789e+009" },
        { 0.1, "0.1" }, { 1.0 / 3, "0.333333333" }, { 2.0 / 3, "0.666666667" },
        { 9.9999999996, "10." }, { 100, "100." }, { 1e-300, "1.e-300" }, { 12345.6789, "12345.6789" },
    };
    for (const Case& c : cases)
        EXPECT_STREQ(String(c.value).c_str(), c.text) << c.value;
}

// Parsing skips leading white space, takes one sign and stops at the first non-digit. Overflow
// wraps modulo 2^32: 2147483648 becomes INT_MIN, and 4294967297, which is 2^32 + 1, becomes 1.
TEST(String, ParseInt)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        { "42", 42 }, { "  -17x", -17 }, { "+5", 5 }, { "abc", 0 }, { "", 0 }, { "\t\n9", 9 },
        { "2147483647", INT_MAX }, { "-2147483648", INT_MIN }, { "2147483648", INT_MIN }, { "4294967297", 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInt(c.text), c.value) << c.text;
    EXPECT_EQ(parseInt(nullptr), 0);
}

// Each byte is widened with its sign, shifted by 0, 8, 16 or 24 bits in turn and ORed in. The
// fifth byte of "abcde" is back at shift 0. For "a\x80" the second byte becomes 0xFFFFFF80,
// shifted 0xFFFF8000, and with 0x61 gives 0xFFFF8061.
TEST(String, HashShiftsSignExtendedBytes)
{
    struct Case {
        const char* text;
        unsigned expected;
    } cases[] = {
        { "", 0u },
        { "a", 0x61u },
        { "ab", 0x6261u },
        { "abcd", 0x64636261u },
        { "abcde", 0x64636261u | 0x65u },
        { "\x80", 0xFFFFFF80u },
        { "a\x80", 0xFFFF8061u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<unsigned>(String(c.text).hashCode()), c.expected) << c.text;
}
