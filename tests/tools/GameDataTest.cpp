// The built resource archive TavriKestrune.bin: every item the game reads is
// there and decodes, the data scripts tokenize into sections and sprite
// lines of the registered classes with the numbers each class reads, and the
// names, data numbers and dialog children the game looks up are defined.
#include "host/SoundDecoder.h"
#include "host/SoundKit.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/ResourceFile.h"
#include "lang/ResourceItem.h"
#include "lang/StreamTokenizer.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using lang::ObjectRef;
using lang::String;

namespace {

// One sprite line of a data script.
struct SpriteLine {
    std::string name;
    std::string className;
    std::string subScript;
    // The words between the class and the first number, in the order written; an entry may be
    // empty and still counts as an image.
    std::vector<std::string> images;
    // Read by position, and what a position means depends on the class: for a ButtonSprite 2 and 3
    // are columns and rows, 4 to 6 its frames.
    std::vector<double> numbers;
};

// A data script read the way the data loader reads one.
struct ParsedScript {
    std::vector<double> data;
    std::vector<std::string> sounds;
    std::vector<SpriteLine> sprites;
    // Stays false when the script runs out before its <end>, which is how EveryScriptIsWellFormed
    // notices a script that was cut short.
    bool ended { false };

    // Gives the first line of that name, so a second one would stay hidden;
    // EveryScriptIsWellFormed therefore rejects duplicates. The pointer leads into `sprites` and
    // holds only while this script lives and the vector isn't changed.
    const SpriteLine* find(const std::string& name) const
    {
        for (const SpriteLine& line : sprites)
            if (line.name == name)
                return &line;
        return nullptr;
    }
};

// The type is tested first because only a word has its text in sval. An empty word is no section:
// its first character is the terminating zero.
bool isSectionToken(const lang::StreamTokenizer& tokens)
{
    return tokens.ttype == lang::StreamTokenizer::TT_WORD && tokens.sval.c_str()[0] == '<';
}

// Walks the tokens with one token of lookahead in `type`. Each section's loop stops at the first
// token it can't take and leaves it in `type`, where the outer loop picks it up as the next
// section name. A token that names no known section is dropped, and reading goes on with the one
// after it.
ParsedScript parseScript(const std::string& itemName)
{
    ParsedScript script;
    ObjectRef<lang::ByteArrayInputStream> stream(new lang::ByteArrayInputStream(String(("+" + itemName).c_str())));
    ObjectRef<lang::StreamTokenizer> tokens(new lang::StreamTokenizer(stream.get()));
    // Line ends count as plain space, so only the kinds of the tokens, word or number, separate
    // one sprite from the next.
    tokens->eolIsSignificant(false);
    tokens->commentChar(';');
    tokens->quoteChar('"');
    tokens->parseNumbers();
    using T = lang::StreamTokenizer;
    int type = tokens->nextToken();
    while (type != T::TT_EOF) {
        // Copied before the next token is read, since that overwrites sval. A token that isn't a
        // word gives an empty name, which matches no section.
        std::string section = type == T::TT_WORD ? tokens->sval.c_str() : "";
        type = tokens->nextToken();
        // Whatever follows <end> is ignored, so nothing placed after it reaches the game's checks.
        if (section == "<end>") {
            script.ended = true;
            break;
        }
        // The numbers run until the first token of another kind, usually the next section's name.
        if (section == "<data>") {
            for (; type == T::TT_NUMBER; type = tokens->nextToken())
                script.data.push_back(tokens->nval);
        } else if (section == "<sounds>") {
            // Takes tokens of every kind up to the next section, so the position in `sounds` is
            // the sound's number.
            for (; type != T::TT_EOF && !isSectionToken(*tokens); type = tokens->nextToken())
                script.sounds.push_back(tokens->sval.c_str());
        } else if (section == "<sprites>") {
            // One round per sprite: a name, a class with an optional sub-script, then images, then
            // numbers. The section check comes before the name is taken, or the next section would
            // be read as a sprite.
            while (type == T::TT_WORD && !isSectionToken(*tokens)) {
                SpriteLine line;
                line.name = tokens->sval.c_str();
                if (tokens->nextToken() != T::TT_WORD)
                    break;
                std::string spec = tokens->sval.c_str();
                // "DialogSprite:+sub" splits into the class "DialogSprite" and the sub-script
                // "+sub". Without a colon find gives npos, substr then takes the whole word as the
                // class, and the sub-script stays empty.
                size_t colon = spec.find(':');
                line.className = spec.substr(0, colon);
                if (colon != std::string::npos)
                    line.subScript = spec.substr(colon + 1);
                // Images go on until the first number. The numbers are what closes a line: with
                // none, the next sprite's name would be taken for one more image.
                for (type = tokens->nextToken(); type == T::TT_WORD && !isSectionToken(*tokens); type = tokens->nextToken())
                    line.images.push_back(tokens->sval.c_str());
                // Stops at the word that starts the next sprite or section, and leaves it in
                // `type` for the loop condition above.
                for (; type == T::TT_NUMBER; type = tokens->nextToken())
                    line.numbers.push_back(tokens->nval);
                script.sprites.push_back(line);
            }
        }
    }
    return script;
}

// Takes the bare item name, without the "+" that scripts put in front. A missing item and one
// without data both give an empty string, so callers can test for either with empty(). The bytes
// are copied and don't depend on the item staying alive.
std::string itemBytes(const std::string& name)
{
    ObjectRef<lang::ResourceItem> item(lang::ResourceFile::getItem(lang::ResourceFile::first, String(name.c_str())));
    if (!item || !item->getData())
        return {};
    return std::string(reinterpret_cast<const char*>(item->getData()), static_cast<size_t>(item->getSize()));
}

struct Size {
    int width;
    int height;
};

// The decoded size of an archive image; 0 x 0 when it does not decode.
Size imageSize(const std::string& key)
{
    // The "+" is added here, so keys are passed the way the scripts write their images, without
    // one.
    ObjectRef<lang::Image> image(new lang::Image(String(("+" + key).c_str())));
    if (!image->isLoaded())
        return { 0, 0 };
    return { image->getWidth(), image->getHeight() };
}

// Whether the sound kit's module player takes the song and it makes sound
// within its first two seconds.
bool songSounds(const std::string& bytes)
{
    // With manual output the test fetches the samples itself through mix, so the check doesn't
    // wait for two seconds of real time.
    host::SoundKit kit;
    kit.setOutput(host::SoundKit::Output::Manual);
    if (!kit.init(22050, 32))
        return false;
    host::SoundKit::Handle song = kit.loadSong(bytes.data(), bytes.size());
    bool sounded = false;
    if (song && kit.playSong(song)) {
        // Room for 4410 stereo frames, a fifth of a second at 22050 Hz; ten such blocks make the
        // two seconds.
        std::vector<int16_t> mix(2 * 4410);
        for (int block = 0; block < 10 && !sounded; ++block) {
            kit.mix(mix.data(), 4410);
            // A sample has to pass 200 on either side of zero, out of a range of about 32767, so
            // faint noise doesn't count as sound. The block loop ends after the first block that
            // has one.
            for (int16_t v : mix)
                sounded = sounded || v > 200 || v < -200;
        }
    }
    kit.close();
    return sounded;
}

// The classes a data script may create by name.
const std::set<std::string> kRegisteredClasses { "HulaGirlDialog", "InstructDialog", "LayoutPreview", "MainMenuDialog",
    "MenuMapDialog", "ModeEndDialog", "OptionsDialog", "PopUpMenuDialog", "SpinnerSprite", "Sprite", "AnimateSprite",
    "CardSprite", "RotateCardSprite", "WaveSprite", "NewFontSprite", "NumberSprite", "RectSprite", "RectButtonSprite",
    "TextSprite", "DialogSprite", "FancyContainer", "ButtonSprite" };

// The classes whose lines may name a sub-script. They are also held to the needs of DialogSprite,
// so the table below has no row for the others.
const std::set<std::string> kContainers { "HulaGirlDialog", "InstructDialog", "MainMenuDialog", "MenuMapDialog",
    "ModeEndDialog", "OptionsDialog", "PopUpMenuDialog", "DialogSprite", "FancyContainer" };

// The least a line of each class must give: images and numbers read.
struct ClassNeeds {
    const char* className;
    // Both counts are minimums; a line may give more. A class that reads another image or number
    // needs its row raised, or a short line passes unnoticed.
    size_t images;
    size_t numbers;
};
const ClassNeeds kNeeds[] = {
    { "Sprite", 0, 2 },
    { "AnimateSprite", 1, 4 },
    { "CardSprite", 1, 4 },
    { "RotateCardSprite", 1, 2 },
    { "ButtonSprite", 1, 7 },
    { "RectButtonSprite", 0, 4 },
    { "RectSprite", 0, 5 },
    { "SpinnerSprite", 1, 5 },
    { "WaveSprite", 1, 2 },
    { "TextSprite", 0, 2 },
    { "NewFontSprite", 2, 4 },
    { "NumberSprite", 1, 4 },
    { "LayoutPreview", 0, 4 },
    { "DialogSprite", 0, 4 },
};

// Opens the built archive once for the whole suite and lets the tests read from it. They only
// read, so they can run in any order; a test that opened or closed resource files would disturb
// those after it.
class GameData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Closes whatever an earlier suite left open, so that ResourceFile::first, where itemBytes
        // looks, is the game's archive.
        lang::ResourceFile::closeResourceFiles();
        lang::ResourceFile::addResourceFile(String(TK_GAME_ARCHIVE));
    }
    static void TearDownTestSuite() { lang::ResourceFile::closeResourceFiles(); }

    // Every script reachable from "datfile", by item name.
    static std::map<std::string, ParsedScript> allScripts()
    {
        // A worklist instead of recursion: each script read adds the sub-scripts its sprites name,
        // until none is left.
        std::map<std::string, ParsedScript> scripts;
        std::vector<std::string> pending { "datfile" };
        while (!pending.empty()) {
            // A copy, because pop_back destroys the string that back() refers to.
            std::string name = pending.back();
            pending.pop_back();
            // A script named by several sprites is parsed once, and scripts that name each other
            // can't keep the loop going.
            if (scripts.count(name))
                continue;
            scripts[name] = parseScript(name);
            // Only sub-scripts written with "+" name an archive item; the sign is cut off to get
            // the key of the map.
            for (const SpriteLine& line : scripts[name].sprites)
                if (!line.subScript.empty() && line.subScript[0] == '+')
                    pending.push_back(line.subScript.substr(1));
        }
        return scripts;
    }

    // The sub-script of the main script's sprite of that name.
    static ParsedScript dialogScript(const std::string& spriteName)
    {
        // The result is a fresh parse and owns its lines, so it outlives `main`, into which `line`
        // points.
        ParsedScript main = parseScript("datfile");
        const SpriteLine* line = main.find(spriteName);
        // Two characters are the least a sub-script can have, the "+" and one of a name. Otherwise
        // an empty script comes back, and the caller's checks for children and numbers fail with
        // their names.
        if (!line || line->subScript.size() < 2)
            return {};
        return parseScript(line->subScript.substr(1));
    }
};

