// The options dialog: knobs and highlights from the settings, knob drags
// held to their tracks with live music volumes and preview sounds, the
// full-screen check, the auto-pick highlights, and storing on close.
#include "engine/User.h"
#include "game/OptionsDialog.h"
#include "platform/AudioClip.h"
#include "platform/Font.h"
#include "platform/Frame.h"
#include "platform/Region.h"
#include "sprite/ButtonSprite.h"
#include "sprite/TextSprite.h"
#include "support/DialogFixtures.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

using testdialogs::ChildScript;
using testdialogs::makeButton;
using testdialogs::makeSprite;
using testdialogs::mouseEvent;

namespace {

// The dialog's corner and the tracks, in dialog coordinates.
constexpr int kDialogX = 100;
constexpr int kDialogY = 50;
// A knob's volume is its distance in pixels from the track's left end: volume 0 puts the effects
// knob at x 20, volume 255 at x 275.
constexpr int kEffectsX0 = 20;
constexpr int kEffectsY = 40;
constexpr int kMusicX0 = 20;
constexpr int kMusicY = 100;
constexpr int kKnobSize = 10;

// A clip that counts what the dialog asks of it; it never plays, so every
// drag step finds it stopped.
class CountingClip : public lang::AudioClip {
public:
    void loop() override { ++loops; }
    void stop() override { ++stops; }
    int loops { 0 };
    int stops { 0 };
};

// A main window that only records its full-screen switches.
class SwitchFrame : public lang::Frame {
public:
    void setFullScreen(bool on, bool force) override
    {
        switches.push_back(on);
        // Latches: one forced switch keeps it true, whatever calls come after.
        forced = forced || force;
        // Takes effect within the call, so the dialog's next look at the frame finds the new
        // state.
        fullScreen = on;
    }
    void quit() override { }
    void windowDestroyed() override { }
    void windowClosing() override { }
    void windowActivated(bool) override { }
    std::vector<bool> switches;
    bool forced { false };
};

// Builds a loaded dialog with its user, frame and clips attached. Refresh is left to each test, so
// settings can be stored first. Passing false leaves out the track numbers.
struct Options {
    explicit Options(bool withData = true)
    {
        user->open("TestGame");
        effectsKnob = script.add("butfxknob", makeSprite(kEffectsX0, kEffectsY, kKnobSize, kKnobSize));
        musicKnob = script.add("butmuknob", makeSprite(kMusicX0, kMusicY, kKnobSize, kKnobSize));
        script.add("bOptionsClose", makeButton(300, 300, 40, 20));
        check = script.add("bFullScreen", makeSprite(300, 200, 20, 20));
        on = script.add("ionhilite", makeSprite(200, 150, 30, 20));
        off = script.add("ioffhilite", makeSprite(250, 150, 30, 20));
        // The two click areas share the highlights' rectangles but are separate children, so a
        // choice can be clicked while its highlight is hidden.
        script.add("autopickonrect", makeButton(200, 150, 30, 20));
        script.add("autopickoffrect", makeButton(250, 150, 30, 20));
        version = script.add("version", new TextSprite());
        // The numbers give the left end and height of the effects track, then the same for the
        // music track.
        if (withData)
            script.setData({ kEffectsX0, kEffectsY, kMusicX0, kMusicY });
        script.loadInto(dialog.get());
        dialog->setUser(user.get());
        dialog->setFrame(frame.get());
        dialog->setEffectsPreview(effectsPreview.get());
        dialog->addMusicClip(music1.get());
        // A null clip sits between two real ones, so the volume and preview checks on music2 also
        // show that the dialog gets past it.
        dialog->addMusicClip(nullptr);
        dialog->addMusicClip(music2.get());
    }

    // These helpers take dialog coordinates and add the dialog's corner, because mouse events
    // carry the outer ones.
    int press(int localX, int localY)
    {
        auto e = mouseEvent(lang::Event::MOUSE_DOWN, kDialogX + localX, kDialogY + localY);
        return dialog->mouseDown(e.get());
    }
    bool move(int localX, int localY)
    {
        auto e = mouseEvent(lang::Event::MOUSE_MOVE, kDialogX + localX, kDialogY + localY);
        return dialog->mouseMove(e.get());
    }
    int release(int localX, int localY)
    {
        auto e = mouseEvent(lang::Event::MOUSE_UP, kDialogX + localX, kDialogY + localY);
        return dialog->mouseUp(e.get());
    }

