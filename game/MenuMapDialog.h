// The island map: the game's 78 levels as 13 stages of 6, one volcano a
// stage. A marker travels along a drawn path from volcano to volcano; the
// shown stage lists its levels with their win and loss counts in the current
// play mode, a flower for each won level and a miniature of each layout;
// smoke rises from the current volcano. Opened from the main menu it lets the
// player browse the open stages, pick the mode and any open level; opened
// after a won level it walks the marker to the next level's stage and
// accepts only the start button.
#pragma once

#include "lang/IntArray.h"
#include "lang/Random.h"
#include "sprite/DialogSprite.h"

class AnimateSprite;
class ButtonSprite;
class LayoutManager;
class LayoutPreview;
class NewFontSprite;
class TavriKestruneCanvas;
class User;

namespace lang {
class AudioClip;
}

class MenuMapDialog : public DialogSprite {
public:
    static constexpr int kStages = 13;
    static constexpr int kLevelsPerStage = 6;
    static constexpr int kLevels = kStages * kLevelsPerStage;
    static constexpr int kRows = 6;
    static constexpr int kSmokePuffs = 100;
    static constexpr int kPathPoints = 58;
    // The map's data section: the 13 stage points, then path points 1 to 57
    // (point 0 repeats point 1).
    static constexpr int kDataNumbers = 140;
    static constexpr int kFirstPathNumber = 26;
    static constexpr int kSpinners = 18;
    // The marker steps along its path every this many frames.
    static constexpr int kMarkerStepFrames = 3;
    // The path point past which the thirteenth volcano lights up.
    static constexpr int kVolcano13PathPoint = 54;
    // Levels completed before the thirteenth volcano lights.
    static constexpr int kVolcano13Level = 72;
    static constexpr int kVolcano13FadeFrames = 100;
    static constexpr int kVolcano13SmokeDelay = 100;
    static constexpr int kLevelTextWrap = 300;
    static constexpr int kLevelTextSpacing = -3;

    MenuMapDialog();
    ~MenuMapDialog() override;

    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Only while hidden: a shown map moves its marker and smoke.
    bool isAtRest() override;
    void onChildrenLoaded(DataLoader* loader) override;
    int keyDown(lang::Event* e) override;
    int handleCommand(const lang::String& command) override;
    int mouseDown(lang::Event* e) override;
    bool mouseMove(lang::Event* e) override;

    // One reference; the previous store released.
    void setSettings(User* user);
    void setLastCompletedLevel(int lc);
    void showLevelRecord(int level);
    // Browse mode.
    void showFromMainMenu();
    // Pick mode: the marker walks to the stage of level lc + 1.
    void showForNextLevel(int lc);

    // The levels the shown stage offers.
    void levelRange(int* first, int* last);
    void showStage();
    void showStageTexts();
    void showPreviews();
    void spinAround(Sprite* sprite);
    void updateStageButtons();
    void updateVolcanoes();
    void lightVolcano13();
    void stepMarker();
    void placeMarkerAtStart();
    void showBalloon(int stage);
    void resetBalloons();
    void hideSmokeCovers();

    // Stages 1 to lastCompletedLevel / 6 + 1, at most 13.
    int openStages() const;
    // min(lc + 1, number of layouts).
    int nextLevel(int lc) const;
    int layoutCount() const;

    LANG_CLASS(MenuMapDialog, DialogSprite)

    // Not counted; given by the canvas.
    lang::AudioClip* volcanoSound { nullptr };
    // Borrowed children.
    Sprite* stageNumbers[kRows] {};
    Sprite* levelNumbers[kRows] {};
    Sprite* winNumbers[kRows] {};
    Sprite* lossNumbers[kRows] {};
    ButtonSprite* normalTab { nullptr };
    ButtonSprite* hardTab { nullptr };
    NewFontSprite* levelText { nullptr };
    NewFontSprite* stageNameText { nullptr };
    // One reference each; not children until first used.
    Sprite* smokePuffs[kSmokePuffs] {};
    // Borrowed; index 0 is stage 1's.
    Sprite* smokeCovers[kStages] {};
    int smokeX { 0 };
    int smokeY { 0 };
    bool smoking { false };
    int nextPuff { 0 };
    bool balloonShown { false };
    bool volcano13Lit { false };
    int volcano13Delay { 0 };
    bool levelJustCompleted { false };
    // Not counted; given by the canvas.
    TavriKestruneCanvas* canvas { nullptr };
    lang::Random random;
    int selectedLevel { 1 };
    int currentStage { 1 };
    int fromStage { 1 };
    int lastCompletedLevel { 1 };
    bool markerMoving { false };
    int markerFrames { 0 };
    int markerSpeed { 3 };
    bool browsing { false };
    // One reference each; taken out of the dialog and lent to the previews.
    Sprite* cardPrototype { nullptr };
    Sprite* backgroundPrototype { nullptr };
    // Borrowed from the loader's name table.
    AnimateSprite* marker { nullptr };
    User* settings { nullptr };
    // Not owned; given by the canvas.
    LayoutManager* layoutManager { nullptr };
    // Index s holds stage s (index 0 holds none).
    lang::IntArray stagePointsX { kStages + 1 };
    lang::IntArray stagePointsY { kStages + 1 };
    lang::IntArray pathPointsX { kPathPoints };
    lang::IntArray pathPointsY { kPathPoints };
    bool forward { true };

private:
    Sprite* numbered(const char* prefix, int n);
    int playMode();
    bool markerAnimating();
    void setUpRows();
    void setUpSmoke(DataLoader* loader);
    void readPoints(const lang::IntArray& numbers);
    void showModeTabs();
    void showRankingTitle();
    void emitSmoke();
    void raiseOverlays();
    void stepVolcano13();
    int handleClick(lang::Event* e);
};