TEST_F(GameData, FixedPicturesHaveTheGeometryTheGameAssumes)
{
    struct Case {
        const char* item;
        int width;
        int height;
    };
    const Case cases[] = {
        { "icards", 64 * 14, 88 * 4 },      // 14 columns, 4 suits
        { "icardbacks", 64, 88 * 6 },       // six back designs
        { "icardface", 64, 88 },
        { "ireshufflepowersash", 64, 88 },
        { "ifanawaypowersash", 64, 88 },
        { "ifakecards", 64 * 13, 88 * 4 },  // the chooser's card counts 13 columns
        { "icardhighlight", 64, 88 },
        { "bkg1", 800, 600 },
        { "bkg2", 800, 600 },
        { "bkg3", 800, 600 },
        { "bkg4", 800, 600 },
        { "bkg5", 800, 600 },
        { "bkg6", 800, 600 },
        { "gra_palmshadow", 800, 600 },
        { "gra_jungleshadow", 800, 600 },
        { "icon", 32, 32 },                 // the window's icon
    };
    // A picture that is missing or doesn't decode measures 0 x 0, so it fails here under its item
    // name, and the remaining pictures are still checked.
    for (const Case& c : cases) {
        Size size = imageSize(c.item);
        EXPECT_EQ(size.width, c.width) << c.item;
        EXPECT_EQ(size.height, c.height) << c.item;
    }
    // Here these two only have to decode; the exact size of the logo is checked together with its
    // look in SplashLogoFillsTheWindowAndLeavesTheLoadingBandClear.
    for (const char* item : { "logo", "loading" }) {
        Size size = imageSize(item);
        EXPECT_GT(size.width, 0) << item;
        EXPECT_GT(size.height, 0) << item;
    }
}

