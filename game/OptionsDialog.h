// The settings screen: two slider knobs for the effects and music volumes
// (0 to 255) with a live preview sound while one is dragged, two highlights
// for the automatic pick, a check that switches full screen at once, the
// version text, and a close button that stores the volumes and the pick.
#pragma once

#include "lang/Vector.h"
#include "sprite/DialogSprite.h"

class User;

namespace lang {
class AudioClip;
class Frame;
}

class OptionsDialog : public DialogSprite {
public:
    // A knob's x runs from its track's x0 to x0 + this.
    static constexpr int kVolumeRange = 255;
    static constexpr int kMusicVolumeDefault = 128;
    static constexpr int kEffectsVolumeDefault = 255;
    static constexpr int kAutoPickDefault = 1;
    static constexpr int kVersionFontSize = 14;
    static constexpr const char* kVersion = "1.01";

    OptionsDialog();
    ~OptionsDialog() override;

    void onChildrenLoaded(DataLoader* loader) override;
    int mouseDown(lang::Event* e) override;
    // Ends a knob drag; always 0.
    int mouseUp(lang::Event* e) override;
    bool mouseMove(lang::Event* e) override;
    // The full-screen check follows the frame when its state changes by
    // other roads (Escape, the window manager).
    bool update(int frame, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion) override;
    // Never: it follows the frame's full-screen state every frame.
    bool isAtRest() override;

    // One reference; the previous store released.
    void setUser(User* user);
    // A non-null clip joins the music clips and becomes the music preview.
    void addMusicClip(lang::AudioClip* clip);
    void setEffectsPreview(lang::AudioClip* clip);
    void setFrame(lang::Frame* frame);
    // Knobs, highlights and the full-screen check from the settings.
    void refresh();

    LANG_CLASS(OptionsDialog, DialogSprite)

    User* settings { nullptr };
    // Borrowed children; null when the script has none of that name.
    Sprite* effectsKnob { nullptr };
    Sprite* musicKnob { nullptr };
    Sprite* closeButton { nullptr };
    Sprite* fullScreenCheck { nullptr };
    Sprite* autoPickOn { nullptr };
    Sprite* autoPickOff { nullptr };
    int musicX0 { 0 };
    int musicY { 0 };
    int effectsX0 { 0 };
    int effectsY { 0 };
    // Not counted.
    lang::AudioClip* musicPreview { nullptr };
    lang::AudioClip* effectsPreview { nullptr };
    Sprite* grabbedKnob { nullptr };
    int grabOffset { 0 };
    int grabMin { 0 };
    int grabMax { 0 };
    // The main window; not counted.
    lang::Frame* frame { nullptr };
    // The frame's full-screen state as the check last followed it.
    bool frameFullScreenSeen { false };
    lang::Vector musicClips { 10 };

private:
    void applySettings();
    void toggleFullScreen();
    void setAutoPick(bool on);
    // Starts a drag of `knob` when it is visible and under the local point.
    bool grab(Sprite* knob, int localX, int localY, int x0, lang::AudioClip* preview);
    // The grabbed knob's x for an event at canvas x, held to its track.
    int dragX(int eventX) const;
    void setMusicVolume(int volume);
    bool isOn(Sprite* sprite, int localX, int localY);
};
