// The game's data load over the built archive TavriKestrune.bin: as shipped it
// succeeds; without its main script, with the main script emptied, or with
// the card pictures or a picture of the main script damaged, it fails with
// one error box that names the item, so the start ends instead of showing an
// empty window. The archives are packed here from the game's data folder,
// with a damaged item added after the real one (a later item shadows it).
#include "engine/DataLoader.h"
#include "engine/User.h"
#include "game/ClassRecords.h"
#include "game/TavriKestruneCanvas.h"
#include "lang/ResourceFile.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "support/ArchiveFixture.h"
#include "support/TempRegistry.h"
#include "tools/archive/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using lang::ObjectRef;
using lang::String;

namespace {

constexpr const char* kMessage = "Error: The game data could not be loaded: ";

// The folder makedata filled and mkarchive packed into TK_GAME_ARCHIVE.
std::string gameDataFolder()
{
    std::string archive = TK_GAME_ARCHIVE;
    std::string run = archive.substr(0, archive.rfind('/'));
    return run.substr(0, run.rfind('/')) + "/gamedata";
}

struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> damaged; // items in front of the real archive
    bool withGameData;
    const char* named; // the item the box names; null: the load succeeds
    const char* layouts; // what the layouts folder holds: "shipped", "none", "garbage"
};

// The data folder's layouts: the shipped ones, none, or only files that are
// not layouts.
void fillLayouts(const testsupport::TempFolder& folder, const std::string& kind)
{
    if (kind == "shipped") {
        std::filesystem::create_directories(folder.path() + "/layouts");
        for (const auto& entry : std::filesystem::directory_iterator(TK_SOURCE_DIR "/data/layouts"))
            std::filesystem::copy_file(entry.path(), folder.path() + "/layouts/" + entry.path().filename().string());
    } else if (kind == "garbage") {
        folder.write("layouts/level01.dat", std::string("<images> ") + std::string(64, '\x01'));
        folder.write("layouts/level02.dat", "not a layout");
    }
}

int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Notes how many pixels the load's pictures took.
class MeasuredCanvas : public TavriKestruneCanvas {
public:
    String missingData(DataLoader* loader) override
    {
        decodedPixels = loader ? loader->decodedPixels() : 0;
        return TavriKestruneCanvas::missingData(loader);
    }
    int64_t decodedPixels { 0 };
};

} // namespace

TEST(GameDataLoad, MissingOrDamagedItemsTheGameNeedsEndTheStartWithOneBox)
{
    linkClassRecords();
    const std::string notAPicture = "not a picture";
    const std::vector<Case> cases = {
        { "the shipped archive", {}, true, nullptr, "shipped" },
        { "no main script", { { "GAMENAME", "TavriKestrune" } }, false, "datfile", "shipped" },
        { "an empty main script", { { "datfile", "" } }, true, "MainMenuDialog", "shipped" },
        { "a main script without the map", { { "datfile", "<sprites> MainMenuDialog MainMenuDialog 0 0" } }, true,
            "MenuMapDialog", "shipped" },
        { "a damaged card sheet", { { "icards", notAPicture } }, true, "icards", "shipped" },
        { "a damaged back strip", { { "icardbacks", notAPicture } }, true, "icardbacks", "shipped" },
        { "a damaged picture of the main script", { { "pilemarker", notAPicture } }, true, "pilemarker", "shipped" },
        { "no layouts folder", {}, true, "no layouts were found in %/layouts", "none" },
        { "only files that are not layouts", {}, true, "no layouts were found in %/layouts", "garbage" },
    };
    ASSERT_TRUE(lang::AudioClip::initSound(nullptr, -1, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempRegistry registry;
        testsupport::TempFolder folder;
        fillLayouts(folder, c.layouts);
        tools::ArchiveWriter writer;
        if (c.withGameData) {
            writer.addFolder(gameDataFolder());
            for (const char* module : { "music_win.mod", "music_final.mod" })
                writer.addFile(module, gameDataFolder() + "/modules/" + module);
        }
        for (const auto& [name, bytes] : c.damaged)
            writer.addItem(name, bytes);
        std::string archive = folder.path() + "/TavriKestrune.bin";
        writer.writeFile(archive);
        lang::ResourceFile::closeResourceFiles();
        lang::ResourceFile::addResourceFile(String(archive.c_str()));

        ObjectRef<User> user(new User());
        user->open(String("GameDataLoadTest"));
        ObjectRef<MeasuredCanvas> canvas(new MeasuredCanvas());
        canvas->setup(String(folder.path().c_str()), user.get(), String("+datfile"), 0);
        testing::internal::CaptureStderr();
        bool loaded = canvas->init() && canvas->loadData();
        std::string errors = testing::internal::GetCapturedStderr();
        canvas->shutdown();

        EXPECT_EQ(loaded, c.named == nullptr);
        // The game's own pictures stay far inside the data set's budget.
        EXPECT_LT(canvas->decodedPixels, DataLoader::kMaxDataSetPixels / 4);
        if (c.named == nullptr)
            EXPECT_GT(canvas->decodedPixels, 0);
        if (c.named) {
            std::string named = c.named;
            if (size_t mark = named.find('%'); mark != std::string::npos)
                named.replace(mark, 1, folder.path());
            EXPECT_EQ(countOf(errors, kMessage), 1) << errors;
            EXPECT_NE(errors.find(kMessage + named + "\n"), std::string::npos) << errors;
        } else {
            EXPECT_EQ(countOf(errors, kMessage), 0) << errors;
        }
    }
    lang::ResourceFile::closeResourceFiles();
    lang::AudioClip::closeSound();
}
