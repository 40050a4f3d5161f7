// The game's screens rendered headless from the real archive.
#include "tools/screens/GameScreens.h"

#include "engine/User.h"
#include "game/CardInfo.h"
#include "game/ClassRecords.h"
#include "game/TavriKestruneCanvas.h"
#include "game/TavriKestruneState.h"
#include "host/Display.h"
#include "host/Registry.h"
#include "lang/Exception.h"
#include "lang/ResourceFile.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Event.h"
#include "platform/FancyHelper.h"
#include "platform/Frame.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "platform/Rectangle.h"
#include "sprite/DialogSprite.h"
#include "sprite/RotateCardSprite.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

using lang::ObjectRef;
using lang::String;

namespace screens {

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Enough frames for any fade, slide or deal to end.
constexpr int kSettleFrames = 120;
// Upper bound for the waits on a condition, so that one that never comes true ends the wait
// instead of hanging the tool.
constexpr int kFrameLimit = 600;
// The splash as the main frame paints it: its background, the loading
// picture's place and its brightest alpha.
constexpr uint32_t kSplashBackground = 0xFF50504C;
constexpr int kLoadingX = 238;
constexpr int kLoadingY = 370;
constexpr int kLoadingAlpha = 128;
// A level of the first stage, and the sixth level of the second (neither
// greets with a tutorial).
constexpr int kNormalLevel = 2;
constexpr int kSixthLevel = 12;
// The records of a player who has opened every stage and won every level in
// both modes but lost some: every stage gives its four ranking points, the
// most there are, with the longest run of "+" behind the last title. The
// play screens start from fewer records, so that the map offers their level.
constexpr int kOpenedLevels = 78;
// A newcomer's map: the first stage won, the second begun.
constexpr int kEarlyLevels = 8;

// Fills an opened user with the records the screens show. Each level from 1 to lastCompleted gets
// three wins under both win prefixes and one loss, in keys such as "TavriEW7"; the score and run
// records are fixed and don't depend on lastCompleted.
void writeRecords(User& user, int lastCompleted)
{
    user.setInt("LastCompletedLevel", lastCompleted);
    user.setInt("HighestScore", 98765);
    user.setInt("LongestString", 52);
    user.setInt("LongestRun", 52);
    for (int level = 1; level <= lastCompleted; ++level) {
        for (const char* prefix : { "TavriEW", "TavriHW" })
            user.setInt((String(prefix) + level).c_str(), 3);
        user.setInt((String("TavriEL") + level).c_str(), 1);
    }
}

} // namespace

// The names serve both as the screenshot tool's arguments and as its file names, and the order
// here is the order it renders in. The list is built on the first call and lives until the program
// ends.
const std::vector<ScreenInfo>& allScreens()
{
    static const std::vector<ScreenInfo> screens = {
        { Screen::Splash, "splash" },
        { Screen::MainMenu, "menu" },
        { Screen::Options, "options" },
        { Screen::Statistics, "statistics" },
        { Screen::Map, "map" },
        { Screen::EarlyMap, "earlymap" },
        { Screen::Level, "level" },
        { Screen::SixthLevel, "sixthlevel" },
        { Screen::WinSign, "winsign" },
    };
    return screens;
}

// The running game behind the rig. start() builds it afresh for a screen, the command and frame
// helpers bring it to the wanted state, and render() copies what it draws.
struct GameScreens::State {
    std::string runFolder;
    std::string settingsFolder;
    // Held by a plain pointer whose reference stop() releases. Being non-null also marks that
    // there is something to shut down.
    HeadlessFrame* frame { nullptr };
    ObjectRef<TavriKestruneCanvas> canvas;
    ObjectRef<User> user;

    void pump() { host::Display::pump(0); }

