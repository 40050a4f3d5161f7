// GameCanvas2: the display list and its name table, the named timers, the
// frame update (timers, then sprites, then pending removals), the painter,
// and the input routing that turns clicks, hovers, keys and animation ends
// into commands.
//
// Lock order: the canvas monitor, then `timers` (only during the timer
// pass), then the dirty region, then the display list, then the monitors of
// single sprites and dialogs. All are re-entrant, so a command fired inside
// the timer pass may schedule and cancel timers on the same thread.
#include "engine/GameCanvas2.h"

#include "engine/DataLoader.h"
#include "host/Display.h"
#include "lang/ResourceFile.h"
#include "lang/ResourceItem.h"
#include "lang/Hashtable.h"
#include "lang/Synchronized.h"
#include "platform/Cursor.h"
#include "platform/Event.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "sprite/AnimateSprite.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/Sprite.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using lang::Event;
using lang::Graphics;
using lang::Object;
using lang::ObjectRef;
using lang::Rectangle;
using lang::String;
using lang::Synchronized;

namespace {

constexpr const char* kHandCursorCommand = "handCursor";
constexpr const char* kNormalCursorCommand = "normalCursor";
constexpr const char* kClosedCommand = "CLOSED";
constexpr int kMillisecondsPerSecond = 1000;

SpriteBase* spriteBaseOf(Object* item)
{
    return dynamic_cast<SpriteBase*>(item);
}

// A visible dialog, or null.
DialogSprite* visibleDialogOf(Sprite* sprite)
{
    if (!sprite || !sprite->instanceOf("DialogSprite") || !sprite->isVisible())
        return nullptr;
    return dynamic_cast<DialogSprite*>(sprite);
}

ButtonSprite* buttonOf(Sprite* sprite)
{
    if (!sprite || !sprite->instanceOf("ButtonSprite"))
        return nullptr;
    return dynamic_cast<ButtonSprite*>(sprite);
}

// Stores a sender with a reference of its own for the caller.
void storeSender(Object** target, Object* sender)
{
    if (!target)
        return;
    if (sender)
        sender->addRef();
    lang::release(*target);
    *target = sender;
}

} // namespace

ScheduledCommand::~ScheduledCommand()
{
    lang::release(target);
    lang::release(arg);
}

GameCanvas2::GameCanvas2() = default;

GameCanvas2::~GameCanvas2()
{
    // The render and input threads walk the display list and call this
    // class's operations: they end before anything of it goes.
    stopThreads();
    lang::release(displayList);
    displayList = nullptr;
    lang::release(spriteNames);
    spriteNames = nullptr;
}

// --- display list and names ---

void GameCanvas2::addSprite(const char* name, Sprite* sprite, int z)
{
    if (!sprite)
        return;
    Synchronized canvasGuard(this, true);
    ObjectRef<Sprite> held = ObjectRef<Sprite>::retain(sprite);
    forgetName(sprite);
    if (displayList)
        displayList->removeElement(sprite);
    pendingRemovals.removeElement(sprite);
    if (displayList) {
        if (z >= 0 && z <= displayList->count)
            displayList->insertElementAt(sprite, z);
        else
            displayList->addElement(sprite);
    }
    if (name && *name) {
        sprite->name = name;
        if (spriteNames) {
            // The new entry replaces any other sprite's entry of that name.
            spriteNames->remove(&sprite->name);
            spriteNames->put(sprite->name, sprite);
        }
    } else {
        sprite->name = "";
    }
}

void GameCanvas2::removeSprite(Sprite* sprite)
{
    if (!sprite)
        return;
    Synchronized canvasGuard(this, true);
    sprite->setVisible(false);
    forgetName(sprite);
    // Queued once: an addSprite before the frame takes it off the queue, and
    // a second entry would drop it all the same.
    if (pendingRemovals.indexOf(sprite) < 0)
        pendingRemovals.addElement(sprite);
}

void GameCanvas2::forgetName(Sprite* sprite)
{
    // Another sprite may have taken the name since: its entry stays.
    if (spriteNames && spriteNames->get(&sprite->name) == sprite)
        spriteNames->remove(&sprite->name);
}