TEST_F(GameData, RoundedPanelsLeaveTheirPicturesCornersClear)
{
    // A panel's frame is rounded and its drop shadow rounded too: nothing of
    // either reaches a corner of its picture (a shadow cut off by the
    // picture's edges shows as a square corner outside the frame).
    for (const char* item : { "panel_endgame", "panel_saved", "panel_stats", "panel_askclear", "panel_options",
             "panel_instruct", "win_banner", "sign_nomoves", "tut_panel", "pu_back" }) {
        ObjectRef<lang::Image> image(new lang::Image(String((std::string("+") + item).c_str())));
        // An assertion that ends the test, since the pixels below are read through a plain
        // pointer.
        ASSERT_TRUE(image->isLoaded()) << item;
        const int w = image->getWidth(), h = image->getHeight();
        const uint32_t* pixels = image->getPixels();
        const int corners[4][2] = { { 0, 0 }, { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } };
        // Pixels lie row after row, and the top byte of each is its alpha. Only full transparency
        // passes: 0x00FFFFFF does, 0x01000000 doesn't.
        for (const auto& corner : corners)
            EXPECT_EQ(pixels[corner[1] * w + corner[0]] >> 24, 0u) << item << " at " << corner[0] << "," << corner[1];
    }
}

// An archive picture's pixels, for the checks of how pictures look.
struct Pixels {
    int width { 0 };
    int height { 0 };
    // One 32-bit word a pixel, alpha in the top byte, then red, green and blue; row after row
    // without padding.
    std::vector<uint32_t> words;

    // Doesn't check its range, so callers keep x and y inside the picture. In a picture 64 wide,
    // (3, 2) is word 131.
    uint32_t at(int x, int y) const { return words[static_cast<size_t>(y * width + x)]; }
};

// Copies the pixels out, because they belong to the Image, which is released on return. On failure
// width and height stay 0; tests assert on the size before they call at().
Pixels picture(const std::string& key)
{
    Pixels result;
    ObjectRef<lang::Image> image(new lang::Image(String(("+" + key).c_str())));
    if (!image->isLoaded())
        return result;
    result.width = image->getWidth();
    result.height = image->getHeight();
    const uint32_t* pixels = image->getPixels();
    result.words.assign(pixels, pixels + result.width * result.height);
    return result;
}

// The shift binds tighter than the &, so this moves the channel down and then masks it: 16 is red,
// 8 green, 0 blue and 24 alpha. For 0xFFC81E1E, shift 16 gives 200.
int channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 255); }

// The Rec. 709 weights add up to 1, so the result runs from 0 for black to 1 for white. They are
// applied to the stored values without undoing gamma: a grey of 76 gives 0.298.
double luminanceOf(uint32_t c) { return (0.2126 * channel(c, 16) + 0.7152 * channel(c, 8) + 0.0722 * channel(c, 0)) / 255.0; }

TEST_F(GameData, UndoArrowStandsClearOfItsWord)
{
    // In the normal cell of the undo button, the white arrow's columns and
    // the cream word's columns do not meet.
    Pixels undo = picture("btn_undo");
    ASSERT_GT(undo.width, 0);
    // Button pictures stack their states in rows, three here; the top third is the normal one.
    const int cellHeight = undo.height / 3;
    // Both start at values no pixel can have, so the assertions after the loop can tell "none
    // found" from a real column.
    int arrowRight = -1, wordLeft = undo.width;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < undo.width; ++x) {
            uint32_t c = undo.at(x, y);
            // Nearly transparent and half covered edge pixels are blends whose colour says nothing
            // about what they belong to.
            if (c >> 24 < 250)
                continue;
            // The blue channel decides: white needs at least 250 and cream at most 225, so no
            // pixel is counted as both.
            bool white = channel(c, 16) >= 250 && channel(c, 8) >= 250 && channel(c, 0) >= 250;
            bool cream = channel(c, 16) >= 240 && channel(c, 8) >= 225 && channel(c, 0) <= 225;
            if (white)
                arrowRight = std::max(arrowRight, x);
            if (cream)
                wordLeft = std::min(wordLeft, x);
        }
    ASSERT_GE(arrowRight, 0) << "no arrow";
    ASSERT_LT(wordLeft, undo.width) << "no word";
    // Compares the arrow's rightmost column with the word's leftmost over all rows, so even parts
    // at different heights may not overlap sideways.
    EXPECT_LT(arrowRight, wordLeft);
    // The word keeps a margin from the button's right edge.
    int wordRight = -1;
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < undo.width; ++x) {
            uint32_t c = undo.at(x, y);
            if (c >> 24 >= 250 && channel(c, 16) >= 240 && channel(c, 8) >= 225 && channel(c, 0) <= 225)
                wordRight = std::max(wordRight, x);
        }
    // In a button 100 wide the word may reach column 94, which leaves columns 95 to 99 free.
    EXPECT_LE(wordRight, undo.width - 6);
}

TEST_F(GameData, StockTrayLooksTheSameWhenDisabled)
{
    // The game shows the stock tray's disabled cell all game long.
    Pixels tray = picture("stockholder");
    ASSERT_GT(tray.height, 0);
    // Three cells stand one above the other, normal first and disabled last.
    const int cellHeight = tray.height / 3;
    int differing = 0;
    // Sets each row of the first cell against the one two cells further down: with cells 30 high,
    // row 5 against row 65. Whole words are compared, so a difference in alpha alone counts too.
    for (int y = 0; y < cellHeight; ++y)
        for (int x = 0; x < tray.width; ++x)
            differing += tray.at(x, y) != tray.at(x, y + 2 * cellHeight);
    EXPECT_EQ(differing, 0);
}