    // Declared first, so it is built before the user opens its store and destroyed after every
    // other member.
    testsupport::TempRegistry registry;
    lang::ObjectRef<User> user { new User() };
    lang::ObjectRef<OptionsDialog> dialog { testdialogs::makeDialog<OptionsDialog>(kDialogX, kDialogY, 400, 400) };
    lang::ObjectRef<SwitchFrame> frame { new SwitchFrame() };
    lang::ObjectRef<CountingClip> effectsPreview { new CountingClip() };
    lang::ObjectRef<CountingClip> music1 { new CountingClip() };
    lang::ObjectRef<CountingClip> music2 { new CountingClip() };
    // Plain pointers to the children added to the script, kept so that tests can look at them
    // directly.
    Sprite* effectsKnob { nullptr };
    Sprite* musicKnob { nullptr };
    Sprite* check { nullptr };
    Sprite* on { nullptr };
    Sprite* off { nullptr };
    TextSprite* version { nullptr };
    ChildScript script;
};

} // namespace

TEST(OptionsDialog, RefreshPlacesKnobsAndHighlightsFromTheSettings)
{
    struct Case {
        int music; // -1: not stored
        int effects;
        int autoPick;
        bool fullScreen;
    };
    const Case cases[] = {
        { -1, -1, -1, false },
        { 0, 17, 0, true },
        { 255, 0, 1, false },
        { 300, 40, 7, true }, // stored values are not clamped
    };
    // Each case gets its own registry and user, so a -1 really means that nothing is stored.
    for (const Case& c : cases) {
        Options options;
        if (c.music >= 0)
            options.user->setInt("VOLUMEMUSIC", c.music);
        if (c.effects >= 0)
            options.user->setInt("VOLUMEFX", c.effects);
        if (c.autoPick >= 0)
            options.user->setInt("AutoPick", c.autoPick);
        // The check is drawn from the frame's own state; no FULLSCREEN setting is stored here.
        options.frame->fullScreen = c.fullScreen;
        options.dialog->refresh();
        // Without a stored value music starts at 128, x 148. A stored 300 gives x 320, past the
        // track's end at 275, since only dragging holds the knob back.
        EXPECT_EQ(options.musicKnob->getX(), kMusicX0 + (c.music >= 0 ? c.music : 128));
        EXPECT_EQ(options.musicKnob->getY(), kMusicY);
        EXPECT_EQ(options.effectsKnob->getX(), kEffectsX0 + (c.effects >= 0 ? c.effects : 255));
        // Auto-pick is on when nothing is stored or the value is exactly 1; the stored 7 counts as
        // off.
        const bool autoOn = c.autoPick < 0 || c.autoPick == 1;
        EXPECT_EQ(options.on->isVisible(), autoOn);
        EXPECT_EQ(options.off->isVisible(), !autoOn);
        EXPECT_EQ(options.check->isVisible(), c.fullScreen);
    }
}

TEST(OptionsDialog, TheVersionTextIsSetAtLoad)
{
    Options options;
    // No refresh has run: loading the children alone sets the text, font and colour.
    EXPECT_STREQ(options.version->getText().c_str(), "v1.01");
    EXPECT_TRUE(options.version->isVisible());
    // Stops the test here on a missing font, since the next line reads through the pointer.
    ASSERT_NE(options.version->font, nullptr);
    EXPECT_EQ(options.version->font->getSize(), 14);
    EXPECT_EQ(options.version->textColor.value, 0xFFFFFFFFu);
}