Sprite* GameCanvas2::getSprite(const char* name)
{
    if (!spriteNames || !name)
        return nullptr;
    String key(name);
    return dynamic_cast<Sprite*>(spriteNames->get(&key));
}

Sprite* GameCanvas2::spriteAt(int i)
{
    if (!displayList)
        return nullptr;
    Synchronized listGuard(displayList, true);
    if (i < 0 || i >= displayList->count)
        return nullptr;
    auto* sprite = dynamic_cast<Sprite*>(displayList->elementAtUnchecked(i));
    if (sprite)
        sprite->addRef();
    return sprite;
}

int GameCanvas2::indexOfSprite(Object* sprite)
{
    if (!displayList)
        return -1;
    Synchronized listGuard(displayList, true);
    for (int i = 0; i < displayList->count; ++i)
        if (displayList->elementAtUnchecked(i) == sprite)
            return i;
    return -1;
}

// --- named timers ---

ScheduledCommand* GameCanvas2::findNewestTimer(const String& name)
{
    Synchronized timersGuard(&timers, true);
    for (int i = timers.count - 1; i >= 0; --i) {
        auto* record = static_cast<ScheduledCommand*>(timers.elementAtUnchecked(i));
        if (record && record->name.equalsIgnoreCase(name))
            return record;
    }
    return nullptr;
}

void GameCanvas2::schedule(int delay, const String& name, int flags, Object* arg, Object* target)
{
    ScheduledCommand* found = nullptr;
    if (flags & (kScheduleReplace | kScheduleCancel))
        found = findNewestTimer(name);
    if (flags & kScheduleCancel) {
        if (found)
            timers.removeElement(found);
        return;
    }

    ObjectRef<ScheduledCommand> fresh;
    ScheduledCommand* record = found;
    if (record) {
        // Reused in place: it keeps its position and restarts with the new values.
        lang::release(record->target);
        lang::release(record->arg);
        record->target = nullptr;
        record->arg = nullptr;
        record->rearmed = true;
    } else {
        fresh.reset(new ScheduledCommand());
        record = fresh.get();
    }

    int64_t ticks = delay;
    if (flags & kScheduleSeconds)
        ticks = static_cast<int64_t>(delay) * kMillisecondsPerSecond / std::max(1, frameInterval);
    record->ticks = static_cast<int>(ticks);
    if (target)
        target->addRef();
    record->target = target;
    if (arg)
        arg->addRef();
    record->arg = arg;
    // A copy first: name may be the record's own name, handed to the command
    // that re-arms it.
    String newName(name);
    record->name = newName;
    record->repeating = (flags & kScheduleRepeating) != 0;

    if (fresh)
        timers.addElement(record);
}

void GameCanvas2::fire(ScheduledCommand* record)
{
    // The command may re-arm or cancel this very record: what it fires with
    // is held here.
    ObjectRef<Object> arg = ObjectRef<Object>::retain(record->arg);
    ObjectRef<Object> target = ObjectRef<Object>::retain(record->target);
    String command(record->name);
    if (!target) {
        handleCommand(arg.get(), command);
        return;
    }
    if (target->instanceOf("SpriteBase"))
        if (SpriteBase* sprite = spriteBaseOf(target.get()))
            sprite->onTimedEvent(arg.get(), command);
}

