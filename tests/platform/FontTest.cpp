// Font and FontMetrics on the shipped face, and the system queries beside
// them. Expected heights and widths were worked out from the font files'
// OS/2, hmtx and cmap tables (round(units x size / 2048) per value).
#include "platform/Font.h"

#include "lang/Synchronized.h"
#include "platform/FontMetrics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using lang::Font;
using lang::FontMetrics;
using lang::ObjectRef;
using lang::String;

TEST(Font, MetricsOfTheGamesSizes)
{
    // Each row is one face and size with the numbers expected of it. The escapes in the fifth text
    // put two bytes beyond ASCII into the string, and the space after each ends the escape:
    // without it the 5 would be read as another hex digit.
    struct Case {
        int style;
        int size;
        int ascent, descent;
        const char* text;
        int width;
    } cases[] = {
        { 0, 12, 11, 3, "Score", 32 },
        { Font::kBold, 12, 11, 3, "Score", 34 },
        { 0, 14, 13, 3, "Hello, World!", 81 },
        { Font::kBold, 14, 13, 3, "Hello, World!", 88 },
        { 0, 12, 11, 3, "caf\xE9 \x80 5", 43 },
        { Font::kBold, 14, 13, 3, "1,234,567", 64 },
    };
    for (const Case& c : cases) {
        // A new font and new metrics are made for each row, so no row can lean on values kept by
        // an earlier one.
        ObjectRef<Font> font(new Font(lang::getDefaultFontFace(), c.style, c.size));
        ObjectRef<FontMetrics> metrics(font->getFontMetrics());
        EXPECT_EQ(metrics->getAscent(), c.ascent) << c.style << " " << c.size;
        EXPECT_EQ(metrics->getDescent(), c.descent);
        // Height is ascent plus descent with no extra line gap: 11 + 3 = 14 at size 12, and 13 + 3
        // = 16 at size 14.
        EXPECT_EQ(metrics->getHeight(), c.ascent + c.descent);
        EXPECT_EQ(metrics->stringWidth(String(c.text)), c.width) << c.text;
    }
}

TEST(Font, StyleBitsChooseWeightSlantAndUnderline)
{
    ObjectRef<Font> plain(new Font("Arial", 0, 12));
    ObjectRef<Font> all(new Font("Arial", Font::kBold | Font::kItalic | Font::kUnderline, 12));
    ObjectRef<Font> bold(new Font("Arial", Font::kBold, 12));
    // These stop the test on a null handle, because the handles are passed on to host::Fonts
    // below.
    ASSERT_NE(plain->getHandle(), nullptr);
    ASSERT_NE(all->getHandle(), nullptr);
    EXPECT_FALSE(host::Fonts::metrics(plain->getHandle()).underlined);
    EXPECT_TRUE(host::Fonts::metrics(all->getHandle()).underlined);
    std::string plainFile = host::Fonts::fileOf(plain->getHandle());
    std::string allFile = host::Fonts::fileOf(all->getHandle());
    EXPECT_NE(plainFile, allFile);
    EXPECT_NE(host::Fonts::fileOf(bold->getHandle()), allFile); // bold italic is a face of its own
    EXPECT_EQ(all->getStyle(), 7);
}

TEST(Font, AnEmptyStringIsZeroWide)
{
    ObjectRef<Font> font(new Font("Arial", 0, 12));
    ObjectRef<FontMetrics> metrics(font->getFontMetrics());
    EXPECT_EQ(metrics->stringWidth(String()), 0);
    EXPECT_EQ(metrics->stringWidth(String("")), 0);
}

TEST(Font, MetricsAreMadeOnceAndEachCallerReleasesItsReference)
{
    ObjectRef<Font> font(new Font("Arial", 0, 14));
    // Raw pointers instead of ObjectRef, so that the test can count the references and release
    // them by hand.
    FontMetrics* first = font->getFontMetrics();
    FontMetrics* second = font->getFontMetrics();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->referenceCount(), 3); // the font's and the two callers'
    first->release();
    second->release();
    // Reading the count after both releases is valid because the font is still alive and holds the
    // last reference.
    EXPECT_EQ(first->referenceCount(), 1);
}

TEST(Font, ThreadsAskingAtOnceGetOneMetrics)
{
    constexpr int kThreads = 8;
    ObjectRef<Font> font(new Font("Arial", Font::kBold, 12));
    // Sized before any thread starts, so the vector never reallocates and each thread writes only
    // its own element; no lock is needed for it.
    std::vector<FontMetrics*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] { seen[i] = font->getFontMetrics(); });
    // The joins order every write to seen before the reads below.
    for (std::thread& thread : threads)
        thread.join();
    // Eight calls add eight references to the font's own, nine in all. The loop gives back eight,
    // which leaves the one checked at the end.
    for (FontMetrics* metrics : seen) {
        EXPECT_EQ(metrics, seen[0]);
        metrics->release();
    }
    EXPECT_EQ(seen[0]->referenceCount(), 1);
}

TEST(Font, ASizeOfZeroStillMakesAFace)
{
    ObjectRef<Font> font(new Font("Arial", 0, 0));
    ObjectRef<FontMetrics> metrics(font->getFontMetrics());
    EXPECT_GT(metrics->getHeight(), 0);
    EXPECT_GT(metrics->stringWidth(String("x")), 0);
}

TEST(Font, SystemQueries)
{
    // MetricsOfTheGamesSizes takes its face from this query, so its expected widths hold only
    // while the answer is this name.
    EXPECT_STREQ(lang::getDefaultFontFace(), "Arial");
    EXPECT_TRUE(lang::isFontSmoothingEnabled());
    EXPECT_EQ(lang::getScreenDepth(), 32); // the dummy video driver's desktop is 32-bit
}

TEST(Font, SeparatorsOfTheCLocale)
{
    const char* saved = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer from getenv. After this, saved
    // serves only to tell an unset variable from an empty one.
    std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    char buffer[8];
    // Filling the buffer with x proves that the call writes the terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    // The result counts the terminator: "." gives 2, and the empty thousand separator below gives
    // 1.
    EXPECT_EQ(lang::getDecimalSeparator(buffer, sizeof buffer), 2);
    EXPECT_STREQ(buffer, ".");
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(lang::getThousandSeparator(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(lang::getDecimalSeparator(buffer, 1), 0); // no room for the terminator
    EXPECT_EQ(lang::getDecimalSeparator(nullptr, 8), 0);
    // The environment belongs to the whole process, so later tests would see the change. The
    // checks above are EXPECT, which carries on after a failure, so this restore is still reached.
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
}
