// The file-system seam: path normalisation, wildcard names, listings.
#include "host/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using host::Files;

// Checks the static functions of Files, from plain string work up to the real disk. The first
// three tests touch no files and compare fixed inputs with fixed results. The last one fills a
// folder of its own, lists it, then names it as the executable folder so that search looks there.
// That override would outlive the test, so it is cleared at the end.
TEST(Files, NormalizesBackslashes)
{
    EXPECT_EQ(Files::normalizePath("layouts\\level01.dat"), "layouts/level01.dat");
}

// Names from data and settings resolve inside the game folder; one that is
// absolute or climbs out of it resolves to nothing.
TEST(Files, NamesResolveOnlyInsideTheFolder)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* expected; // null: refused
    } cases[] = {
        { "/game/", "a.png", "/game/a.png" },
        { "/game", "a.png", "/game/a.png" },
        { "C:\\game\\", "sub\\a.png", "C:/game/sub/a.png" },
        { "/game/", "./a.png", "/game/a.png" },
        { "/game/", "././/a.png", "/game/a.png" },
        { "/game/", "sub/../a.png", "/game/a.png" },
        { "/game/", "sub\\..\\..\\a.png", nullptr },
        { "/game/", "../a.png", nullptr },
        { "/game/", "..\\game\\a.png", nullptr },
        { "/game/", "/etc/passwd", nullptr },
        { "/game/", "\\etc\\passwd", nullptr },
        { "/game/", "", nullptr },
        { "/game/", ".", nullptr },
        { "/game/", "sub/..", nullptr },
        { "", "a.png", "a.png" },
        { "", "../a.png", nullptr },
    };
    for (const Case& c : cases) {
        // For "sub\..\..\a.png" the first ".." cancels "sub" and the second would leave the
        // folder, so the result is empty. "..\game\a.png" is refused as well, although it would
        // lead back inside.
        std::optional<std::string> resolved = Files::resolveInside(c.folder, c.name);
        if (!c.expected)
            EXPECT_FALSE(resolved) << c.folder << " + " << c.name << " gave " << resolved.value_or("");
        else
            EXPECT_EQ(resolved.value_or("(refused)"), c.expected) << c.folder << " + " << c.name;
    }
}

TEST(Files, PatternsMatchWithoutRegardToCase)
{
    // The names that contain a star matter: there it is an ordinary character. Pairing the star of
    // "*x.dat" with the star of "*.dat" as equal letters would leave "x" against "." and miss the
    // match.
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        { "level01.dat", "*.dat", true }, { "LEVEL01.DAT", "*.dat", true }, { "level01.dat.bak", "*.dat", false },
        { "a.dat", "?.dat", true }, { "ab.dat", "?.dat", false }, { ".dat", "*.dat", true }, { "x", "*", true },
        { "*x.dat", "*.dat", true }, { "*a", "*", true }, { "a*b", "a*", true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Files::matchesPattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(Files, ListsRegularFilesOnlyAndMarksHiddenOnes)
{
    char folderTemplate[] = "/tmp/tk-files-XXXXXX";
    std::string folder = mkdtemp(folderTemplate);
    std::ofstream(folder + "/a.dat") << "x";
    std::ofstream(folder + "/.hidden.dat") << "x";
    std::ofstream(folder + "/b.txt") << "x";
    // The directory and the pipe both fit the pattern by name, so only their file type can keep
    // them out of the listing.
    mkdir((folder + "/dir.dat").c_str(), 0700);
    mkfifo((folder + "/pipe.dat").c_str(), 0600);

    auto entries = Files::listFiles(folder, "*.DAT");
    std::vector<std::pair<std::string, bool>> found;
    for (auto& entry : entries)
        found.emplace_back(entry.name, entry.hidden);
    // A directory gives its entries in no fixed order, so they are sorted before the comparison;
    // "." comes before "a".
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::pair<std::string, bool>> { { ".hidden.dat", true }, { "a.dat", false } }));
    EXPECT_FALSE(Files::isRegularFile(folder + "/pipe.dat"));
    EXPECT_EQ(Files::fileSize(folder + "\\a.dat"), 1);

    Files::overrideExecutableDir(folder);
    EXPECT_EQ(Files::search("a.dat"), folder + "/a.dat");
    EXPECT_EQ(Files::search("missing.dat"), std::nullopt);
    EXPECT_EQ(Files::search("dir.dat"), std::nullopt);
    Files::overrideExecutableDir(std::nullopt);
    std::system(("rm -rf " + folder).c_str());
}