void GameCanvas2::runTimers()
{
    Synchronized timersGuard(&timers, true);
    // Most frames fire nothing: then the pass only counts the one-shot
    // records down, which needs neither the held copy nor a look-up each.
    bool anyDue = false;
    for (int i = 0; i < timers.count && !anyDue; ++i) {
        auto* record = static_cast<ScheduledCommand*>(timers.elementAtUnchecked(i));
        if (!record)
            continue;
        anyDue = record->repeating ? frameCounter % std::max(1, record->ticks) == 0 : record->ticks <= 1;
    }
    if (!anyDue) {
        for (int i = 0; i < timers.count; ++i) {
            auto* record = static_cast<ScheduledCommand*>(timers.elementAtUnchecked(i));
            if (record && !record->repeating)
                record->ticks -= 1;
        }
        return;
    }
    // The records present now; records added by a command of this pass wait
    // for the next frame. Each is held so that a cancel cannot free it here.
    // The list is kept from frame to frame, so that a frame allocates nothing
    // for it; a command never runs a frame update, so the pass cannot
    // re-enter itself.
    std::vector<ObjectRef<ScheduledCommand>>& pass = m_timerPass;
    pass.clear();
    for (int i = 0; i < timers.count; ++i)
        pass.push_back(ObjectRef<ScheduledCommand>::retain(static_cast<ScheduledCommand*>(timers.elementAtUnchecked(i))));

    for (auto it = pass.rbegin(); it != pass.rend(); ++it) {
        ScheduledCommand* record = it->get();
        if (!record || timers.indexOf(record) < 0)
            continue;
        if (record->repeating) {
            // A period below one frame fires every frame.
            int period = std::max(1, record->ticks);
            if (frameCounter % period == 0)
                fire(record);
            continue;
        }
        record->ticks -= 1;
        if (record->ticks > 0)
            continue;
        record->rearmed = false;
        fire(record);
        if (!record->rearmed)
            timers.removeElement(record);
    }
    pass.clear();
}

// --- the display list's sprites at rest ---

RestingSprites::~RestingSprites()
{
    for (size_t i = 0; i < m_members.size(); ++i)
        dropEntry(i);
}

void RestingSprites::dropEntry(size_t index)
{
    Sprite* member = m_members[index];
    if (!member)
        return;
    m_members[index] = nullptr;
    m_rest[index] = 0;
    // A sprite still kept at another index (the list was shifted) stays
    // this list's.
    if (member->owner == this && std::find(m_members.begin(), m_members.end(), member) == m_members.end()) {
        member->owner = nullptr;
        member->restingInOwner.store(false, std::memory_order_relaxed);
    }
    member->release();
}

void RestingSprites::noteDecodes()
{
    const uint64_t decodes = lang::Image::decodeCount();
    if (decodes == m_decodesSeen)
        return;
    m_decodesSeen = decodes;
    std::fill(m_rest.begin(), m_rest.end(), uint8_t { 0 });
}

bool RestingSprites::resting(int index, SpriteBase* item) const
{
    const auto i = static_cast<size_t>(index);
    return i < m_rest.size() && m_rest[i] && static_cast<SpriteBase*>(m_members[i]) == item;
}

void RestingSprites::settle(lang::Vector* list, int index, SpriteBase* item)
{
    if (!item || index < 0 || index >= list->count || list->elementAtUnchecked(index) != item)
        return;
    const auto i = static_cast<size_t>(index);
    if (i >= m_members.size()) {
        m_members.resize(i + 1, nullptr);
        m_rest.resize(i + 1, 0);
    }
    if (static_cast<SpriteBase*>(m_members[i]) != item) {
        auto* sprite = dynamic_cast<Sprite*>(item);
        if (!sprite)
            return;
        dropEntry(i);
        sprite->addRef();
        m_members[i] = sprite;
    }
    Sprite* member = m_members[i];
    // One held by a container as well hears from its children through
    // that one, so it is walked to every frame here.
    if ((member->owner && member->owner != this) || !member->isAtRest())
        return;
    member->owner = this;
    member->restingInOwner.store(true, std::memory_order_relaxed);
    m_rest[i] = 1;
}

void RestingSprites::forget(SpriteBase* item)
{
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (static_cast<SpriteBase*>(m_members[i]) == item)
            dropEntry(i);
    }
}

void RestingSprites::wakeMember(Sprite* member)
{
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (m_members[i] == member)
            m_rest[i] = 0;
    }
}

// --- the frame ---