TEST_F(GameData, PlayFieldShadowsAreLightAndSoft)
{
    // The shadow masks (white clear, grey the shadow's strength) have no
    // hard edge across the cards and stay light.
    constexpr int kMaxNeighbourStep = 6;
    // 0xD8 is 216, so the shadow takes away at most 39 of 255 levels, about 15 per cent.
    constexpr int kDarkestGrey = 0xD8;
    for (const char* item : { "gra_palmshadow", "gra_jungleshadow" }) {
        Pixels mask = picture(item);
        ASSERT_GT(mask.width, 0) << item;
        int steepest = 0, darkest = 255;
        // Both loops end one short of the edge, because each pixel is compared with its right and
        // its lower neighbour.
        for (int y = 0; y + 1 < mask.height; ++y)
            for (int x = 0; x + 1 < mask.width; ++x) {
                // Green stands for all three channels, which are equal in a grey.
                int here = channel(mask.at(x, y), 8);
                darkest = std::min(darkest, here);
                steepest = std::max({ steepest, std::abs(here - channel(mask.at(x + 1, y), 8)),
                    std::abs(here - channel(mask.at(x, y + 1), 8)) });
            }
        EXPECT_LE(steepest, kMaxNeighbourStep) << item;
        EXPECT_GE(darkest, kDarkestGrey) << item;
    }
}

TEST_F(GameData, SplashLogoFillsTheWindowAndLeavesTheLoadingBandClear)
{
    // The frame centres the logo on a flat grey and pulses "+loading" at
    // (238, 370): the logo covers the whole window, and under the loading
    // picture it is dark, with nothing of the title there.
    constexpr int kWindowWidth = 800, kWindowHeight = 600, kLoadingX = 238, kLoadingY = 370;
    constexpr double kMaxBandLuminance = 0.3;
    Pixels logo = picture("logo");
    Pixels loading = picture("loading");
    ASSERT_GT(loading.width, 0);
    // The exact size is needed before the band is read: the window coordinates below are used
    // directly as coordinates in the logo.
    ASSERT_EQ(logo.width, kWindowWidth);
    ASSERT_EQ(logo.height, kWindowHeight);
    // Counts every pixel that isn't fully opaque, since the flat grey behind the logo would show
    // through even a slight gap.
    int seeThrough = 0;
    for (uint32_t c : logo.words)
        seeThrough += c >> 24 != 255;
    EXPECT_EQ(seeThrough, 0);
    // The brightest single pixel decides, not the mean, so one thin stroke of the title inside the
    // band is enough to fail. The limit of 0.3 lets greys up to 76 through.
    double brightest = 0;
    for (int y = kLoadingY; y < kLoadingY + loading.height; ++y)
        for (int x = kLoadingX; x < kLoadingX + loading.width; ++x)
            brightest = std::max(brightest, luminanceOf(logo.at(x, y)));
    EXPECT_LE(brightest, kMaxBandLuminance);
}

TEST_F(GameData, LockedVolcanoIsShadedNotFlat)
{
    // The locked stages' volcano shows light and shade and texture: many
    // colours across its opaque part, each over a few pixels (the blends
    // along the edges of flat fills are one-offs), not one or two flat fills.
    constexpr size_t kMinColours = 40;
    constexpr int kMinPixelsOfAColour = 3;
    Pixels volcano = picture("volcano_green");
    ASSERT_GT(volcano.width, 0);
    // Counts exact colour words and only opaque ones, so the soft outline adds no colours.
    std::map<uint32_t, int> counts;
    for (uint32_t c : volcano.words)
        if (c >> 24 == 255)
            ++counts[c];
    // A colour with one or two pixels adds nothing. Passing takes 40 colours of three pixels each,
    // so at least 120 opaque pixels.
    size_t colours = 0;
    for (const auto& [colour, count] : counts)
        colours += count >= kMinPixelsOfAColour;
    EXPECT_GE(colours, kMinColours);
}

// The number of separate patches of a colour (pixels within `tolerance` of
// it in every channel, touching at sides or corners) in a box of a picture.
int colourPatches(const Pixels& image, int left, int top, int width, int height, uint32_t colour, int tolerance)
{
    // Takes coordinates inside the box and adds its corner. With a tolerance of 70, the ink
    // 0xFF1A1A1A covers channels from 0 to 96, which takes in the darker part of its soft edges;
    // pixels that aren't fully opaque never count.
    auto isInk = [&](int x, int y) {
        uint32_t c = image.at(left + x, top + y);
        return c >> 24 == 255 && std::abs(channel(c, 16) - channel(colour, 16)) <= tolerance
            && std::abs(channel(c, 8) - channel(colour, 8)) <= tolerance && std::abs(channel(c, 0) - channel(colour, 0)) <= tolerance;
    };
    // One flag per pixel of the box, not of the picture. Since the fill can't leave the box, a
    // neighbouring card on the same sheet is never joined in.
    std::vector<bool> seen(static_cast<size_t>(width * height), false);
    int patches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The first unseen ink pixel met in reading order stands for a new patch; the fill
            // below then marks the rest of it, so the patch isn't counted again.
            if (seen[static_cast<size_t>(y * width + x)] || !isInk(x, y))
                continue;
            ++patches;
            // An explicit stack keeps a large patch, such as the Ace's pip, from deepening the
            // call stack.
            std::vector<std::pair<int, int>> pending { { x, y } };
            seen[static_cast<size_t>(y * width + x)] = true;
            while (!pending.empty()) {
                auto [px, py] = pending.back();
                pending.pop_back();
                // The diagonal steps join pixels that touch only at a corner, so a thin slanted
                // stroke stays one patch.
                const int steps[8][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 }, { 1, 1 }, { 1, -1 }, { -1, 1 }, { -1, -1 } };
                for (const auto& step : steps) {
                    int nx = px + step[0], ny = py + step[1];
                    // The order matters: the bounds come first, since both `seen` and isInk index
                    // with nx and ny.
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[static_cast<size_t>(ny * width + nx)] || !isInk(nx, ny))
                        continue;
                    // Marked when pushed, not when popped; otherwise a pixel with several ink
                    // neighbours would be pushed several times.
                    seen[static_cast<size_t>(ny * width + nx)] = true;
                    pending.push_back({ nx, ny });
                }
            }
        }
    return patches;
}

