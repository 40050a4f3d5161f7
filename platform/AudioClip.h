// One sound of the program: a sample (a short effect held in memory), a stream
// (a longer sound decoded while it plays) or a song (a music module), loaded
// from a file or an archive item ("+name"), played once or looped, paused,
// stopped, with an absolute volume and a pitch factor. Every call into the
// sound kit is made under the one global sound lock.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace lang {

class AudioClip : public Object {
public:
    enum Kind { kSample = 0, kStream = 1, kSong = 2 };

    AudioClip() = default;
    ~AudioClip() override;

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // pause, play, loop and stop only call their Impl operations.
    virtual void pause();
    virtual void play();
    virtual void loop();
    virtual void stop();
    // Loop: resume when paused, leave alone when playing, start otherwise.
    virtual void loopImpl();
    virtual void pauseImpl();
    // Play once from the start, stopping the clip first.
    virtual void playImpl();
    virtual void stopImpl();
    // 0 to 255; kept when the kit is not started and applied at the next start.
    virtual void setVolume(int volume);
    virtual void setPitch(float pitch);

    // Keeps the name (so the clip can load itself again) and loads it: "+"
    // and an archive item's name, or a file path. False when the kit is not
    // started or nothing loaded.
    bool load(const String& name, int kind);
    // Loads bytes the caller may free afterwards (a stream keeps its own copy).
    bool loadFromMemory(int kind, int size, const void* data);
    // Frees the kit's sound and the stream's copy; the name is kept.
    void unload();
    bool isPlaying();

    // Starts the kit (22050 Hz, 32 channels); true at once when started.
    // useWinMM asks for the alternative output; window is not needed here.
    static bool initSound(void* window, int mixBuffer, bool useWinMM);
    static void closeSound();
    // The effects master volume, 0 to 255: it scales clips whose volume is unset.
    static void setMasterVolume(int volume);

    static Object* soundLock;
    static std::atomic<bool> soundStarted;

    static constexpr int kMixRate = 22050;
    static constexpr int kChannels = 32;

    // For tests and callers that look: the state the operations above keep.
    bool isLoaded() const { return m_handle != 0; }
    bool hasMemoryCopy() const { return m_memoryCopy != nullptr; }
    int getChannel() const { return m_channel; }
    int getVolume() const { return m_volume; }
    int getKind() const { return m_kind; }
    int getDefaultFrequency() const { return m_defaultFrequency; }
    bool hasLoadFailed() const { return m_loadFailed; }
    const String& getName() const { return m_name; }

    LANG_CLASS(AudioClip, Object)

private:
    // Loads the kept name when not loaded, unless the last load failed.
    void loadLazily();
    void applyVolumeAndPitch();
    void applyPitch();
    void loadFile(const String& name);

    uint64_t m_handle { 0 };
    std::unique_ptr<unsigned char[]> m_memoryCopy;
    int m_channel { -1 };
    int m_volume { -1 };
    int m_kind { kSample };
    int m_defaultFrequency { 0 };
    float m_pitch { 1.0f };
    String m_name;
    bool m_loadFailed { false };
};

} // namespace lang