void GameCanvas2::updateSprite(SpriteBase* sprite)
{
    if (!sprite)
        return;
    dirtyScratch = Rectangle(0, 0, 0, 0);
    if (!sprite->update(frameCounter, &dirtyScratch, &dirtyRegion))
        return;
    const Rectangle& r = dirtyScratch;
    // Sizes come from scripts: the far edges are taken in 64 bits.
    bool meetsCanvas = int64_t { r.x } + r.width > 0 && r.x < clientSize.width && int64_t { r.y } + r.height > 0
        && r.y < clientSize.height;
    if (!meetsCanvas)
        return;
    dirty.store(true);
    mergeDirtyRect(r);
}

void GameCanvas2::updateFrame()
{
    Synchronized canvasGuard(this, true);
    if (timers.count > 0)
        runTimers();
    {
        Synchronized regionGuard(&dirtyRegion, true);
        for (int i = 0; i < sprites.length; ++i)
            updateSprite(static_cast<SpriteBase*>(sprites.items[i]));
        if (displayList) {
            Synchronized listGuard(displayList, true);
            // Both lists hold sprites only (addSprite and the data loader put
            // nothing else on them), and the list's own reference keeps each
            // one alive through its update: a command fired inside it moves
            // sprites only through addSprite, which holds the sprite while it
            // moves it, and removals wait for the end of this pass.
            // A sprite at rest is left out: its update would do nothing. One
            // changed during the walk (by a command an update fires) is awake
            // again by the time the walk reaches it, as a full walk finds it.
            m_resting.noteDecodes();
            for (int i = 0; i < displayList->count; ++i) {
                auto* sprite = static_cast<SpriteBase*>(displayList->elementAtUnchecked(i));
                if (m_resting.resting(i, sprite))
                    continue;
                updateSprite(sprite);
                m_resting.noteDecodes();
                m_resting.settle(displayList, i, sprite);
            }
            for (int i = pendingRemovals.count - 1; i >= 0; --i) {
                auto* removed = static_cast<SpriteBase*>(pendingRemovals.elementAtUnchecked(i));
                displayList->removeElement(removed);
                m_resting.forget(removed);
                pendingRemovals.removeElementAt(i);
            }
        } else {
            pendingRemovals.removeAllElements();
        }
    }
    frameCounter += 1;
}

void GameCanvas2::drawSprites()
{
    Synchronized canvasGuard(this, true);
    Synchronized regionGuard(&dirtyRegion, true);
    ObjectRef<Graphics> g(beginDirtyPaint());
    if (!g)
        return;
    auto paintIfDue = [&](Object* item) {
        SpriteBase* sprite = spriteBaseOf(item);
        if (sprite && sprite->isVisible() && dirtyRegion.intersects(*sprite->getBounds()))
            sprite->paint(g.get());
    };
    for (int i = 0; i < sprites.length; ++i)
        paintIfDue(sprites.items[i]);
    if (displayList) {
        Synchronized listGuard(displayList, true);
        for (int i = 0; i < displayList->count; ++i)
            paintIfDue(displayList->elementAtUnchecked(i));
    }
    endDirtyPaint(g.get());
}

void GameCanvas2::setAnimationsPaused(bool paused)
{
    GameCanvas::setAnimationsPaused(paused);
    if (!displayList)
        return;
    Synchronized listGuard(displayList, true);
    for (int i = 0; i < displayList->count; ++i) {
        Object* item = displayList->elementAtUnchecked(i);
        if (item && item->instanceOf("AnimateSprite"))
            if (auto* sprite = dynamic_cast<AnimateSprite*>(item))
                sprite->setPaused(paused);
    }
}

// --- data ---

void GameCanvas2::onDataLoaded(DataLoader*)
{
    invalidate(nullptr);
    dataLoaded.store(true);
}

namespace {

constexpr const char* kDataErrorTitle = "Error";

void reportMissingData(const String& item)
{
    String text = String("The game data could not be loaded: ") + item;
    host::Display::messageBox(kDataErrorTitle, text.c_str());
}

// A missing archive item would read as an empty script and leave a game with
// nothing on the screen.
bool scriptIsThere(const String& script)
{
    if (!script.startsWith("+"))
        return true;
    ObjectRef<lang::ResourceItem> item(lang::ResourceFile::getItem(lang::ResourceFile::first, script.substring(1)));
    return item.get() != nullptr;
}

} // namespace