TEST_F(GameData, PipCardsShowTheirPipsAndTheirIndexInTwoCorners)
{
    // Ace to 10 of every suit: the rank's pips stand apart (the Ace one large
    // pip), and each of the two corners holds the rank (the "10" in two
    // figures) over a small pip. Counted as separate patches of the suit's
    // ink, nothing of the index runs into a pip.
    constexpr int kCardWidth = 64, kCardHeight = 88, kTolerance = 70;
    // By row of the sheet: the first two suits are black, the last two red.
    const uint32_t inks[4] = { 0xFF1A1A1A, 0xFF1A1A1A, 0xFFC81E1E, 0xFFC81E1E };
    Pixels sheet = picture("icards");
    ASSERT_EQ(sheet.width, kCardWidth * 14);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank <= 10; ++rank) {
            const int figures = rank == 10 ? 2 : 1;
            // The pips plus, for each of two corners, the figures and one small pip. The Ace gives
            // 1 + 2 * 2 = 5, the 7 gives 7 + 4 = 11, the 10 gives 10 + 2 * 3 = 16. Too few patches
            // mean that some run together, too many that one is broken up.
            const int expected = rank + 2 * (figures + 1);
            EXPECT_EQ(colourPatches(sheet, (rank - 1) * kCardWidth, suit * kCardHeight, kCardWidth, kCardHeight, inks[suit], kTolerance),
                expected)
                << "suit " << suit << " rank " << rank;
        }
}

TEST_F(GameData, CourtCardsAreMirroredTopAndBottom)
{
    // A court card reads the same turned round: its lower half is its upper
    // half turned half round, the line between them aside.
    constexpr int kCardWidth = 64, kCardHeight = 88;
    // Of the 5632 pixels of a card at least 5464 have to match, which leaves 168 for the dividing
    // line and rounding.
    constexpr double kMinMatching = 0.97;
    Pixels sheet = picture("icards");
    ASSERT_EQ(sheet.width, kCardWidth * 14);
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 11; rank <= 13; ++rank) {
            const int left = (rank - 1) * kCardWidth, top = suit * kCardHeight;
            int matching = 0;
            for (int y = 0; y < kCardHeight; ++y)
                for (int x = 0; x < kCardWidth; ++x) {
                    uint32_t here = sheet.at(left + x, top + y);
                    // A half turn flips both axes: (0, 0) meets (63, 87). Mirroring y alone would
                    // compare left with right on cards that aren't symmetrical sideways.
                    uint32_t turned = sheet.at(left + kCardWidth - 1 - x, top + kCardHeight - 1 - y);
                    bool same = true;
                    // Each channel may differ by 8, alpha included, so small drawing differences
                    // between the halves don't count.
                    for (int shift : { 0, 8, 16, 24 })
                        same = same && std::abs(channel(here, shift) - channel(turned, shift)) <= 8;
                    matching += same;
                }
            EXPECT_GE(static_cast<double>(matching) / (kCardWidth * kCardHeight), kMinMatching) << "suit " << suit << " rank " << rank;
        }
}

TEST_F(GameData, StreamMusicLoopsSeamlessly)
{
    // The stream under the game loops end to start: its last sample runs on
    // into its first as any two neighbours do (no drop to silence at the
    // join), and one time round lasts longer than 24 seconds.
    constexpr size_t kHeaderSize = 44;
    constexpr int kSampleRate = 22050;
    constexpr double kMinLoopSeconds = 24;
    constexpr double kMaxJoinStepToMeanStep = 4;
    std::string wave = itemBytes("audiowaves");
    ASSERT_GT(wave.size(), kHeaderSize);
    ASSERT_EQ(wave.compare(0, 4, "RIFF"), 0);
    ASSERT_EQ(wave.compare(36, 4, "data"), 0);
    std::vector<int> samples((wave.size() - kHeaderSize) / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        auto low = static_cast<uint8_t>(wave[kHeaderSize + 2 * i]);
        auto high = static_cast<uint8_t>(wave[kHeaderSize + 2 * i + 1]);
        // Low byte first. The 16-bit unsigned value is then reread as signed: the bytes 0xFE and
        // 0xFF make 0xFFFE, which is -2.
        samples[i] = static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
    }
    // 24 seconds at this rate are 529200 samples, and the stream needs more than that.
    EXPECT_GT(static_cast<double>(samples.size()) / kSampleRate, kMinLoopSeconds);
    // The mean distance between neighbouring samples is the yardstick for the join, so the limit
    // follows how loud and lively the music is instead of being a fixed number.
    double meanStep = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        meanStep += std::abs(samples[i] - samples[i - 1]);
    meanStep /= static_cast<double>(samples.size() - 1);
    // A silent or constant stream has no steps, and its join would pass without meaning anything.
    ASSERT_GT(meanStep, 0);
    EXPECT_LE(std::abs(samples.front() - samples.back()), kMaxJoinStepToMeanStep * meanStep)
        << "first sample " << samples.front() << ", last " << samples.back();
    // Catches a stream that ends in silence, which could pass the step limit if it also started
    // near zero.
    EXPECT_NE(samples.back(), 0);
}

TEST_F(GameData, TextsAreThere)
{
    std::vector<std::string> names { "IDS_GAMETITLE", "GAMENAME" };
    for (int stage = 1; stage <= 13; ++stage) {
        // Each stage has its own name and those of its six levels, which are numbered through the
        // whole game: stage 1 has 1 to 6, stage 13 has 73 to 78.
        names.push_back("IDS_VOLCANO_" + std::to_string(stage));
        for (int level = stage * 6 - 5; level <= stage * 6; ++level)
            names.push_back("IDS_VOLCANO_" + std::to_string(stage) + "_" + std::to_string(level));
    }
    for (int rank = 1; rank <= 25; ++rank)
        names.push_back("IDS_RANKING_" + std::to_string(rank));
    for (const std::string& name : names)
        EXPECT_GT(String::loadText(String(name.c_str())).length(), 0) << name;
    // The name itself is compared as well, while the other texts only have to be non-empty.
    EXPECT_STREQ(String::loadText(String("GAMENAME")).c_str(), "TavriKestrune");
}

