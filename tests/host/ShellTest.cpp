// Which addresses the shell hands to the browser opener, and that it hands
// them over as one argument without starting anything else.
#include "host/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What record was asked to start, in call order, as program and argument. It sits at file scope
// because the launcher is a plain function with no object to keep the list in.
std::vector<std::pair<std::string, std::string>> started;

bool record(const char* program, const char* argument)
{
    started.emplace_back(program, argument);
    return true;
}

bool refuse(const char*, const char*)
{
    return false;
}

} // namespace

TEST(Shell, OnlyHttpAndHttpsAddressesAreOpened)
{
    struct Case {
        const char* address;
        bool opened;
    };
    const Case cases[] = {
        { "http://example.org/", true },
        { "https://example.org/page?q=1&r=2", true },
        { "HTTPS://EXAMPLE.ORG", true },
        { "https://x/$(rm -rf ~);`id`", true },
        { "https://", false },
        { "http:/example.org", false },
        { "ftp://example.org", false },
        { "file:///etc/passwd", false },
        { "javascript:alert(1)", false },
        { "-h", false },
        { " https://example.org", false },
        { "https://example.org/\nsecond", false },
        { "", false },
        { nullptr, false },
    };
    host::Shell::setLauncher(&record);
    for (const Case& c : cases) {
        started.clear();
        EXPECT_EQ(host::Shell::openWebAddress(c.address), c.opened) << (c.address ? c.address : "(null)");
        // Comparing the whole list means a refused address must start nothing, and an accepted one
        // exactly one program with the address unchanged. The `$(rm -rf ~)` case must arrive with
        // nothing quoted, split or expanded.
        std::vector<std::pair<std::string, std::string>> expected;
        if (c.opened)
            expected.emplace_back("xdg-open", c.address);
        EXPECT_EQ(started, expected);
    }
    // The launcher is set on the class and outlives this test, so it is taken out again before
    // another test runs.
    host::Shell::setLauncher(nullptr);
}

TEST(Shell, AnOpenerThatCannotStartReportsFailure)
{
    host::Shell::setLauncher(&refuse);
    EXPECT_FALSE(host::Shell::openWebAddress("https://example.org/"));
    host::Shell::setLauncher(nullptr);
}
