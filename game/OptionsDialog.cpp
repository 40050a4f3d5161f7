// OptionsDialog: the knob drags with their live volumes, the auto-pick
// highlights, the full-screen switch, and storing the choices on close.
#include "game/OptionsDialog.h"

#include "engine/DataLoader.h"
#include "engine/User.h"
#include "lang/Hashtable.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "platform/Event.h"
#include "platform/Font.h"
#include "platform/Frame.h"
#include "sprite/TextSprite.h"

#include <algorithm>

namespace {

// Treats each knob's distance from the left end of its track as the volume itself, so no separate
// volume is kept. onChildrenLoaded() reads the track positions and finds the sprites, and
// refresh() then places them from the settings. Pressing a knob starts a drag, moving changes the
// sound live, and releasing ends it. Volumes reach the settings only when the close button is
// clicked, while the full-screen and auto-pick choices are written at each click.
constexpr const char* kEffectsVolumeValue = "VOLUMEFX";
constexpr const char* kMusicVolumeValue = "VOLUMEMUSIC";
constexpr const char* kAutoPickValue = "AutoPick";

// The type test guards the cast, so a missing name or an object of another type both come back as
// null, which the callers check for.
Sprite* lookUp(lang::Hashtable* names, const char* name)
{
    if (!names)
        return nullptr;
    lang::String key(name);
    lang::Object* found = names->get(&key);
    return found && found->instanceOf("Sprite") ? static_cast<Sprite*>(found) : nullptr;
}

} // namespace

OptionsDialog::OptionsDialog() = default;

OptionsDialog::~OptionsDialog()
{
    lang::release(settings);
}

void OptionsDialog::setUser(User* user)
{
    // The new reference is taken before the old one is dropped, so passing the store already held
    // cannot destroy it in between.
    if (user)
        user->addRef();
    lang::release(settings);
    settings = user;
}

void OptionsDialog::addMusicClip(lang::AudioClip* clip)
{
    if (!clip)
        return;
    musicClips.addElement(clip);
    // The clip added last is the one heard while the music knob is dragged, though volume changes
    // go to all the clips.
    musicPreview = clip;
}

void OptionsDialog::setEffectsPreview(lang::AudioClip* clip)
{
    effectsPreview = clip;
}

void OptionsDialog::setFrame(lang::Frame* mainFrame)
{
    frame = mainFrame;
}

void OptionsDialog::onChildrenLoaded(DataLoader* loader)
{
    DialogSprite::onChildrenLoaded(loader);
    // With no data the sprite pointers stay as they were, null on a first load, and the null
    // checks elsewhere turn the controls off.
    if (!loader || loader->data.length == 0)
        return;
    // The order of the numbers is fixed: effects x and y, then music x and y. These must be set
    // before refresh() or a drag uses them.
    effectsX0 = numberAt(&loader->data, 0);
    effectsY = numberAt(&loader->data, 1);
    musicX0 = numberAt(&loader->data, 2);
    musicY = numberAt(&loader->data, 3);

    lang::Hashtable* names = loader->names;
    effectsKnob = lookUp(names, "butfxknob");
    musicKnob = lookUp(names, "butmuknob");
    closeButton = lookUp(names, "bOptionsClose");
    fullScreenCheck = lookUp(names, "bFullScreen");
    autoPickOn = lookUp(names, "ionhilite");
    autoPickOff = lookUp(names, "ioffhilite");

    Sprite* version = lookUp(names, "version");
    if (version && version->instanceOf("TextSprite")) {
        auto* text = static_cast<TextSprite*>(version);
        lang::ObjectRef<lang::Font> font(
            new lang::Font(lang::getDefaultFontFace(), lang::Font::kBold, kVersionFontSize, 0));
        text->setFont(font.get());
        lang::Color white(255, 255, 255);
        text->setColors(white, white);
        text->setText((lang::String("v") + kVersion).c_str());
        text->setVisible(true);
    }
}

