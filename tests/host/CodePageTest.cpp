// Windows-1252 conversions and case folding.
#include "host/CodePage.h"

#include <gtest/gtest.h>

using host::CodePage;

TEST(CodePage, Utf8RoundTripsAndUnmappableBecomesDot)
{
    struct Case {
        std::string utf8;
        std::string ansi;
    } cases[] = {
        { "plain", "plain" },
        { "caf\xC3\xA9", "caf\xE9" },
        { "\xE2\x82\xAC" "5", "\x80" "5" },       // euro sign
        { "\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94" }, // curly quotes
        { "\xE4\xB8\xAD", "." },                  // a CJK character
        { "\xF0\x9F\x98\x80", "." },              // an emoji
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePage::fromUtf8(c.utf8), c.ansi) << c.utf8;
        if (c.ansi != ".") {
            EXPECT_EQ(CodePage::toUtf8(c.ansi), c.utf8);
        }
    }
    EXPECT_EQ(CodePage::fromUtf8("a\xC3"), "a."); // truncated sequence
    EXPECT_EQ(CodePage::fromUtf8("\xFFz"), ".z");
}

// The undefined bytes travel as C1 controls, so registry names and texts
// holding them come back unchanged.
TEST(CodePage, EveryByteRoundTripsThroughUtf8)
{
    for (int byte = 1; byte < 256; ++byte) {
        std::string ansi(1, static_cast<char>(byte));
        EXPECT_EQ(CodePage::fromUtf8(CodePage::toUtf8(ansi)), ansi) << "byte " << byte;
        EXPECT_EQ(CodePage::fromUnicode(CodePage::toUnicode(static_cast<unsigned char>(byte))), static_cast<char>(byte))
            << "byte " << byte;
    }
}

TEST(CodePage, CaseFoldingFollowsWindows1252)
{
    struct Case {
        unsigned char upper, lower;
    } cases[] = { { 'A', 'a' }, { 'Z', 'z' }, { 0xC0, 0xE0 }, { 0xDE, 0xFE }, { 0x8A, 0x9A }, { 0x8C, 0x9C }, { 0x8E, 0x9E }, { 0x9F, 0xFF } };
    for (const Case& c : cases) {
        EXPECT_EQ(CodePage::toLower(c.upper), c.lower);
        EXPECT_EQ(CodePage::toUpper(c.lower), c.upper);
    }
    EXPECT_EQ(CodePage::toLower(0xD7), 0xD7); // the multiplication sign has no case
    EXPECT_EQ(CodePage::toUpper(0xF7), 0xF7);
    EXPECT_EQ(CodePage::toLower('_'), '_');
    EXPECT_EQ(CodePage::compareIgnoreCase("Level01", "LEVEL01"), 0);
    EXPECT_LT(CodePage::compareIgnoreCase("a", "B"), 0);
    EXPECT_LT(CodePage::compareIgnoreCase("ab", "abc"), 0);
}