    // lastCompleted picks the level the map offers: the one after it.
    void start(int lastCompleted)
    {
        // The previous screen's windows, canvas and user go before new ones are made; on the first
        // call this does nothing.
        stop();
        // A fresh settings store for each screen, so none depends on another.
        std::filesystem::remove(settingsFolder + "/registry.sqlite3");
        host::Registry::current().useDatabase(settingsFolder + "/registry.sqlite3");
        user.reset(new User());
        user->open(String("TavriKestrune"));
        // The records are in place before the canvas is handed the user in setup().
        writeRecords(*user, lastCompleted);
        if (!host::Display::init())
            throw std::runtime_error("no display (set SDL_VIDEODRIVER=dummy)");
        // Assigned before create() is tried, so that after a failure further down the next stop()
        // still finds the frame and cleans up.
        frame = new HeadlessFrame();
        lang::Rectangle bounds(0, 0, kWidth, kHeight);
        if (!frame->create(nullptr, &bounds))
            throw std::runtime_error("cannot create the window");
        canvas.reset(new TavriKestruneCanvas());
        if (!canvas->create(frame, &bounds))
            throw std::runtime_error("cannot create the canvas");
        canvas->setVisible(true);
        frame->setVisible(true);
        pump();
        // The back image has the size of the whole screen, which render() counts on when it copies
        // the pixels.
        canvas->createBackBuffer(kWidth, kHeight);
        canvas->setup(String(runFolder.c_str()), user.get(), String("+datfile"), 0);
        canvas->init();
        if (!canvas->loadData())
            throw std::runtime_error("the data script did not load");
        // Fixed seeds, so that what these two generators yield is the same on every run and
        // pictures can be compared.
        canvas->random.setSeed(11);
        canvas->state->random.setSeed(7);
        canvas->setSoundEnabled(false);
    }

    void stop()
    {
        if (!frame)
            return;
        // The canvas is still null here if start() threw before making it.
        if (canvas)
            canvas->stop();
        // Shutting the display down destroys the windows, which drop their
        // references to the canvas and the frame.
        host::Display::shutdown();
        canvas.reset();
        lang::release(frame);
        frame = nullptr;
        user.reset();
    }