TEST_F(GameData, EveryScriptIsWellFormed)
{
    std::map<std::string, ParsedScript> scripts = allScripts();
    // The main script and the eleven dialogs that DialogsDefineTheChildrenTheyLookUp goes through
    // make twelve. The lower bound also catches a main script that failed to parse, with which the
    // loop below would have little or nothing to check.
    EXPECT_GE(scripts.size(), 12u);
    for (const auto& [scriptName, script] : scripts) {
        SCOPED_TRACE(scriptName);
        EXPECT_TRUE(script.ended) << "no <end>";
        EXPECT_FALSE(script.sprites.empty());
        std::set<std::string> names;
        for (const SpriteLine& line : script.sprites) {
            SCOPED_TRACE(line.name);
            EXPECT_TRUE(kRegisteredClasses.count(line.className)) << line.className;
            EXPECT_FALSE(line.name.empty());
            // insert reports false in `second` when the name is already in the set. Names need to
            // be unique within one script only; the set starts afresh for each.
            EXPECT_TRUE(names.insert(line.name).second) << "defined twice";
            if (!line.subScript.empty()) {
                EXPECT_TRUE(kContainers.count(line.className));
                // The sub-script's item has to exist and hold data; its contents are checked when
                // the outer loop comes to it.
                EXPECT_FALSE(itemBytes(line.subScript.substr(1)).empty()) << line.subScript;
            }
            for (const ClassNeeds& needs : kNeeds) {
                // Holds each container class to the row of DialogSprite, since they have no row of
                // their own.
                bool dialog = kContainers.count(line.className) && std::string(needs.className) == "DialogSprite";
                if (line.className != needs.className && !dialog)
                    continue;
                EXPECT_GE(line.images.size(), needs.images);
                EXPECT_GE(line.numbers.size(), needs.numbers);
            }
            for (const std::string& key : line.images) {
                // An empty key is a place without a picture: it counts towards the images above
                // but names nothing to decode.
                if (key.empty())
                    continue;
                Size size = imageSize(key);
                EXPECT_GT(size.width, 0) << key;
                EXPECT_GT(size.height, 0) << key;
            }
            // The cast cuts off the fraction, so 2.5 becomes 2 and fails, while -1 stays as it is.
            for (double number : line.numbers)
                EXPECT_EQ(number, static_cast<double>(static_cast<long long>(number))) << "a whole number";
        }
    }
}

TEST_F(GameData, StripsAndGridsDivideEvenly)
{
    // The map returned by allScripts lives until the loop ends, so the references into it stay
    // good throughout.
    for (const auto& [scriptName, script] : allScripts())
        for (const SpriteLine& line : script.sprites) {
            SCOPED_TRACE(scriptName + ": " + line.name);
            if (line.images.empty() || line.images[0].empty())
                continue;
            Size size = imageSize(line.images[0]);
            if (line.className == "NumberSprite") {
                // A fifth number of 1 marks a strip of the ten digits alone; every other
                // NumberSprite strip has 15 cells. A width of 150 fits both, 160 only the plain
                // kind.
                bool plain = line.numbers.size() >= 5 && line.numbers[4] == 1;
                EXPECT_EQ(size.width % (plain ? 10 : 15), 0);
            } else if (line.className == "AnimateSprite" || line.className == "ButtonSprite") {
                // At least 1, so that a count of 0 means a single cell and the remainder below
                // never divides by zero.
                int cols = std::max(1, static_cast<int>(line.numbers[2]));
                int rows = std::max(1, static_cast<int>(line.numbers[3]));
                EXPECT_EQ(size.width % cols, 0);
                EXPECT_EQ(size.height % rows, 0);
                if (line.className == "ButtonSprite") {
                    // Numbers 4 to 6 are the button's frames, counted from 0: a grid of 1 by 3
                    // allows up to 2. A frame of -1, a state without a picture, passes too.
                    for (size_t i = 4; i < 7; ++i)
                        EXPECT_LT(line.numbers[i], cols * rows) << "frame " << i;
                }
            }
        }
}

TEST_F(GameData, SoundTableHoldsEveryNumberTheGamePlays)
{
    ParsedScript main = parseScript("datfile");
    // Sounds 0 to 47: streaks, effects, the two looped modules, ambient, the map's clip.
    ASSERT_EQ(main.sounds.size(), 48u);
    for (size_t i = 0; i < main.sounds.size(); ++i) {
        const std::string& name = main.sounds[i];
        SCOPED_TRACE(name);
        ASSERT_GT(name.size(), 2u);
        ASSERT_EQ(name[0], '+');
        std::string bytes = itemBytes(name.substr(1));
        // A module has its mark in bytes 1080 to 1083, so with more than 1084 bytes every
        // comparison below stays inside the item.
        ASSERT_GT(bytes.size(), 1084u);
        // The name decides which format is expected, and the bytes then have to agree with it.
        bool module = name.size() > 4 && name.compare(name.size() - 4, 4, ".mod") == 0;
        if (module) {
            EXPECT_EQ(bytes.compare(1080, 4, "M.K."), 0);
            // The mark alone doesn't show that the tune plays, so the song is really mixed and
            // listened to.
            EXPECT_TRUE(songSounds(bytes));
        } else {
            EXPECT_EQ(bytes.compare(0, 4, "RIFF"), 0);
            EXPECT_EQ(bytes.compare(8, 4, "WAVE"), 0);
            EXPECT_NE(host::SoundDecoder::open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), nullptr);
        }
    }
    EXPECT_EQ(main.sounds[31].substr(main.sounds[31].size() - 4), ".mod"); // the level-won loop
    EXPECT_EQ(main.sounds[45].substr(main.sounds[45].size() - 4), ".mod"); // the final-level loop

    // The music is loaded as a stream, so it is a sample format, not a module.
    std::string music = itemBytes("audiowaves");
    ASSERT_FALSE(music.empty());
    // The decoder has to accept it, which a RIFF mark alone wouldn't prove. The rate matters to
    // StreamMusicLoopsSeamlessly as well, which turns samples into seconds with 22050.
    auto decoder = host::SoundDecoder::open(reinterpret_cast<const uint8_t*>(music.data()), music.size());
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->rate(), 22050);
}