String GameCanvas2::missingData(DataLoader*)
{
    return String();
}

bool GameCanvas2::loadData()
{
    if (!scriptIsThere(scriptName)) {
        reportMissingData(scriptName.startsWith("+") ? scriptName.substring(1) : scriptName);
        return false;
    }
    ObjectRef<DataLoader> loader(new DataLoader(String(dataDir), this, user));
    loadTotal = loader->countEntries(scriptName);
    if (!loader->load(scriptName))
        return false;

    installTables(loader.get());
    onDataLoaded(loader.get());
    String missing = missingData(loader.get());
    if (!missing.isEmpty()) {
        reportMissingData(missing);
        return false;
    }
    return true;
}

void GameCanvas2::installTables(DataLoader* loader)
{
    // Under the canvas monitor: the window thread's stop walks the sound
    // table under it, and may come while this thread is still loading.
    Synchronized canvasGuard(this, true);
    // The canvas takes a reference to every string and clip; the loader
    // drops its own with its tables.
    auto adopt = [](lang::ObjectArray& mine, lang::ObjectArray& theirs) {
        releaseItems(mine);
        mine.assign(theirs);
        for (int i = 0; i < mine.length; ++i)
            if (mine.items[i])
                mine.items[i]->addRef();
    };
    adopt(strings, loader->strings);
    adopt(sounds, loader->sounds);
    ints.assign(loader->data);

    if (loader->sprites)
        loader->sprites->addRef();
    lang::release(displayList);
    displayList = loader->sprites;
    if (loader->names)
        loader->names->addRef();
    lang::release(spriteNames);
    spriteNames = loader->names;
}

Sprite* GameCanvas2::createSprite(const String&, lang::ImageArray*, lang::IntArray*, DataLoader*)
{
    return nullptr;
}

// --- input ---

bool GameCanvas2::keyDown(Event* e, int key)
{
    // Escape is left to the parent frame.
    if (!started.load() || key == kEscapeKey)
        return false;
    postEvent(e);
    return true;
}

bool GameCanvas2::keyUp(Event* e, int)
{
    if (!started.load())
        return false;
    postEvent(e);
    return true;
}

bool GameCanvas2::handleEvent(Event* e)
{
    if (e && e->target && e->target->instanceOf("String"))
        handleCommand(e->arg, *static_cast<String*>(e->target));
    return true;
}

bool GameCanvas2::processEvent()
{
    Synchronized canvasGuard(this, true);
    Event* e = currentEvent;
    if (!e)
        return true;
    String command;
    Object* sender = nullptr;
    bool produced = false;
    switch (e->id) {
    case Event::MOUSE_DOWN:
        produced = mousePressed(e, &sender, command);
        break;
    case Event::MOUSE_MOVE:
    case Event::MOUSE_DRAG:
        produced = mouseMoved(e, &sender, command);
        break;
    case Event::MOUSE_UP:
        produced = mouseReleased(e, &sender, command);
        break;
    case Event::KEY_PRESS:
        produced = keyPressed(e, &sender, command);
        break;
    case Event::KEY_RELEASE:
        produced = keyReleased(e, &sender, command);
        break;
    case Event::ACTION_EVENT:
        if (e->target && e->target->instanceOf("String")) {
            command = *static_cast<String*>(e->target);
            storeSender(&sender, e->arg);
            produced = true;
        }
        break;
    default:
        break;
    }
    ObjectRef<Object> heldSender(sender);
    if (produced)
        handleCommand(sender, command);
    return true;
}