void OptionsDialog::refresh()
{
    if (settings) {
        // Inverse of the reading in applySettings(): with musicX0 at 200 and a stored 128 the knob
        // goes to 328, and 328 - 200 gives 128 again.
        if (musicKnob)
            musicKnob->setLocation(musicX0 + settings->getInt(kMusicVolumeValue, kMusicVolumeDefault), musicY);
        if (effectsKnob)
            effectsKnob->setLocation(effectsX0 + settings->getInt(kEffectsVolumeValue, kEffectsVolumeDefault), effectsY);
    }
    // Without a settings store the knobs stay put, but the pick still shows its default. A value
    // other than 1 counts as off.
    const int autoPick = settings ? settings->getInt(kAutoPickValue, kAutoPickDefault) : kAutoPickDefault;
    if (autoPickOn)
        autoPickOn->setVisible(autoPick == 1);
    if (autoPickOff)
        autoPickOff->setVisible(autoPick != 1);
    if (frame && fullScreenCheck) {
        frameFullScreenSeen = frame->fullScreen.load();
        fullScreenCheck->setVisible(frameFullScreenSeen);
    }
}

bool OptionsDialog::isAtRest()
{
    return false;
}

bool OptionsDialog::update(int frameNumber, lang::Rectangle* dirtyOut, lang::Region* dirtyRegion)
{
    // A click on the check changes it at once and the frame a little later;
    // only a change of the frame's own state moves the check.
    if (frame && fullScreenCheck && frame->fullScreen.load() != frameFullScreenSeen) {
        frameFullScreenSeen = frame->fullScreen.load();
        fullScreenCheck->setVisible(frameFullScreenSeen);
    }
    return DialogSprite::update(frameNumber, dirtyOut, dirtyRegion);
}

// Takes coordinates relative to the dialog and ignores visibility. The hidden full-screen check
// must still be hit, since clicking it is how it gets turned on.
bool OptionsDialog::isOn(Sprite* sprite, int localX, int localY)
{
    return sprite && sprite->getBounds()->contains(localX, localY);
}

void OptionsDialog::setMusicVolume(int volume)
{
    for (int i = 0; i < musicClips.count; ++i) {
        lang::Object* clip = musicClips.elementAt(i);
        if (clip)
            static_cast<lang::AudioClip*>(clip)->setVolume(volume);
    }
}

// Reads the state back from the sprites: volumes from knob positions, the pick from its highlight.
// A missing knob leaves its stored volume untouched, whereas a missing "on" highlight stores 0.
void OptionsDialog::applySettings()
{
    if (effectsKnob) {
        const int effects = effectsKnob->getX() - effectsX0;
        if (settings)
            settings->setInt(kEffectsVolumeValue, effects);
        lang::AudioClip::setMasterVolume(effects);
    }
    if (musicKnob) {
        const int music = musicKnob->getX() - musicX0;
        if (settings)
            settings->setInt(kMusicVolumeValue, music);
        setMusicVolume(music);
    }
    if (settings)
        settings->setInt(kAutoPickValue, autoPickOn && autoPickOn->isVisible() ? 1 : 0);
}

void OptionsDialog::toggleFullScreen()
{
    if (!fullScreenCheck)
        return;
    // The check's own visibility is the state being toggled. frameFullScreenSeen is left alone on
    // purpose: set here, it would differ from a frame that has not switched yet, and update()
    // would flip the check back.
    const bool turnOn = !fullScreenCheck->isVisible();
    if (settings)
        settings->setInt(UserValues::kFullScreen, turnOn ? 1 : 0);
    fullScreenCheck->setVisible(turnOn);
    if (frame && frame->fullScreen != turnOn)
        frame->setFullScreen(turnOn, false);
}

void OptionsDialog::setAutoPick(bool on)
{
    if (autoPickOn)
        autoPickOn->setVisible(on);
    if (autoPickOff)
        autoPickOff->setVisible(!on);
    if (settings)
        settings->setInt(kAutoPickValue, on ? 1 : 0);
}