TEST_F(GameData, DataNumbersMatchTheCardGeometry)
{
    ParsedScript main = parseScript("datfile");
    // Position 13 is the highest one read below.
    ASSERT_GE(main.data.size(), 14u);
    EXPECT_EQ(main.data[0], 64);  // card width
    EXPECT_EQ(main.data[1], 88);  // card height
    EXPECT_EQ(main.data[2], 458); // pile row
    // The meter's thresholds rise and fit the lava column.
    Size lava = imageSize("meterlava");
    // Strictly rising, so that each step of the meter has a height of its own; the highest may
    // equal the height of the lava picture but not pass it.
    EXPECT_LT(main.data[11], main.data[12]);
    EXPECT_LT(main.data[12], main.data[13]);
    EXPECT_LE(main.data[13], lava.height);
    // The pile markers do not overlap one another.
    EXPECT_GE(main.data[6] - main.data[5], 90);
    EXPECT_GE(main.data[7] - main.data[6], 90);
}

TEST_F(GameData, RosterNamesAreDefined)
{
    ParsedScript main = parseScript("datfile");
    const char* const roster[] = { "sixthleveltextforpiles", "Dim", "inarowtext", "inarownumbers1", "cardchooser1",
        "cardchooser2", "cardchooser3", "reshufflebtn", "ifanbutton", "ifancountnumber", "unwantedfanstext", "undobtn",
        "ireshufflecount", "ifananimation", "card", "stockpileholder", "igameshadow", "signnomoves", "HulaGirlWinSign",
        "modeenddialog", "SavedGameDialog", "idebuglayoutname", "bottomconsole", "Score", "Level", "stockpilenumber",
        "Stage", "imodetext", "imodetexthard", "stockpilerect", "reservepilemarkers", "reserve1rect", "reserve2rect",
        "reserve3rect", "reserve4rect", "blueflare", "purpleflare", "flare6thLevelfreefan", "tutorialdialog",
        "tutorialtext", "tutorialhardtext", "tutorialtextnostockpile", "tutorialbutton", "poweruptutorials",
        "ipoweruptutorialback", "popupmenudlg", "EndGameDialog", "Options", "MenuMapDialog", "MainMenuDialog",
        "GameStatsDialog", "GameStatsAskClearDlg", "askDim", "bkg1", "Instructions", "ibonusmeter", "bonusmeterlava",
        "bonusmultiplier2x", "bonusmultiplier3x", "bonusmultiplier4x" };
    // Lookup goes by exact spelling, including case. Each missing name is reported, not just the
    // first.
    for (const char* name : roster)
        EXPECT_NE(main.find(name), nullptr) << name;

    // Classes the game drives them as.
    struct Case {
        const char* name;
        const char* className;
    };
    const Case classes[] = { { "popupmenudlg", "PopUpMenuDialog" }, { "Options", "OptionsDialog" },
        { "MenuMapDialog", "MenuMapDialog" }, { "MainMenuDialog", "MainMenuDialog" }, { "Instructions", "InstructDialog" },
        { "modeenddialog", "ModeEndDialog" }, { "HulaGirlWinSign", "HulaGirlDialog" }, { "stockpilerect", "RectButtonSprite" },
        { "reshufflebtn", "ButtonSprite" }, { "Score", "NumberSprite" }, { "signnomoves", "AnimateSprite" },
        { "blueflare", "AnimateSprite" }, { "bonusmultiplier2x", "AnimateSprite" }, { "imodetext", "AnimateSprite" } };
    for (const Case& c : classes) {
        const SpriteLine* line = main.find(c.name);
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_EQ(line->className, c.className) << c.name;
    }
    // Buttons the game hides and disables in one go have no picture for the
    // disabled state (frame -1), or disabling would show them again.
    for (const char* name : { "cardchooser1", "cardchooser2", "cardchooser3" }) {
        // Position 6 is the last of the three frames a ButtonSprite line gives, the disabled one.
        const SpriteLine* line = main.find(name);
        ASSERT_NE(line, nullptr) << name;
        ASSERT_GE(line->numbers.size(), 7u) << name;
        EXPECT_EQ(line->numbers[6], -1) << name;
    }
    // The meter's fill lies on its frame, whose x and y the clip is taken from.
    const SpriteLine* frame = main.find("ibonusmeter");
    const SpriteLine* fill = main.find("bonusmeterlava");
    EXPECT_EQ(frame->numbers[0], fill->numbers[0]);
    EXPECT_EQ(frame->numbers[1], fill->numbers[1]);
}

