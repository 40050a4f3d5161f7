// The parts of the data generator, one file each by what it makes (cards,
// backgrounds, font strips, the play screen, dialogs and buttons, the map,
// sounds, music, the data scripts and texts), and the screen geometry and
// faces they share. The drawing helpers themselves are in Raster.h and Art.h.
#pragma once

#include "tools/makedata/Art.h"
#include "tools/makedata/Music.h"
#include "tools/makedata/Output.h"
#include "tools/makedata/Raster.h"
#include "tools/makedata/Sound.h"

#include <string>

namespace makedata {

// The data numbers the game reads from the main script (in this order).
inline constexpr int kPileRowY = 458;
inline constexpr int kStockX = 300;
inline constexpr int kWasteX = 400;
inline constexpr int kReserveX[3] = { 300, 400, 500 };
inline constexpr int kPileTextX12 = 305;
inline constexpr int kPileTextX13 = 355;
inline constexpr int kPileTextX23 = 405;
// The bonus meter: the lava column is this high, and these are the values
// at which the multiplier becomes 2x, 3x and 4x.
inline constexpr int kMeterHeight = 120;
inline constexpr int kMeterThresholds[3] = { 40, 75, 105 };
inline constexpr int kMeterX = 14;
inline constexpr int kMeterY = 466;

inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr int kBackgrounds = 6;
inline constexpr int kStages = 13;
// A dialog's panel is this much narrower and shorter than its picture, the
// room its drop shadow takes.
inline constexpr int kPanelShadowRight = kPanelShadowReachX;
inline constexpr int kPanelShadowBottom = kPanelShadowReachY;

// A colour-scale word that leaves a text sprite's glyphs as drawn.
inline const long long kNeutralScale = Script::word(0x80808080u);

struct Fonts {
    Font logo = openFont(58, true);
    Font heading = openFont(26, true);
    Font subheading = openFont(19, true);
    Font button = openFont(16, true);
    Font small = openFont(13, true);
    Font body = openFont(15, false);
    Font bodyBold = openFont(15, true);
    // The cards' corner index and the joker's letters.
    Font index = openFont(14, true);
    Font jokerLetters = openFont(10, true);
};

// Shared pieces (Dialogs.cpp).
// One labelled button line: a picture of its three states and the sprite.
void button(Output& out, Script& script, const Fonts& fonts, const std::string& name, const std::string& label, int x, int y,
    int w, int h, ButtonStyle style = ButtonStyle::Wood, bool shown = true);
// A picture with a block of text, for the hints and the tutorials.
Raster textCard(const Fonts& fonts, int w, int h, const std::string& heading, const std::string& body, uint32_t ink,
    bool panel);
// A four-pointed star in a glow.
Raster sparkle(int size, uint32_t colour);

// What each part makes.
void makeCards(Output& out, const Fonts& fonts);
void makeBackgrounds(Output& out);
void makeTypefaces(Output& out, const Fonts& fonts);
void makePlayScreen(Output& out, const Fonts& fonts, Script& script);
void makePopupMenu(Output& out, const Fonts& fonts);
void makeMainMenu(Output& out, const Fonts& fonts);
void makeEndGameDialog(Output& out, const Fonts& fonts);
void makeSavedGameDialog(Output& out, const Fonts& fonts);
void makeStatisticsDialogs(Output& out, const Fonts& fonts);
void makeOptionsDialog(Output& out, const Fonts& fonts);
void makeInstructions(Output& out, const Fonts& fonts);
void makeModeEndDialog(Output& out, const Fonts& fonts);
void makeWinSign(Output& out, const Fonts& fonts);
void makeSplash(Output& out, const Fonts& fonts);
void makeIcon(Output& out);
void makeMap(Output& out, const Fonts& fonts);
void makeSounds(Output& out, Script& script);
void makeScreens(Output& out, const Fonts& fonts);
void makeTexts(Output& out);

// The songs (Songs.cpp).
Song winSong();
Song finalSong();
Sound oceanTheme();

} // namespace makedata
