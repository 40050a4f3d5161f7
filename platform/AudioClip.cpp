// AudioClip over host::SoundKit. Every kit call runs under AudioClip::soundLock
// (re-entrant: load calls stop and unload, loopImpl calls isPlaying), and does
// nothing while the kit is not started.
#include "platform/AudioClip.h"

#include "host/Files.h"
#include "host/SoundKit.h"
#include "lang/ResourceFile.h"
#include "lang/ResourceItem.h"
#include "lang/Synchronized.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace lang {

namespace {

using host::SoundKit;

SoundKit& kit() { return SoundKit::shared(); }

} // namespace

Object* AudioClip::soundLock = new Object();

namespace {

// Releases the sound lock at exit, after every static that was built later.
struct SoundLockRelease {
    ~SoundLockRelease()
    {
        lang::release(AudioClip::soundLock);
        // unload tests for this null, so a clip destroyed after this point makes no kit call.
        AudioClip::soundLock = nullptr;
    }
} soundLockRelease;

} // namespace

std::atomic<bool> AudioClip::soundStarted { false };

AudioClip::~AudioClip() { unload(); }

void AudioClip::pause() { pauseImpl(); }
void AudioClip::play() { playImpl(); }
void AudioClip::loop() { loopImpl(); }
void AudioClip::stop() { stopImpl(); }

// --- start and end of the kit ---

bool AudioClip::initSound(void* window, int mixBuffer, bool useWinMM)
{
    (void)window; // SDL needs no window for sound
    if (soundStarted)
        return true;
    kit().setOutput(useWinMM ? SoundKit::Output::Alternative : SoundKit::Output::Default);
    // A mixBuffer of -1 leaves the kit's own buffer size in place.
    if (mixBuffer != -1)
        kit().setBufferSize(mixBuffer);
    soundStarted = kit().init(kMixRate, kChannels);
    return soundStarted;
}

void AudioClip::closeSound()
{
    Synchronized guard(soundLock);
    if (soundStarted)
        kit().close();
    // Once this is false the playing operations return early, and unload forgets a clip's handle
    // without calling the kit.
    soundStarted = false;
}

void AudioClip::setMasterVolume(int volume)
{
    Synchronized guard(soundLock);
    if (soundStarted)
        kit().setEffectsMasterVolume(volume);
}

// --- loading ---

bool AudioClip::load(const String& name, int kind)
{
    // loadLazily passes m_name itself; the comparison then skips assigning the string to itself.
    // The name is stored before the kit is checked, so it is kept even when this call returns
    // false.
    if (!m_name.equals(name))
        m_name = name;
    Synchronized guard(soundLock);
    if (!soundStarted)
        return false;
    // Both calls choose their kit function by m_kind, so they must run before the new kind is
    // stored; otherwise a stream replaced by a sample would be freed as a sample.
    stop();
    unload();
    m_kind = kind;
    if (m_name.startsWith("+")) {
        // For "+door" the item looked up is "door". The reference is held until the load returns,
        // so the item's bytes stay valid while the kit or the stream copy reads them. A missing
        // item leaves the handle at 0, which counts as a failed load below.
        ObjectRef<ResourceItem> item(ResourceFile::getItem(ResourceFile::first, m_name.substring(1)));
        if (item)
            loadFromMemory(kind, item->getSize(), item->getData());
    } else {
        loadFile(m_name);
    }
    // Stops loadLazily from trying a broken name again at every play. A direct call to load still
    // tries again and sets the flag anew.
    m_loadFailed = m_handle == 0;
    return m_handle != 0;
}

void AudioClip::loadFile(const String& name)
{
    std::string path = host::Files::normalizePath(name.c_str());
    switch (m_kind) {
    case kSample:
        m_handle = kit().loadSample(path.c_str());
        m_defaultFrequency = kit().sampleDefaultFrequency(m_handle);
        break;
    case kStream:
        m_handle = kit().openStream(path.c_str(), SoundKit::LoopMode::Normal);
        m_defaultFrequency = kit().streamDefaultFrequency(m_handle);
        break;
    case kSong:
        m_handle = kit().loadSong(path.c_str());
        m_defaultFrequency = 0;
        break;
    // An unknown kind leaves the handle at 0, so load reports failure.
    default:
        break;
    }
}