bool OptionsDialog::grab(Sprite* knob, int localX, int localY, int x0, lang::AudioClip* preview)
{
    if (!knob || !knob->isVisible() || !isOn(knob, localX, localY))
        return false;
    grabbedKnob = knob;
    // Remembers where on the knob it was pressed, so that it does not jump to the pointer. With
    // the knob at 328 and a press at local 333 the offset is 5.
    grabOffset = localX - knob->getX();
    grabMin = x0;
    grabMax = x0 + kVolumeRange;
    if (preview)
        preview->loop();
    return true;
}

int OptionsDialog::mouseDown(lang::Event* e)
{
    const int result = DialogSprite::mouseDown(e);
    if (!e)
        return result;
    // Events arrive in canvas coordinates, while the children's bounds are relative to the dialog.
    const int localX = e->x - x;
    const int localY = e->y - y;

    if (clickedName.equalsIgnoreCase("bOptionsClose")) {
        applySettings();
    } else if (isOn(fullScreenCheck, localX, localY) || clickedName.equals("fullscreenhotspot")) {
        // Returns before the knob tests, so a click that switches full screen cannot also start a
        // drag.
        toggleFullScreen();
        return kButtonClicked;
    }

    if (clickedName.equals("autopickonrect"))
        setAutoPick(true);
    else if (clickedName.equals("autopickoffrect"))
        setAutoPick(false);

    if (grab(effectsKnob, localX, localY, effectsX0, effectsPreview))
        return kButtonClicked;
    if (grab(musicKnob, localX, localY, musicX0, musicPreview))
        return kButtonClicked;
    return result;
}

int OptionsDialog::dragX(int eventX) const
{
    // Valid only during a drag, as grab() sets the offset and limits. With the dialog at x 100,
    // offset 5 and a track from 200 to 455, an event at 433 gives 328, or volume 128; one at 700
    // gives 595, held to 455, or volume 255.
    return std::clamp(eventX - grabOffset - x, grabMin, grabMax);
}

bool OptionsDialog::mouseMove(lang::Event* e)
{
    if (!e)
        return false;
    bool active = DialogSprite::mouseMove(e);
    if (grabbedKnob) {
        const int knobX = dragX(e->x);
        grabbedKnob->setLocation(knobX, grabbedKnob->getY());
        if (grabbedKnob == effectsKnob) {
            lang::AudioClip::setMasterVolume(knobX - grabMin);
            // Restarts a preview that has stopped, so there is sound for as long as the knob
            // moves.
            if (effectsPreview && !effectsPreview->isPlaying())
                effectsPreview->loop();
        } else {
            setMusicVolume(knobX - grabMin);
            if (musicPreview && !musicPreview->isPlaying())
                musicPreview->loop();
        }
        // A drag counts as active even when the pointer has slipped off the knob.
        active = true;
    }
    const int localX = e->x - x;
    const int localY = e->y - y;
    if (isOn(fullScreenCheck, localX, localY) || isOn(effectsKnob, localX, localY)
        || isOn(closeButton, localX, localY)
        || (musicKnob && musicKnob->isVisible() && isOn(musicKnob, localX, localY)))
        active = true;
    return active;
}

int OptionsDialog::mouseUp(lang::Event* e)
{
    if (!grabbedKnob || !e)
        return 0;
    // The release point is applied as a last move, since it may differ from that of the last
    // mouseMove().
    const int knobX = dragX(e->x);
    if (grabbedKnob == effectsKnob) {
        grabbedKnob->setLocation(knobX, effectsY);
        lang::AudioClip::setMasterVolume(knobX - grabMin);
        if (effectsPreview)
            effectsPreview->stop();
    } else {
        grabbedKnob->setLocation(knobX, musicY);
        if (musicPreview)
            musicPreview->stop();
        setMusicVolume(knobX - grabMin);
    }
    // Ends the drag; without this, later moves would keep pulling the knob.
    grabbedKnob = nullptr;
    return 0;
}
