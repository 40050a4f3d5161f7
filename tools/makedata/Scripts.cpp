// The main data script, which places every screen's sprites and dialogs, and
// the texts (volcano names and descriptions, ranking titles).
#include "tools/makedata/Makers.h"

#include <string>

namespace makedata {

// Builds the main data script and the text items, both handed to the same Output. The Script
// gathers the data line, then the sound table and the play screen from their makers, then a sprite
// entry for each dialog. Most dialog makers get only the Output and the fonts, so their main
// script entries are added here, by hand, after the call. The text goes out as "datfile" once the
// last entry is in; the splash and the icon follow without touching it. The text maker stands
// alone and needs no earlier call.
void makeScreens(Output& out, const Fonts& fonts)
{
    Script script("Tavri Kestrune: the main data script.");
    // The values and the words of the note run in the same order, so a value added, dropped or
    // moved here needs the same change in the note.
    script.data({ kCardWidth, kCardHeight, kPileRowY, kStockX, kWasteX, kReserveX[0], kReserveX[1], kReserveX[2], kPileTextX12,
                    kPileTextX13, kPileTextX23, kMeterThresholds[0], kMeterThresholds[1], kMeterThresholds[2] },
        "card width and height, pile row y, stock x, waste and reserve pile x, pile prompt x (piles 1-2, 1-3, 2-3), "
        "meter thresholds for 2x, 3x, 4x");
    makeSounds(out, script);
    makePlayScreen(out, fonts, script);

    script.comment("Dialogs and menus, each with its own sub-script.");
    makePopupMenu(out, fonts);
    script.sprite("popupmenudlg", "PopUpMenuDialog:+dlg_popup", {}, { 678, 340, 122, 256, 0, 1 });
    makeWinSign(out, fonts);
    script.sprite("HulaGirlWinSign", "HulaGirlDialog:+dlg_hula", {}, { 140, 120, 520, 300, 0, 0 });
    makeEndGameDialog(out, fonts);
    script.sprite("EndGameDialog", "DialogSprite:+dlg_endgame", {}, { 190, 150, 420, 300, 1, 0 });
    makeSavedGameDialog(out, fonts);
    script.sprite("SavedGameDialog", "DialogSprite:+dlg_saved", {}, { 200, 190, 400, 220, 1, 0 });
    makeMainMenu(out, fonts);
    // Shown: the main menu is the first screen once the data is in, so the
    // load keeps its pictures rather than giving them up as a hidden
    // dialog's and reading them again for the first frame.
    script.sprite("MainMenuDialog", "MainMenuDialog:+dlg_mainmenu", {}, { 0, 0, kScreenWidth, kScreenHeight, 0, 1 });
    makeMap(out, fonts);
    script.sprite("MenuMapDialog", "MenuMapDialog:+dlg_map", {}, { 0, 0, kScreenWidth, kScreenHeight, 0, 0 });
    // Where the dialogs around it have 0 or 1 as fifth value, the rectangle has 0x90000000, which
    // is too large for a signed 32-bit number and so goes through Script::word.
    script.sprite("Dim", "RectSprite", {}, { 0, 0, kScreenWidth, kScreenHeight, Script::word(0x90000000u), 0 });
    makeInstructions(out, fonts);
    script.sprite("Instructions", "InstructDialog:+dlg_instruct", {}, { 120, 80, 560, 440, 1, 0 });
    makeOptionsDialog(out, fonts);
    script.sprite("Options", "OptionsDialog:+dlg_options", {}, { 170, 120, 460, 360, 1, 0 });
    makeStatisticsDialogs(out, fonts);
    script.sprite("GameStatsDialog", "DialogSprite:+dlg_stats", {}, { 170, 110, 460, 380, 1, 0 });
    script.sprite("askDim", "RectSprite", {}, { 0, 0, kScreenWidth, kScreenHeight, Script::word(0x70000000u), 0 });
    script.sprite("GameStatsAskClearDlg", "DialogSprite:+dlg_askclear", {}, { 220, 210, 360, 180, 1, 0 });
    makeModeEndDialog(out, fonts);
    script.sprite("modeenddialog", "ModeEndDialog:+dlg_modeend", {}, { 0, 0, kScreenWidth, kScreenHeight, 1, 0 });
    // Any entry added to the script below this line would come too late for the text handed over
    // here.
    out.script("datfile", script.text());
    makeSplash(out, fonts);
    makeIcon(out);
}

// ---------------------------------------------------------------- texts --

void makeTexts(Output& out)
{
    out.text("IDS_GAMETITLE", "Tavri Kestrune");
    out.text("GAMENAME", "TavriKestrune");
    // Both name lists are sized by kStages and read at stage - 1. If kStages grew without new
    // strings, the extra places would hold null pointers, which must not reach a std::string.
    const char* const volcanoes[kStages] = { "Kai Lagoon", "Palm Crest", "Coral Smoke", "Tiki Peak", "Mango Crater",
        "Whispering Ash", "Turtle Bay Fire", "Orchid Vent", "Red Reef Summit", "Thunder Drum", "Moonfire Ridge",
        "Sulphur Springs", "Tavri Kestrune" };
    const char* const places[kStages] = { "a quiet lagoon", "the palm groves", "the coral reef", "the tiki village",
        "the mango orchards", "the ash fields", "turtle bay", "the orchid jungle", "the red reef", "the drum hill",
        "the moonlit ridge", "the hot springs", "the great volcano" };
    const char* const moods[5] = { "The lava is only warming up.", "Smoke curls over the treetops.",
        "The ground hums under your feet.", "Sparks dance above the crater.", "The mountain rumbles, impatient." };
    for (int stage = 1; stage <= kStages; ++stage) {
        out.text("IDS_VOLCANO_" + std::to_string(stage), volcanoes[stage - 1]);
        for (int place = 1; place <= 6; ++place) {
            // Levels are numbered straight through the stages, six to each: stage 2, place 3 gives
            // (2 - 1) * 6 + 3 = 9.
            int level = (stage - 1) * 6 + place;
            std::string body = "Level " + std::to_string(stage) + "-" + std::to_string(place) + " near " + places[stage - 1] + ". ";
            // The sixth place has a fixed text. The other five take consecutive moods modulo 5, so
            // no mood repeats within a stage: stage 1 starts at index 2, stage 2 at index 3.
            if (place == 6)
                body += "No stock here: play every card onto the three reserve piles.";
            else
                body += moods[(stage + place) % 5];
            // The key carries the running level while the text shows the place: IDS_VOLCANO_2_9
            // reads "Level 2-3".
            out.text("IDS_VOLCANO_" + std::to_string(stage) + "_" + std::to_string(level), body);
        }
    }
    const char* const ranks[25] = { "Beachcomber", "Shell Collector", "Sand Castle Builder", "Coconut Picker",
        "Lagoon Swimmer", "Reef Diver", "Canoe Paddler", "Fire Walker Apprentice", "Torch Bearer", "Drum Keeper",
        "Hula Dancer", "Palm Climber", "Wave Rider", "Tiki Carver", "Lava Watcher", "Ash Runner", "Crater Scout",
        "Smoke Reader", "Magma Tamer", "Island Chief", "Fire Keeper", "Keeper of the Flame", "Volcano Whisperer",
        "Lava Lord", "Master of the Island" };
    // The keys count from 1 and the array from 0, so IDS_RANKING_25 is the last name, ranks[24].
    for (int i = 1; i <= 25; ++i)
        out.text("IDS_RANKING_" + std::to_string(i), ranks[i - 1]);
}

} // namespace makedata