TEST(OptionsDialog, DraggingHoldsTheKnobToItsTrackAndVolumesFollowLive)
{
    Options options;
    options.dialog->refresh();
    // Music knob at 20 + 128; grabbed 3 pixels into it.
    const int knobX = kMusicX0 + 128;
    EXPECT_EQ(options.press(knobX + 3, kMusicY + 2), DialogSprite::kButtonClicked);
    // The press itself starts the preview, and the clip used is the last one added.
    EXPECT_EQ(options.music2->loops, 1);

    struct Step {
        int pointerX;
        int knobX;
    };
    // The grab offset of 3 is kept: pointer 201 puts the knob at 198, volume 178. Pointers 1000
    // and -500 stop at the track's ends, 275 and 20, and pointer 141 gives 138, volume 118.
    const Step steps[] = { { knobX + 3 + 50, knobX + 50 }, { 1000, kMusicX0 + 255 }, { -500, kMusicX0 }, { knobX - 7, knobX - 10 } };
    for (const Step& step : steps) {
        // The y of 999 is far off the track: a drag goes on wherever the pointer is, and the knob
        // keeps its height.
        EXPECT_TRUE(options.move(step.pointerX, 999));
        EXPECT_EQ(options.musicKnob->getX(), step.knobX);
        EXPECT_EQ(options.musicKnob->getY(), kMusicY);
        EXPECT_EQ(options.music1->getVolume(), step.knobX - kMusicX0);
        EXPECT_EQ(options.music2->getVolume(), step.knobX - kMusicX0);
    }
    // The preview had always stopped, so every step started it again.
    EXPECT_EQ(options.music2->loops, 1 + 4);
    // Nothing reaches the store before the close button.
    EXPECT_EQ(options.user->getInt("VOLUMEMUSIC", -1), -1);

    // The release places the knob once more before the drag ends: it jumps from 138 to the track's
    // end, and the volume follows.
    EXPECT_EQ(options.release(2000, 0), 0);
    EXPECT_EQ(options.musicKnob->getX(), kMusicX0 + 255);
    EXPECT_EQ(options.music2->stops, 1);
    EXPECT_EQ(options.music1->getVolume(), 255);
    // Released: a move drags nothing.
    options.move(kMusicX0 + 400, 0);
    EXPECT_EQ(options.musicKnob->getX(), kMusicX0 + 255);
}

TEST(OptionsDialog, TheEffectsKnobLoopsItsPreviewWhileDragged)
{
    Options options;
    options.dialog->refresh();
    const int knobX = kEffectsX0 + 255;
    EXPECT_EQ(options.press(knobX + 1, kEffectsY + 1), DialogSprite::kButtonClicked);
    EXPECT_EQ(options.effectsPreview->loops, 1);
    // Grabbed one pixel in, so pointer 176 puts the knob at 175. The clip counts as stopped, hence
    // the second loop.
    options.move(knobX - 99, 0);
    EXPECT_EQ(options.effectsKnob->getX(), knobX - 100);
    EXPECT_EQ(options.effectsPreview->loops, 2);
    options.release(knobX - 99, 0);
    EXPECT_EQ(options.effectsPreview->stops, 1);
    // Ending an effects drag stops only the effects preview and leaves this music clip alone.
    EXPECT_EQ(options.music1->stops, 0);
}

TEST(OptionsDialog, CloseStoresTheVolumesAndTheAutoPick)
{
    Options options;
    options.dialog->refresh();
    // The knobs are moved without a drag, so the stored volumes can only come from their
    // positions: 97 - 20 = 77 for effects and 25 - 20 = 5 for music.
    options.effectsKnob->setLocation(kEffectsX0 + 77, kEffectsY);
    options.musicKnob->setLocation(kMusicX0 + 5, kMusicY);
    // The stored auto-pick is read from this highlight's visibility, so hiding it must store 0.
    options.on->setVisible(false);
    EXPECT_EQ(options.press(305, 305), DialogSprite::kButtonClicked);
    EXPECT_TRUE(options.dialog->clickedName.equals("bOptionsClose"));
    EXPECT_EQ(options.user->getInt("VOLUMEFX", -1), 77);
    EXPECT_EQ(options.user->getInt("VOLUMEMUSIC", -1), 5);
    EXPECT_EQ(options.user->getInt("AutoPick", -1), 0);
    // Closing also sets the music clips to the knob's volume, even though no drag has done so.
    EXPECT_EQ(options.music1->getVolume(), 5);
}

TEST(OptionsDialog, TheAutoPickHighlightsAreStoredAtTheClick)
{
    struct Case {
        int x;
        bool on;
    };
    // Refresh starts with auto-pick on, so the off area is clicked first and both clicks change
    // something.
    const Case cases[] = { { 255, false }, { 205, true } };
    Options options;
    options.dialog->refresh();
    for (const Case& c : cases) {
        EXPECT_EQ(options.press(c.x, 155), DialogSprite::kButtonClicked);
        EXPECT_EQ(options.on->isVisible(), c.on);
        EXPECT_EQ(options.off->isVisible(), !c.on);
        // Read back without closing the dialog, so the click itself must have written the value.
        EXPECT_EQ(options.user->getInt("AutoPick", -1), c.on ? 1 : 0);
    }
}

