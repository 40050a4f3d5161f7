// The canvas the data script fills and the game drives: the display list
// (back to front; the index is the z order), the sprite name table, named
// command timers counted in frames, and the routing that turns input into
// named commands, all ending in handleCommand(sender, command).
#pragma once

#include "engine/GameCanvas.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Synchronized.h"
#include "lang/Vector.h"
#include "platform/Rectangle.h"
#include "sprite/SpriteOwner.h"

#include <cstdint>
#include <vector>

namespace lang {
class Event;
class Hashtable;
class ImageArray;
class IntArray;
}

class DataLoader;
class Sprite;
class SpriteBase;

// One named timer. It fires its name as a command after `ticks` frames, or
// every `ticks` frames when repeating. Keeps Object's class name.
// Which sprites of the display list are at rest, so that the frame update
// leaves them out (their update would do nothing) until they are changed.
// One entry per index: the sprite last found there (one reference, held
// while the entry lasts) and whether it rests; an entry that no longer
// matches its index (the list was changed) is walked to and judged again.
// Changed only under the canvas monitor, like the sprites themselves.
class RestingSprites final : public SpriteOwner {
public:
    RestingSprites() = default;
    ~RestingSprites();
    RestingSprites(const RestingSprites&) = delete;
    RestingSprites& operator=(const RestingSprites&) = delete;

    // Before a walk and after each update: a picture decoded since the last
    // look has every member judged again (a sprite may rest on its picture
    // having no pixels).
    void noteDecodes();
    // Whether the item at `index` rests and its update can be left out.
    bool resting(int index, SpriteBase* item) const;
    // After the item's update: it rests from now on when it is at rest and
    // still at `index` of `list`.
    void settle(lang::Vector* list, int index, SpriteBase* item);
    // The item leaves the display list: whatever of it is kept goes.
    void forget(SpriteBase* item);

    void wakeMember(Sprite* member) override;
    Sprite* ownerSprite() override { return nullptr; }

private:
    void dropEntry(size_t index);

    std::vector<Sprite*> m_members;
    std::vector<uint8_t> m_rest;
    uint64_t m_decodesSeen { 0 };
};

class ScheduledCommand : public lang::Object {
public:
    ScheduledCommand() = default;
    ~ScheduledCommand() override;

    ScheduledCommand(const ScheduledCommand&) = delete;
    ScheduledCommand& operator=(const ScheduledCommand&) = delete;

    // Counted; null sends the command to the canvas itself.
    lang::Object* target { nullptr };
    int ticks { 0 };
    // Counted; the sender handed to the command handler.
    lang::Object* arg { nullptr };
    lang::String name;
    bool repeating { false };
    // Set when schedule reuses the record, so that the timer pass keeps a
    // one-shot timer its own command has armed again.
    bool rearmed { false };
};

class GameCanvas2 : public GameCanvas {
public:
    // The flags of schedule, combinable.
    static constexpr int kScheduleSeconds = 1;
    static constexpr int kScheduleReplace = 2;
    static constexpr int kScheduleRepeating = 4;
    static constexpr int kScheduleCancel = 8;

    GameCanvas2();
    ~GameCanvas2() override;

    LANG_CLASS(GameCanvas2, GameCanvas)

    bool keyDown(lang::Event* e, int key) override;
    bool keyUp(lang::Event* e, int key) override;
    // An event whose target is a String becomes handleCommand(arg, text) at
    // once; an animation's end notification arrives here on the render thread.
    bool handleEvent(lang::Event* e) override;
    void setAnimationsPaused(bool paused) override;
    void updateFrame() override;
    bool processEvent() override;
    void drawSprites() override;

    virtual void onDataLoaded(DataLoader* loader);
    // After the load: the name of the first item the game needs that did not
    // load (a missing sprite, a picture without pixels), or the empty text.
    virtual lang::String missingData(DataLoader* loader);
    // Loads the data script; false, after one error box naming the item,
    // when the script is not there or missingData names something.
    virtual bool loadData();
    // Null: the data loader makes the sprite itself by class name.
    virtual Sprite* createSprite(const lang::String& className, lang::ImageArray* images, lang::IntArray* params,
        DataLoader* loader);
    virtual void schedule(int delay, const lang::String& name, int flags, lang::Object* arg, lang::Object* target);
    virtual void handleCommand(lang::Object* sender, const lang::String& command);
    // The input handlers: each may store a sender (with a reference the
    // caller releases) in *target and a command, and answers true when a
    // command was produced.
    virtual bool mousePressed(lang::Event* e, lang::Object** target, lang::String& command);
    virtual bool mouseReleased(lang::Event* e, lang::Object** target, lang::String& command);
    virtual bool mouseMoved(lang::Event* e, lang::Object** target, lang::String& command);
    virtual bool keyReleased(lang::Event* e, lang::Object** target, lang::String& command);
    virtual bool keyPressed(lang::Event* e, lang::Object** target, lang::String& command);

    // Puts the sprite at index z of the display list (appends on top when z
    // is negative or beyond the end), moving it when it is there already,
    // and registers it under name, or clears its name when name is null or
    // empty.
    void addSprite(const char* name, Sprite* sprite, int z);
    // Hides the sprite, drops its name from the table and takes it off the
    // display list at the end of the next frame update.
    void removeSprite(Sprite* sprite);
    // Borrowed; null when no sprite has exactly this name.
    Sprite* getSprite(const char* name);
    // With a reference for the caller; null outside the list.
    Sprite* spriteAt(int i);
    int indexOfSprite(lang::Object* sprite);

    // Counted; null until the data is loaded.
    lang::Vector* displayList { nullptr };
    lang::Hashtable* spriteNames { nullptr };
    lang::Rectangle dirtyScratch;
    lang::Vector pendingRemovals { 10 };
    lang::Vector timers { 10 };

private:
    // Takes over the loaded script's strings, numbers, sounds, display list
    // and name table.
    void installTables(DataLoader* loader);
    void runTimers();
    void fire(ScheduledCommand* record);
    void updateSprite(SpriteBase* sprite);
    // Drops the name table's entry under the sprite's name when it finds
    // this sprite.
    void forgetName(Sprite* sprite);
    // The newest timer named `name` without regard to case, or null.
    ScheduledCommand* findNewestTimer(const lang::String& name);

    // The records of the timer pass under way; empty between passes.
    std::vector<lang::ObjectRef<ScheduledCommand>> m_timerPass;
    RestingSprites m_resting;
};
