// Numeric separators from a locale object of their own, in Windows-1252.
#include "host/Locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

using host::Locale;

TEST(Locale, TheCLocalesHaveAPointAndNoGrouping)
{
    for (const char* name : { "C", "POSIX", "C.UTF-8" }) {
        auto separators = Locale::separatorsOf(name);
        ASSERT_TRUE(separators.has_value()) << name;
        EXPECT_EQ(separators->decimal, ".") << name;
        EXPECT_EQ(separators->thousands, "") << name;
    }
}

TEST(Locale, AnUnknownLocaleGivesNothing)
{
    EXPECT_FALSE(Locale::separatorsOf("xx_NOWHERE.UTF-8").has_value());
}

TEST(Locale, TheUserLocaleComesFromTheEnvironmentAndTheProcessLocaleStays)
{
    const char* before = std::setlocale(LC_NUMERIC, nullptr);
    std::string processLocale = before ? before : "";
    const char* saved = std::getenv("LC_ALL");
    std::string savedValue = saved ? saved : "";
    setenv("LC_ALL", "C", 1);
    host::NumericSeparators separators = Locale::userSeparators();
    EXPECT_EQ(separators.decimal, ".");
    EXPECT_EQ(separators.thousands, "");
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1); // cannot be loaded: the C locale's
    EXPECT_EQ(Locale::userSeparators().decimal, ".");
    if (saved)
        setenv("LC_ALL", savedValue.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), processLocale);
}

TEST(Locale, SeparatorsAreConvertedToWindows1252)
{
    struct Case {
        const char* given;
        const char* ansi;
    } cases[] = {
        { ",", "," },
        { "'", "'" },
        { "\xC2\xA0", "\xA0" },     // no-break space
        { "\xE2\x80\xAF", "\xA0" }, // narrow no-break space (French grouping)
        { "\xE2\x80\x89", "\xA0" }, // thin space
        { "\xE2\x80\x99", "\x92" }, // right single quotation mark (Swiss grouping)
        { "\xD9\xAB", "." },        // Arabic decimal separator: no Windows-1252 form
        { "\xA0", "\xA0" },         // a Latin-1 locale's no-break space
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Locale::toAnsi(c.given), c.ansi) << c.given;
    EXPECT_EQ(Locale::toAnsi(nullptr), "");
}