bool GameCanvas2::mousePressed(Event* e, Object** target, String& command)
{
    if (!displayList)
        return false;
    for (int i = displayList->count - 1; i >= 0; --i) {
        ObjectRef<Sprite> sprite(spriteAt(i));
        if (!sprite)
            continue;
        if (DialogSprite* dialog = visibleDialogOf(sprite.get())) {
            int result = dialog->mouseDown(e);
            if (result == DialogSprite::kButtonClicked)
                command = dialog->clickedName;
            else if (result == DialogSprite::kClosed)
                command = kClosedCommand;
            else if (result == DialogSprite::kSwallowed)
                command = "";
            else
                continue;
            storeSender(target, dialog);
            return true;
        }
        ButtonSprite* button = buttonOf(sprite.get());
        if (button && button->isHit(e->x, e->y)) {
            command = button->name;
            storeSender(target, button);
            return true;
        }
    }
    return false;
}

bool GameCanvas2::mouseReleased(Event* e, Object** target, String&)
{
    if (!displayList)
        return false;
    for (int i = displayList->count - 1; i >= 0; --i) {
        ObjectRef<Sprite> sprite(spriteAt(i));
        DialogSprite* dialog = visibleDialogOf(sprite.get());
        if (!dialog)
            continue;
        dialog->mouseUp(e);
        if (dialog->modal) {
            storeSender(target, dialog);
            break;
        }
    }
    // A release never produces a command.
    return false;
}

bool GameCanvas2::mouseMoved(Event* e, Object** target, String& command)
{
    if (!displayList)
        return false;
    bool hit = false;
    // A dialog under the pointer covers the buttons below it: they keep
    // their hover look current but make no hit.
    bool covered = false;
    for (int i = displayList->count - 1; i >= 0; --i) {
        ObjectRef<Sprite> sprite(spriteAt(i));
        if (!sprite)
            continue;
        if (ButtonSprite* button = buttonOf(sprite.get())) {
            if (button->updateHover(e->x, e->y) && !covered) {
                if (!hit)
                    storeSender(target, button);
                hit = true;
            }
            continue;
        }
        DialogSprite* dialog = visibleDialogOf(sprite.get());
        if (!dialog)
            continue;
        if (dialog->mouseMove(e) && !covered) {
            if (target && !*target)
                storeSender(target, dialog);
            hit = true;
            break;
        }
        if (dialog->modal)
            break;
        if (dialog->contains(e->x, e->y))
            covered = true;
    }
    bool handShown = cursor.load() == lang::Cursor::handCursor;
    if (hit && !handShown) {
        command = kHandCursorCommand;
        return true;
    }
    if (!hit && handShown) {
        command = kNormalCursorCommand;
        return true;
    }
    return false;
}

bool GameCanvas2::keyReleased(Event*, Object**, String&)
{
    return false;
}

bool GameCanvas2::keyPressed(Event* e, Object** target, String& command)
{
    if (!displayList)
        return false;
    for (int i = displayList->count - 1; i >= 0; --i) {
        ObjectRef<Sprite> sprite(spriteAt(i));
        DialogSprite* dialog = visibleDialogOf(sprite.get());
        if (!dialog)
            continue;
        if (dialog->acceptsKeys()) {
            storeSender(target, dialog);
            if (dialog->keyDown(e) == 0)
                return false;
            command = dialog->clickedName;
            return true;
        }
        if (dialog->modal) {
            storeSender(target, dialog);
            return false;
        }
    }
    return false;
}

void GameCanvas2::handleCommand(Object*, const String& command)
{
    if (command.equals(kHandCursorCommand)) {
        setCursor(lang::Cursor::handCursor);
        return;
    }
    if (command.equals(kNormalCursorCommand)) {
        setCursor(lang::Cursor::arrowCursor);
        return;
    }
    if (command.isEmpty() || !displayList)
        return;
    Synchronized listGuard(displayList, true);
    for (int i = displayList->count - 1; i >= 0; --i) {
        if (i >= displayList->count)
            continue;
        ObjectRef<Object> held = ObjectRef<Object>::retain(displayList->elementAtUnchecked(i));
        DialogSprite* dialog = visibleDialogOf(dynamic_cast<Sprite*>(held.get()));
        if (!dialog)
            continue;
        int result = dialog->handleCommand(command);
        if (result == DialogSprite::kButtonClicked || result == DialogSprite::kClosed || result == DialogSprite::kSwallowed)
            return;
    }
}