// Leaves m_name and m_loadFailed alone; load sets the flag from the handle after this returns.
bool AudioClip::loadFromMemory(int kind, int size, const void* data)
{
    m_kind = kind;
    Synchronized guard(soundLock);
    if (!soundStarted)
        return false;
    // A clip loaded before would otherwise lose its sound and stream copy.
    if (m_handle) {
        stop();
        unload();
    }
    // Checked after the old sound has been dropped, so null or empty data leaves the clip unloaded
    // rather than still holding its previous sound.
    if (!data || size <= 0)
        return false;
    auto length = static_cast<size_t>(size);
    switch (kind) {
    case kSample:
        m_handle = kit().loadSample(data, length);
        m_defaultFrequency = kit().sampleDefaultFrequency(m_handle);
        break;
    case kSong:
        m_handle = kit().loadSong(data, length);
        m_defaultFrequency = 0;
        break;
    case kStream:
        // The kit reads a stream's bytes while it plays: the clip owns them.
        m_memoryCopy.reset(new unsigned char[length]);
        std::memcpy(m_memoryCopy.get(), data, length);
        m_handle = kit().openStream(m_memoryCopy.get(), length, SoundKit::LoopMode::Normal);
        // A failed open frees the copy at once, so the clip holds one only while it has an open
        // stream.
        if (!m_handle)
            m_memoryCopy.reset();
        else
            m_defaultFrequency = kit().streamDefaultFrequency(m_handle);
        break;
    default:
        break;
    }
    return m_handle != 0;
}

void AudioClip::unload()
{
    if (!soundLock) { // a clip outliving the statics: the kit is gone too
        m_memoryCopy.reset();
        m_handle = 0;
        return;
    }
    Synchronized guard(soundLock);
    if (m_handle && soundStarted) {
        switch (m_kind) {
        case kSample:
            kit().freeSample(m_handle);
            break;
        case kStream:
            kit().closeStream(m_handle);
            break;
        case kSong:
            kit().freeSong(m_handle);
            break;
        default:
            break;
        }
    }
    // After the stream is closed: the kit no longer reads the copy.
    m_memoryCopy.reset();
    m_handle = 0;
}

// Called before the lock is taken, as load takes it itself. A clip filled only by loadFromMemory
// has no name and cannot be reloaded here.
void AudioClip::loadLazily()
{
    if (!m_handle && !m_name.isEmpty() && !m_loadFailed)
        load(m_name, m_kind);
}

// --- playing ---

void AudioClip::applyVolumeAndPitch()
{
    // -1 means no volume was set, so the channel keeps the one the kit gave it. A pitch of exactly
    // 1 is skipped for a similar reason; setPitch calls applyPitch directly, so a sounding clip
    // can still be put back to 1.
    if (m_volume != -1)
        kit().setVolumeAbsolute(m_channel, m_volume);
    if (m_pitch != 1.0f)
        applyPitch();
}

void AudioClip::applyPitch()
{
    // Truncated to whole hertz; a factor that is not a finite number, or a
    // rate beyond an int, is clamped rather than converted blindly.
    double hertz = static_cast<double>(m_defaultFrequency) * m_pitch;
    // A default of 11025 with pitch 1.5 gives 16537.5 and is set as 16537. Infinity, NaN and
    // negative results all become 0; only a finite rate that is too large becomes the int maximum.
    if (!std::isfinite(hertz) || hertz < 0)
        hertz = 0;
    hertz = std::min(hertz, static_cast<double>(std::numeric_limits<int>::max()));
    kit().setFrequency(m_channel, static_cast<int>(hertz));
}

void AudioClip::playImpl()
{
    loadLazily();
    Synchronized guard(soundLock);
    if (!soundStarted || !m_handle)
        return;
    // For samples and streams this leaves m_channel at kFreeChannel, so the play calls below do
    // not ask for the old channel again.
    stopImpl();
    switch (m_kind) {
    case kSample:
        kit().setSampleLoopMode(m_handle, SoundKit::LoopMode::Off);
        m_channel = kit().playSample(m_channel, m_handle);
        applyVolumeAndPitch();
        break;
    case kStream:
        kit().setStreamLoopMode(m_handle, SoundKit::LoopMode::Off);
        m_channel = kit().playStream(m_channel, m_handle);
        // playStream can come back without a channel; the settings that follow belong to a channel
        // and are made again at each start.
        if (m_channel != SoundKit::kFreeChannel) {
            kit().setPriority(m_channel, SoundKit::kMaxPriority);
            kit().setPan(m_channel, SoundKit::kStereoPan);
            applyVolumeAndPitch();
        }
        break;
    case kSong:
        kit().playSong(m_handle);
        if (m_volume != -1)
            kit().setSongVolume(m_handle, m_volume);
        break;
    default:
        break;
    }
}