    // Steps the game by calling updateFrame() directly, with no waiting between the frames.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            canvas->updateFrame();
    }

    // Tests the condition before each update, so one that already holds returns 0 and leaves the
    // game untouched. Otherwise returns the number of updates it took, or -1 if the condition
    // failed on all limit + 1 tests.
    int framesUntil(const std::function<bool()>& condition, int limit)
    {
        for (int frame = 0; frame <= limit; ++frame) {
            if (condition())
                return frame;
            canvas->updateFrame();
        }
        return -1;
    }

    // Drives the game by command name, so that reaching a screen doesn't depend on where its
    // buttons lie.
    void command(const char* name) { canvas->handleCommand(nullptr, String(name)); }

    void click(int x, int y)
    {
        ObjectRef<lang::Event> e(new lang::Event(nullptr, nullptr, lang::Event::MOUSE_DOWN));
        e->x = x;
        e->y = y;
        e->clickCount = 1;
        canvas->currentEvent = e.get();
        canvas->processEvent();
        // The event is owned by the local reference, which ends with this method, so the canvas
        // must not keep pointing at it.
        canvas->currentEvent = nullptr;
    }

    // Goes through the map to the level and returns once the cards are dealt and at rest. Throws
    // if the game ends up on another level than the one asked for.
    void startLevel(int level)
    {
        command("bGoToMapMenu");
        frames(kSettleFrames);
        // Set once the map has settled and before the command that starts the game; the check
        // below catches a start on a different level.
        canvas->fallbackMapLevel = level;
        command("bstartgame");
        if (canvas->state->level != level)
            throw std::runtime_error("the map did not start level " + std::to_string(level));
        TavriKestruneCanvas& c = *canvas;
        framesUntil(
            [&] {
                // The deal, the flipping and the dealing of the stock must all be over. The turned
                // first stock card is waited for too, except on a sixth level, where that part of
                // the test is skipped.
                return !c.dealing && !c.flippingDealt && !c.dealingStock && (c.state->isSixthLevel() || c.firstStockCardTurned);
            },
            kFrameLimit);
        frames(kSettleFrames);
    }

    // Clears the table but for one card that fits the waste, and plays it.
    void winLevel()
    {
        TavriKestruneState& s = *canvas->state;
        if (s.table.count == 0 || s.waste.count == 0)
            throw std::runtime_error("no table or waste card to win the level with");
        auto cardAt = [](lang::Vector& list, int i) { return static_cast<CardInfo*>(list.elementAt(i)); };
        // Takes every table card out of play, the last one included; that one is put back below
        // with a new face.
        for (int i = 0; i < s.table.count; ++i) {
            CardInfo* card = cardAt(s.table, i);
            card->inPlay = 0;
            card->place = CardInfo::kPlaceGone;
            static_cast<Sprite*>(canvas->cardSprites.get(card->id))->setVisible(false);
        }
        CardInfo* last = cardAt(s.table, s.table.count - 1);
        last->inPlay = 1;
        last->place = CardInfo::kPlaceTable;
        last->faceUp = 1;
        CardInfo* top = cardAt(s.waste, s.waste.count - 1);
        // Gives the card a value next to the waste card's without leaving its group of thirteen: 5
        // gives 6, while 12 gives 11 and 25 gives 24, since one more would cross into the next
        // group.
        TavriKestruneState::setFace(last, top->value % 13 == 12 ? top->value - 1 : top->value + 1, 52);
        // Drops cards from the front until three are left; a stock of three or fewer stays as it
        // is.
        while (s.stock.count > 3)
            s.stock.removeElementAt(0);
        // The loop above hid this card's sprite and its face has changed since, so the sprite is
        // brought up to date before its position is read for the click.
        canvas->syncCardSprite(last, false, true);
        auto* sprite = static_cast<Sprite*>(canvas->cardSprites.get(last->id));
        // A few pixels inside the top left corner: a sprite at 300, 200 is clicked at 304, 204.
        click(sprite->x + 4, sprite->y + 4);
        Sprite* sign = canvas->getSprite("HulaGirlWinSign");
        // Without such a sprite the condition stays false and the wait runs to its limit.
        framesUntil([&] { return sign && sign->isVisible(); }, kFrameLimit);
        frames(30);
    }

    // Redraws the whole canvas and copies its back image. No frame is stepped, so the game stays
    // at the point it had reached.
    Picture render()
    {
        {
            // Both guards end with this block, before drawSprites() runs.
            lang::Synchronized canvasGuard(canvas.get(), true);
            lang::Synchronized regionGuard(&canvas->dirtyRegion, true);
            canvas->dirtyRegion.add(0, 0, kWidth, kHeight);
            canvas->dirtyRect = lang::Rectangle(0, 0, kWidth, kHeight);
        }
        // Cleared first, so that what no sprite covers shows as such
        // instead of keeping the last render's pixels.
        const bool clearing = canvas->clearDirty;
        canvas->clearDirty = true;
        canvas->drawSprites();
        // Put back so that later drawing by the game clears, or doesn't, as it did before.
        canvas->clearDirty = clearing;
        Picture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        lang::Image* back = canvas->backBuffer;
        if (!back)
            throw std::runtime_error("the canvas has no back image");
        const uint32_t* pixels = back->getPixels();
        // Copies 800 * 600 = 480000 words in one run, row after row without gaps.
        picture.pixels.assign(pixels, pixels + kWidth * kHeight);
        // Makes each pixel opaque whatever alpha the drawing left: 0x00123456 becomes 0xFF123456.
        for (uint32_t& pixel : picture.pixels)
            pixel |= 0xFF000000u;
        return picture;
    }

    // Composes the splash from its pictures in an image of its own, without reading the canvas.
    Picture splash()
    {
        ObjectRef<lang::Image> buffer(new lang::Image(kWidth, kHeight, 1, false));
        ObjectRef<lang::Image> logo(new lang::Image(String("+logo")));
        ObjectRef<lang::Image> loading(new lang::Image(String("+loading")));
        ObjectRef<lang::Graphics> g(buffer->getGraphics());
        // The mask drops the alpha byte, leaving 0x50504C.
        g->setColor(lang::Color(kSplashBackground & 0xFFFFFFu));
        g->fillRect(0, 0, kWidth, kHeight);
        // Centred: a 400 x 200 logo would go to 200, 200.
        g->drawImage(logo.get(), (kWidth - logo->getWidth()) / 2, (kHeight - logo->getHeight()) / 2);
        // The alpha scale is set after the logo is drawn and reset after the loading picture, so
        // it dims that picture alone. Without a helper the loading picture is left out.
        if (lang::FancyHelper* helper = g->getFancyHelper()) {
            helper->alphaScale = kLoadingAlpha;
            g->drawImage(loading.get(), kLoadingX, kLoadingY);
            helper->reset();
        }
        g->dispose();
        Picture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        const uint32_t* pixels = buffer->getPixels();
        picture.pixels.assign(pixels, pixels + kWidth * kHeight);
        return picture;
    }
};