TEST_F(GameData, DialogsDefineTheChildrenTheyLookUp)
{
    // Both ends are included: ("preview", 1, 6) gives preview1 to preview6. Some groups count from
    // 0 and others from 1, as the scripts name them.
    auto numbered = [](const std::string& prefix, int first, int last) {
        std::vector<std::string> names;
        for (int i = first; i <= last; ++i)
            names.push_back(prefix + std::to_string(i));
        return names;
    };
    struct Case {
        const char* dialog;
        // A minimum for the dialog's own <data> section; 0 means that no numbers are required.
        size_t dataNumbers;
        std::vector<std::string> children;
    };
    std::vector<std::string> map { "bstartgame", "bbacktomainmenu", "normaltab", "hardtab", "choosestartingleveltext",
        "txtrank", "volcanonamefontsprite", "volcanotextfontsprite", "cardproto", "bgproto", "selectedstagemarker",
        "protosmoke", "ivolcano13on" };
    for (const auto& group : { numbered("istagetext", 0, 5), numbered("ileveltext", 0, 5), numbered("iwintext", 0, 5),
             numbered("ilosetext", 0, 5), numbered("flowerwin", 1, 6), numbered("greenvolcano", 1, 12),
             numbered("volcanosmokecover", 1, 13), numbered("volcanohotspot", 1, 13), numbered("numstage", 1, 13),
             numbered("balloonnumber", 1, 13), numbered("preview", 1, 6), numbered("spinner", 1, 18) })
        map.insert(map.end(), group.begin(), group.end());
    std::vector<std::string> modeEnd { "byesfinallevel", "bnofinallevel" };
    for (const std::string& name : numbered("spinner", 1, 36))
        modeEnd.push_back(name);
    const Case cases[] = {
        { "MenuMapDialog", 140, map },
        { "HulaGirlWinSign", 112,
            { "firedancer_left", "firedancer_right", "FireDancerCard1", "FireDancerCard2", "rightleftfiretrail",
                "rightrightfiretrail", "leftleftfiretrail", "leftrightfiretrail", "rightleftglow", "rightrightglow",
                "leftleftglow", "leftrightglow" } },
        { "Options", 4,
            { "butfxknob", "butmuknob", "bOptionsClose", "bFullScreen", "ionhilite", "ioffhilite", "autopickonrect",
                "autopickoffrect", "fullscreenhotspot", "version" } },
        { "popupmenudlg", 3,
            { "bg", "bg2", "bmenu", "muteck", "bmute", "bMenuInstructions", "bMenuOptions", "bgamestatspu",
                "bmainmenupopup", "bMenuExit" } },
        { "MainMenuDialog", 0, { "link", "btnloadsavedgame", "bGoToMapMenu", "binstruct", "bsettings", "ibgamestatsmm", "bexit" } },
        { "Instructions", 0, { "pg1", "pg2", "bInstructionsNext", "bInstructionsBack", "bInstructionsClose" } },
        { "modeenddialog", 0, modeEnd },
        { "EndGameDialog", 0, { "breturntolevel", "bnextlevel", "brestart", "bmainmenugameover" } },
        { "SavedGameDialog", 0, { "bsavegame", "bmainmenu", "bcancel" } },
        { "GameStatsDialog", 0,
            { "highestscorenumber", "overallwinningpercentnumber", "completedlayoutsnumber", "longestmatchrunnumber",
                "rankingtextsprite", "resetgamestatsdlg", "closegamestatsdlg" } },
        { "GameStatsAskClearDlg", 0, { "byescleargamestats", "bnocleargamestats" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // When the main script lacks the dialog this is an empty script, so the failures list all
        // its children under the dialog's name.
        ParsedScript script = dialogScript(c.dialog);
        EXPECT_GE(script.data.size(), c.dataNumbers);
        for (const std::string& child : c.children)
            EXPECT_NE(script.find(child), nullptr) << child;
    }
}

TEST_F(GameData, MapPathPassesThroughEveryStage)
{
    ParsedScript map = dialogScript("MenuMapDialog");
    // Numbers 0 to 25 are the x and y of 13 stages, 26 to 139 those of 57 path points, together
    // 140.
    ASSERT_GE(map.data.size(), 140u);
    // `index` is where the x stands and the y follows it, so it counts numbers, not points.
    auto point = [&](int index) { return std::make_pair(map.data[static_cast<size_t>(index)], map.data[static_cast<size_t>(index) + 1]); };
    std::vector<std::pair<double, double>> path { point(26) }; // point 0 is point 1
    path.push_back(point(26));
    // Point 2 starts at number 28 and point 57 at 138, whose y is the last of the 140. With the
    // first point entered twice, a point's number is its index in `path`.
    for (int p = 2; p <= 57; ++p)
        path.push_back(point(2 * p + 24));
    // Skips entry 0, which repeats point 1. Were two points equal, the search below could find a
    // stage at the wrong place.
    std::set<std::pair<double, double>> seen(path.begin() + 1, path.end());
    EXPECT_EQ(seen.size(), 57u) << "path points 1 to 57 are distinct";
    EXPECT_EQ(path[1], point(0)) << "the path starts at stage 1";
    std::vector<size_t> stageIndex;
    for (int stage = 1; stage <= 13; ++stage) {
        // Stage 1 is read from number 0, stage 13 from number 24.
        auto stagePoint = point(2 * stage - 2);
        // Starts at entry 1, so that stage 1 is found as point 1 and not as its copy. The match is
        // exact: a stage has to lie on a path point, not just near one.
        auto at = std::find(path.begin() + 1, path.end(), stagePoint);
        ASSERT_NE(at, path.end()) << "stage " << stage;
        stageIndex.push_back(static_cast<size_t>(at - path.begin()));
    }
    // The marker reaches the stages in the order of their numbers only if their positions along
    // the path rise too.
    EXPECT_TRUE(std::is_sorted(stageIndex.begin(), stageIndex.end()));
    // The great volcano lights when the marker passes point 54 on its way there.
    EXPECT_LT(stageIndex[11], 54u);
    EXPECT_GT(stageIndex[12], 54u);
}

TEST_F(GameData, BitmapFontMetricsFitTheirSheets)
{
    for (const char* font : { "fnt_title", "fnt_text" }) {
        SCOPED_TRACE(font);
        ObjectRef<lang::Image> sheet(new lang::Image(String((std::string("+") + font).c_str())));
        ObjectRef<lang::Image> metrics(new lang::Image(String((std::string("+") + font + "_metrics").c_str())));
        ASSERT_TRUE(sheet->isLoaded());
        ASSERT_TRUE(metrics->isLoaded());
        // The metrics are stored as a picture, each pixel being one number, so the pixel count is
        // the count of values.
        int values = metrics->getWidth() * metrics->getHeight();
        ASSERT_GE(values, 6 * 95); // the space to the tilde
        // Read as signed words, so that a negative position or advance shows as negative and fails
        // below instead of turning into a huge positive value.
        const auto* words = reinterpret_cast<const int32_t*>(metrics->getPixels());
        // The height of the first glyph, the space, serves as the line height that every other
        // glyph has to share.
        int lineHeight = words[3];
        EXPECT_GT(lineHeight, 0);
        for (int glyph = 0; glyph < 95; ++glyph) {
            // Six words a glyph: x, y, width and height in the sheet, and the advance last. Glyphs
            // follow the character codes from the space on, so "A", 65 - 32 = 33, starts at word
            // 198.
            const int32_t* g = words + glyph * 6;
            EXPECT_GE(g[0], 0);
            EXPECT_GE(g[1], 0);
            // The right edge may equal the sheet's width, since x + width is the first column
            // after the glyph.
            EXPECT_LE(g[0] + g[2], sheet->getWidth()) << glyph;
            EXPECT_LE(g[1] + g[3], sheet->getHeight()) << glyph;
            EXPECT_EQ(g[3], lineHeight) << glyph;
            EXPECT_GT(g[5], 0) << "advance of glyph " << glyph;
        }
    }
}

} // namespace