void AudioClip::loopImpl()
{
    loadLazily();
    Synchronized guard(soundLock);
    if (!soundStarted || !m_handle)
        return;
    switch (m_kind) {
    case kSample:
        // Set on every call, because playImpl switches looping off on the same handle.
        kit().setSampleLoopMode(m_handle, SoundKit::LoopMode::Normal);
        if (m_channel != SoundKit::kFreeChannel && kit().isPaused(m_channel)) {
            kit().setPaused(m_channel, false);
        } else if (!isPlaying()) {
            // m_channel keeps its number when a sample ends by itself. That old channel is stopped
            // and given up before a free one is requested.
            if (m_channel != SoundKit::kFreeChannel)
                kit().stopSound(m_channel);
            m_channel = kit().playSample(SoundKit::kFreeChannel, m_handle);
        }
        applyVolumeAndPitch();
        break;
    case kStream:
        kit().setStreamLoopMode(m_handle, SoundKit::LoopMode::Normal);
        if (m_channel != SoundKit::kFreeChannel && kit().isPaused(m_channel))
            kit().setPaused(m_channel, false);
        else if (!isPlaying())
            m_channel = kit().playStream(m_channel, m_handle);
        if (m_channel != SoundKit::kFreeChannel) {
            kit().setPriority(m_channel, SoundKit::kMaxPriority);
            kit().setPan(m_channel, SoundKit::kStereoPan);
        }
        applyVolumeAndPitch();
        break;
    case kSong:
        // A song that plays goes on: loop never restarts a sounding clip.
        if (kit().isSongPaused(m_handle))
            kit().setSongPaused(m_handle, false);
        else if (!kit().isSongPlaying(m_handle))
            kit().playSong(m_handle);
        if (m_volume != -1)
            kit().setSongVolume(m_handle, m_volume);
        break;
    default:
        break;
    }
}

void AudioClip::stopImpl()
{
    Synchronized guard(soundLock);
    if (!soundStarted)
        return;
    // Songs are driven by their handle and leave m_channel unused, which is why they are handled
    // before the channel test.
    if (m_kind == kSong) {
        if (m_handle && kit().isSongPlaying(m_handle))
            kit().stopSong(m_handle);
        return;
    }
    if (m_channel == SoundKit::kFreeChannel)
        return;
    if (m_kind == kStream)
        kit().stopStream(m_handle);
    kit().stopSound(m_channel);
    // Until the next start, pause, volume and pitch calls now find no channel and leave the kit
    // alone.
    m_channel = SoundKit::kFreeChannel;
}

void AudioClip::pauseImpl()
{
    Synchronized guard(soundLock);
    if (!soundStarted)
        return;
    if (m_kind == kSong) {
        if (m_handle && kit().isSongPlaying(m_handle))
            kit().setSongPaused(m_handle, true);
        return;
    }
    // The channel is kept, so loopImpl can find the paused sound and resume it. playImpl stops it
    // and starts from the beginning instead.
    if (m_channel != SoundKit::kFreeChannel)
        kit().setPaused(m_channel, true);
}

bool AudioClip::isPlaying()
{
    Synchronized guard(soundLock);
    if (!soundStarted)
        return false;
    if (m_kind == kSong)
        return m_handle && kit().isSongPlaying(m_handle);
    return m_channel != SoundKit::kFreeChannel && kit().isPlaying(m_channel);
}

void AudioClip::setVolume(int volume)
{
    // Stored before the kit is checked, so a volume set while the kit is off, or while nothing
    // sounds, takes effect at the next play or loop.
    m_volume = volume;
    Synchronized guard(soundLock);
    if (!soundStarted)
        return;
    if (m_kind == kSong) {
        if (m_handle && kit().isSongPlaying(m_handle))
            kit().setSongVolume(m_handle, volume);
    } else if (m_channel != SoundKit::kFreeChannel) {
        kit().setVolumeAbsolute(m_channel, volume);
    }
}

void AudioClip::setPitch(float pitch)
{
    m_pitch = pitch;
    Synchronized guard(soundLock);
    // A song has no channel here, and the song branches of play and loop do not apply pitch, so
    // for songs the factor is merely stored.
    if (!soundStarted || m_channel == SoundKit::kFreeChannel)
        return;
    applyPitch();
}

} // namespace lang