// Prepares the settings folder and opens the archive; the game itself starts only with show().
GameScreens::GameScreens(const std::string& runFolder)
    : m_state(new State)
{
    m_state->runFolder = runFolder;
    std::string folderTemplate = (std::filesystem::temp_directory_path() / "tk-screens-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X's in place, so the string is
    // the folder's path from here on.
    if (!mkdtemp(folderTemplate.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_state->settingsFolder = folderTemplate;
    linkClassRecords();
    try {
        lang::ResourceFile::addResourceFile(String((runFolder + "/TavriKestrune.bin").c_str()));
    } catch (lang::Exception* e) {
        // The text is copied before the exception is released, then rethrown as a standard one:
        // the archive code throws a pointer, which a handler for std::exception would not catch.
        std::string message = e->toString().c_str();
        e->release();
        throw std::runtime_error(message);
    }
}

// Runs in reverse of the setup: the game stops before its archive closes, and the registry lets go
// of the database before the folder that holds it is deleted. A failed deletion is ignored, since
// a destructor must not throw.
GameScreens::~GameScreens()
{
    m_state->stop();
    lang::ResourceFile::closeResourceFiles();
    host::Registry::current().useDatabase(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(m_state->settingsFolder, ignored);
}

Picture GameScreens::show(Screen screen)
{
    State& s = *m_state;
    const bool playing = screen == Screen::Level || screen == Screen::SixthLevel || screen == Screen::WinSign;
    // The map offers the level after the last completed one, so the records stop one short of the
    // level to play: 1 for level 2, 11 for level 12. The early map takes 8 and the other screens
    // 78.
    int lastCompleted = playing ? kNormalLevel - 1 : kOpenedLevels;
    if (screen == Screen::SixthLevel)
        lastCompleted = kSixthLevel - 1;
    else if (screen == Screen::EarlyMap)
        lastCompleted = kEarlyLevels;
    s.start(lastCompleted);
    s.frames(kSettleFrames);
    switch (screen) {
    case Screen::Splash:
        // The canvas is up and running by now all the same, so canvas() and sprite() work after a
        // splash too.
        return s.splash();
    case Screen::MainMenu:
        // The game comes to the main menu by itself, with no command.
        break;
    case Screen::Options:
        s.command("bsettings");
        break;
    case Screen::Statistics:
        s.command("ibgamestatsmm");
        break;
    case Screen::Map:
    case Screen::EarlyMap:
        s.command("bGoToMapMenu");
        break;
    case Screen::Level:
        s.startLevel(kNormalLevel);
        break;
    case Screen::SixthLevel:
        s.startLevel(kSixthLevel);
        break;
    case Screen::WinSign:
        s.startLevel(kNormalLevel);
        s.winLevel();
        break;
    }
    // The win sign is taken 30 frames after it appears, as winLevel() leaves it; the others get
    // time for their transitions to end.
    if (screen != Screen::WinSign)
        s.frames(kSettleFrames);
    return s.render();
}

// Needs an earlier show(), which makes the canvas.
Picture GameScreens::render()
{
    return m_state->render();
}

// The reference holds until the next show(), which replaces the canvas; the same goes for sprites
// found through it.
TavriKestruneCanvas& GameScreens::canvas()
{
    return *m_state->canvas;
}

// Splits at the first slash, so "a/b/c" asks dialog "a" for a child named "b/c". Gives null when
// the part before the slash is missing or is no dialog.
Sprite* GameScreens::sprite(const std::string& path)
{
    size_t slash = path.find('/');
    if (slash == std::string::npos)
        return canvas().getSprite(path.c_str());
    Sprite* dialog = canvas().getSprite(path.substr(0, slash).c_str());
    // The type is checked by class name first, because the static_cast below checks nothing.
    if (!dialog || !dialog->instanceOf("DialogSprite"))
        return nullptr;
    return static_cast<DialogSprite*>(dialog)->getChild(String(path.substr(slash + 1).c_str()));
}

Placement GameScreens::placement(const std::string& path)
{
    Placement place;
    Sprite* target = sprite(path);
    if (!target || !target->isVisible())
        return place;
    place.shown = true;
    lang::Rectangle* bounds = target->getBounds();
    place.x = bounds->x;
    place.y = bounds->y;
    place.width = bounds->width;
    place.height = bounds->height;
    size_t slash = path.find('/');
    if (slash != std::string::npos) {
        // Not null here: sprite() found the child through this same dialog. A dialog at 100, 50
        // with a child at 20, 30 places the child at 120, 80.
        Sprite* dialog = canvas().getSprite(path.substr(0, slash).c_str());
        place.x += dialog->x;
        place.y += dialog->y;
    }
    return place;
}

bool writePng(const Picture& picture, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The order of the tests matters: setjmp uses png and so must come after the null checks.
    // Whichever fails, the cleanup is the same, as png_destroy_write_struct accepts null pointers.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The highest zlib level: slower to write and smaller on disk, with the same pixels.
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // One buffer reused for each row, three bytes a pixel: 2400 bytes at a width of 800.
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            uint32_t c = picture.at(x, y);
            // The casts keep the low eight bits, so 0xFF123456 is stored as 12, 34, 56 and the
            // alpha is dropped, as the RGB format has none.
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(c >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(c >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(c);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here and must
    // count as a failure.
    return std::fclose(file) == 0;
}

} // namespace screens