TEST(OptionsDialog, TheFullScreenCheckSwitchesAtOnce)
{
    Options options;
    options.dialog->refresh();
    // The check starts hidden, so the click below shows that its area works while it is not drawn.
    ASSERT_FALSE(options.check->isVisible());
    EXPECT_EQ(options.press(305, 205), DialogSprite::kButtonClicked);
    EXPECT_EQ(options.user->getInt("FULLSCREEN", -1), 1);
    EXPECT_TRUE(options.check->isVisible());
    // One click gives one switch of the frame, along with the stored setting and the visible
    // check.
    EXPECT_EQ(options.frame->switches, (std::vector<bool> { true }));

    // The same spot again turns everything back, so the list holds both switches in order.
    EXPECT_EQ(options.press(305, 205), DialogSprite::kButtonClicked);
    EXPECT_EQ(options.user->getInt("FULLSCREEN", -1), 0);
    EXPECT_FALSE(options.check->isVisible());
    EXPECT_EQ(options.frame->switches, (std::vector<bool> { true, false }));
    EXPECT_FALSE(options.frame->forced);
}

TEST(OptionsDialog, PointerOverTheActivePartsAnswersTrue)
{
    Options options;
    options.dialog->refresh();
    struct Case {
        int x;
        int y;
        bool active;
    };
    const Case cases[] = {
        { 305, 205, true }, // the full-screen check, even while hidden
        { kMusicX0 + 130, kMusicY + 2, true },
        { kEffectsX0 + 256, kEffectsY + 2, true },
        { 310, 310, true }, // the close button
        { 5, 380, false },
    };
    // No button was pressed, so the answers come from what lies under the pointer and not from a
    // drag.
    for (const Case& c : cases)
        EXPECT_EQ(options.move(c.x, c.y), c.active) << c.x << "," << c.y;
    // Unlike the check, a hidden knob no longer answers, though the pointer is at the spot that
    // was active above.
    options.musicKnob->setVisible(false);
    EXPECT_FALSE(options.move(kMusicX0 + 130, kMusicY + 2));
}

TEST(OptionsDialog, WithoutDataNumbersTheKnobsAreInert)
{
    Options options(false);
    // With no track numbers the dialog does not take up the knob, though the sprite is among its
    // children.
    EXPECT_EQ(options.dialog->effectsKnob, nullptr);
    options.dialog->refresh();
    // The press on the knob's place falls through to the dialog, which swallows it. Refresh before
    // and release after must also cope with having no knobs.
    EXPECT_EQ(options.press(kEffectsX0 + 1, kEffectsY + 1), DialogSprite::kSwallowed);
    EXPECT_EQ(options.release(0, 0), 0);
}

// The frame leaves or enters full screen by other roads (Escape, the window
// manager) while the dialog is open: the check follows at the next frame;
// a click's own change is not undone while the frame catches up.
TEST(OptionsDialog, TheFullScreenCheckFollowsTheFramesRealState)
{
    Options options;
    // Assigned directly, so the dialog gets no call about it and can learn of the change only by
    // looking at the frame.
    options.frame->fullScreen = true;
    options.dialog->refresh();
    ASSERT_TRUE(options.check->isVisible());
    lang::Rectangle dirty;
    lang::Region region;
    options.frame->fullScreen = false; // Escape
    // One update is enough for the check to follow, with no second refresh.
    options.dialog->update(1, &dirty, &region);
    EXPECT_FALSE(options.check->isVisible());
    options.frame->fullScreen = true; // the window manager's own switch
    options.dialog->update(2, &dirty, &region);
    EXPECT_TRUE(options.check->isVisible());

    // A click turns full screen off; the frame is switched a little later.
    options.frame->switches.clear();
    ASSERT_EQ(options.press(305, 205), DialogSprite::kButtonClicked);
    EXPECT_FALSE(options.check->isVisible());
    options.dialog->update(3, &dirty, &region);
    // The update after the click must not bring the check back.
    EXPECT_FALSE(options.check->isVisible());
}
