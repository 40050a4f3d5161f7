// The game against its storage: a saved game the settings file will not take
// is reported and the level goes on; a card-back setting that names a file
// outside the game folder is passed over.
#include "engine/User.h"
#include "game/TavriKestruneCanvas.h"
#include "game/TavriKestruneState.h"
#include "host/Registry.h"
#include "lang/ByteArray.h"
#include "platform/Image.h"
#include "sprite/RotateCardSprite.h"
#include "support/ArchiveFixture.h"
#include "support/GameCanvasFixture.h"
#include "support/ImageFixtures.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

using lang::ObjectRef;
using lang::String;
using testgame::CanvasRig;

namespace {

bool savedGameStored(User& user)
{
    lang::ByteArray chunk;
    return user.getBinary(String(TavriKestruneState::kSavedGameName) + "\\0", chunk) && chunk.length > 0;
}

std::string png(int width, int height)
{
    fixtures::PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.samples = fixtures::solidRgb(width, height, 10, 20, 30);
    fixtures::Bytes bytes = fixtures::encodePng(fixture);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(GameStorage, ASaveTheSettingsFileRefusesIsReportedAndTheLevelGoesOn)
{
    CanvasRig rig;
    rig.startLevel(1);
    ASSERT_TRUE(rig.canvas().isInPlay());
    ASSERT_FALSE(savedGameStored(rig.user()));

    // Another program holds the settings file's write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(host::Registry::current().databasePath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    rig.command("bmainmenupopup");
    testing::internal::CaptureStderr();
    rig.command("bsavegame");
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Error: The game could not be saved: the settings file is in use by another program\n"), std::string::npos) << errors;
    EXPECT_TRUE(rig.canvas().isInPlay());
    EXPECT_EQ(rig.state().level, 1);
    EXPECT_FALSE(savedGameStored(rig.user()));

    // Once the file is free the same save lands and leaves for the menu.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    rig.command("bmainmenupopup");
    testing::internal::CaptureStderr();
    rig.command("bsavegame");
    errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("could not be saved"), std::string::npos) << errors;
    EXPECT_EQ(rig.canvas().mode, TavriKestruneCanvas::kModeMainMenu);
    EXPECT_TRUE(savedGameStored(rig.user()));
}

TEST(GameStorage, ACardBackSettingOutsideTheGameFolderIsPassedOver)
{
    testsupport::TempRegistry registry;
    testsupport::TempFolder folder;
    folder.write("outside.png", png(4, 4));
    folder.write("game/backs.png", png(4, 4));
    std::string game = folder.path() + "/game";
    ObjectRef<User> user(new User());
    user->open(String("GameStorageTest"));
    ObjectRef<TavriKestruneCanvas> canvas(new TavriKestruneCanvas());
    canvas->setup(String(game.c_str()), user.get(), String("+datfile"), 0);

    struct Case {
        const char* setting;
        std::string strip; // the name of the back strip the cards get
    } cases[] = {
        { "backs.png", game + "\\backs.png" },
        { "../outside.png", "+icardbacks" },
        { "sub\\..\\..\\outside.png", "+icardbacks" },
    };
    for (const Case& c : cases) {
        user->setString(String("icardbacks"), String(c.setting));
        ObjectRef<RotateCardSprite> card(canvas->loadCardImages(0));
        ASSERT_NE(card->backStrip, nullptr) << c.setting;
        EXPECT_STREQ(card->backStrip->getName().c_str(), c.strip.c_str()) << c.setting;
    }
}
