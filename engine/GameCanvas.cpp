// GameCanvas: which thread calls what, under which monitor. The window thread
// paints from the back image and queues input; the input thread hands queued
// events to processEvent; the render thread runs the frame update and paints
// the dirty area into the back image, copies it into the window's pixels and
// hands that area over to be presented.
//
// Lock order: the canvas monitor, then dirtyRegion (the drawing lock), then
// whatever the sprites take. The eventQueue monitor is never held together
// with another. No thread waits for the window thread while holding any of
// them: presenting and cursor changes are posted.
#include "engine/GameCanvas.h"

#include "engine/User.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/FileInputStream.h"
#include "lang/StreamTokenizer.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "platform/Event.h"
#include "platform/Frame.h"
#include "platform/Graphics.h"
#include "platform/Image.h"
#include "sprite/AnimateSprite.h"
#include "sprite/SpriteBase.h"

#include <vector>

using lang::Event;
using lang::Graphics;
using lang::ObjectRef;
using lang::Rectangle;
using lang::String;
using lang::Synchronized;

namespace {

constexpr const char* kTablesErrorTitle = "Quillmoor Error";

SpriteBase* spriteOf(lang::Object* item)
{
    return dynamic_cast<SpriteBase*>(item);
}

// One of the table file's counted lists. A count that is not a number reads
// as 0; the list ends early at the end of the input, so a count from the
// file never sizes anything by itself.
int readCount(lang::StreamTokenizer& tokens)
{
    if (tokens.nextToken() != lang::StreamTokenizer::TT_NUMBER)
        return 0;
    return static_cast<int>(tokens.nval);
}

void readStrings(lang::StreamTokenizer& tokens, lang::StringArray& table)
{
    int count = readCount(tokens);
    std::vector<ObjectRef<String>> read;
    for (int i = 0; i < count; ++i) {
        int type = tokens.nextToken();
        if (type == lang::StreamTokenizer::TT_EOF)
            break;
        if (type == lang::StreamTokenizer::TT_NUMBER)
            read.emplace_back(new String(tokens.nval));
        else
            read.emplace_back(new String(tokens.toString()));
    }
    table.setLength(static_cast<int>(read.size()));
    for (size_t i = 0; i < read.size(); ++i)
        table.items[i] = read[i].take();
}

void readNumbers(lang::StreamTokenizer& tokens, lang::IntArray& table)
{
    int count = readCount(tokens);
    std::vector<int> read;
    for (int i = 0; i < count; ++i) {
        int type = tokens.nextToken();
        if (type == lang::StreamTokenizer::TT_EOF)
            break;
        read.push_back(type == lang::StreamTokenizer::TT_NUMBER ? static_cast<int>(tokens.nval) : 0);
    }
    table.setLength(static_cast<int>(read.size()));
    for (size_t i = 0; i < read.size(); ++i)
        table.data[i] = read[i];
}

} // namespace

// --- InputThread ---

InputThread::InputThread(GameCanvas* canvas)
    : canvas(canvas)
{
    start();
}

void InputThread::run()
{
    lang::Vector& queue = canvas->eventQueue;
    while (!stopRequested.load()) {
        try {
            ObjectRef<Event> taken;
            {
                Synchronized guard(&queue, true);
                if (queue.count > 0) {
                    auto* first = static_cast<Event*>(queue.elementAt(0));
                    taken = ObjectRef<Event>::retain(first);
                    canvas->currentEvent = first;
                    queue.removeElementAt(0);
                }
            }
            canvas->processEvent();
            canvas->currentEvent = nullptr;
            taken.reset();

            Synchronized guard(&queue, true);
            while (queue.count == 0 && !stopRequested.load())
                queue.wait(GameCanvas::kInputWaitMs);
        } catch (lang::Exception* e) {
            canvas->currentEvent = nullptr;
            e->release();
        }
    }
    Synchronized guard(&queue, true);
    queue.removeAllElements();
}

// --- FramePacer and RenderThread ---

FramePacer::FramePacer(host::Clock& clock, int frameInterval)
    : clock(&clock)
    , frameInterval(frameInterval)
    , t0(clock.monotonicMs())
{
}

int64_t FramePacer::runTurn(GameCanvas* canvas)
{
    // No reference is taken: the owner's last release must not land on this
    // thread, which cannot join itself, nor find a canvas already on its way
    // out. The canvas's destructor stops this thread first, and stop waits
    // for the monitor, so a turn always runs on a whole canvas.
    Synchronized guard(canvas, true);
    canvas->updateFrame();
    frames += 1;
    int64_t due = t0 + frameInterval * frames - clock->monotonicMs();
    if (due <= -kSkipWhenLateMs && canvas->frameSkip.load() && skipped < kMaxSkippedInARow) {
        skipped += 1;
        if (due < -kRebaseWhenLateMs)
            t0 = clock->monotonicMs() - frameInterval * frames;
    } else {
        canvas->renderFrame();
        skipped = 0;
    }
    return due;
}

RenderThread::RenderThread(GameCanvas* canvas)
    : canvas(canvas)
{
    start();
}

void RenderThread::run()
{
    host::Clock& clock = canvas->getClock();
    FramePacer pacer(clock, canvas->frameInterval);
    while (!stopRequested.load()) {
        try {
            // Sleeping the time left to the frame's end stands for waiting on
            // a periodic 40 ms timer: the turns keep the same schedule.
            int64_t due = pacer.runTurn(canvas);
            if (due > 0)
                clock.sleepMs(due);
        } catch (lang::Exception* e) {
            clock.sleepMs(canvas->frameInterval);
            e->release();
        }
    }
}

// --- GameCanvas ---

GameCanvas::GameCanvas()
    : m_clock(&host::Clock::system())
{
    // The render thread reads the client size under the drawing lock.
    setSizeLock(&dirtyRegion);
}

GameCanvas::~GameCanvas()
{
    lang::release(user);
    user = nullptr;
    GameCanvas::shutdown();
    releaseItems(sprites);
    releaseItems(sounds);
    releaseItems(strings);
    releaseItems(names1);
    releaseItems(names2);
}

void GameCanvas::setClock(host::Clock* clock)
{
    m_clock = clock ? clock : &host::Clock::system();
}

void GameCanvas::releaseItems(lang::ObjectArray& table)
{
    for (int i = 0; i < table.length; ++i)
        lang::release(table.items[i]);
    table.setLength(0);
}

lang::AudioClip* GameCanvas::soundAt(int index)
{
    return static_cast<lang::AudioClip*>(sounds.get(index));
}

void GameCanvas::mergeDirtyRect(const Rectangle& r)
{
    if (dirtyRect.width == 0)
        dirtyRect = r;
    else
        dirtyRect.add(r);
}

// --- window side ---

void GameCanvas::setSize(int width, int height)
{
    Component::setSize(width, height);
    createBackBuffer(width, height);
}

void GameCanvas::update(Graphics* g)
{
    // Unlike a plain component it fills no background first: the back image
    // covers the whole window.
    {
        Synchronized guard(&dirtyRegion, true);
        if (!windowGraphics)
            windowGraphics = getGraphics();
        if (!backBuffer)
            createBackBuffer(clientSize.width, clientSize.height);
    }
    paint(g);
}

void GameCanvas::paint(Graphics* g)
{
    if (!started.load()) {
        g->setColor(getBackground());
        g->fillRect(0, 0, clientSize.width, clientSize.height);
        return;
    }
    Synchronized guard(&dirtyRegion, true);
    if (backBuffer)
        g->drawImage(backBuffer, 0, 0);
    // The exposed area is also redrawn from the sprites on the next frame.
    Rectangle exposed = g->getClipBounds();
    invalidateRect(&exposed);
}

void GameCanvas::endPaint(lang::PaintInfo& paintInfo)
{
    Synchronized guard(&dirtyRegion, true);
    Component::endPaint(paintInfo);
}

bool GameCanvas::mouseDown(Event* e, int, int)
{
    if (!started.load())
        return false;
    postEvent(e);
    return true;
}

bool GameCanvas::mouseUp(Event* e, int, int)
{
    if (!started.load())
        return false;
    postEvent(e);
    return true;
}

bool GameCanvas::mouseMove(Event* e, int, int)
{
    if (!started.load())
        return false;
    postEvent(e);
    return true;
}

bool GameCanvas::mouseDrag(Event* e, int, int)
{
    if (!started.load())
        return false;
    postEvent(e);
    return true;
}

bool GameCanvas::keyDown(Event*, int key)
{
    if (!started.load() || (key != 'S' && key != 's'))
        return false;
    setSoundEnabled(!soundEnabled.load());
    return true;
}

void GameCanvas::postEvent(Event* e)
{
    if (!e || !started.load() || stopped.load())
        return;
    Synchronized guard(&eventQueue, true);
    if (stopped.load())
        return;
    eventQueue.addElement(e);
    eventQueue.notifyAll();
}

// --- life cycle ---

void GameCanvas::onDeactivate()
{
}

void GameCanvas::setAnimationsPaused(bool paused)
{
    for (int i = 0; i < sprites.length; ++i) {
        lang::Object* item = sprites.items[i];
        if (item && item->instanceOf("AnimateSprite"))
            static_cast<AnimateSprite*>(item)->setPaused(paused);
    }
}

void GameCanvas::setup(const String& dir, User* settings, const String& script, int option)
{
    dataDir = dir;
    scriptName = script;
    setupOption = option;
    if (settings)
        settings->addRef();
    lang::release(user);
    user = settings;
}

void GameCanvas::renderFrame()
{
    render();
}

bool GameCanvas::init()
{
    return true;
}

void GameCanvas::start()
{
    Synchronized guard(this, true);
    started.store(true);
    if (!inputThread)
        inputThread = new InputThread(this);
    if (!renderThread)
        renderThread = new RenderThread(this);
    stopped.store(false);
    repaint();
}

void GameCanvas::stop()
{
    InputThread* input;
    RenderThread* renderer;
    {
        Synchronized guard(this, true);
        input = inputThread;
        renderer = renderThread;
        inputThread = nullptr;
        renderThread = nullptr;
        if (input)
            input->stopRequested.store(true);
        if (renderer)
            renderer->stopRequested.store(true);
        for (int i = 0; i < sounds.length; ++i)
            stopSound(i);
        stopped.store(true);
    }
    // The threads need the canvas monitor to finish their turn, so they are
    // joined without it. The queue is woken so that the input thread sees
    // its stop flag now rather than at the end of its wait step.
    if (input) {
        {
            Synchronized guard(&eventQueue, true);
            eventQueue.notifyAll();
        }
        input->join(0);
        input->release();
    }
    // An event posted while the input thread was leaving would hold the
    // canvas (its target) for ever.
    {
        Synchronized guard(&eventQueue, true);
        eventQueue.removeAllElements();
    }
    if (renderer) {
        renderer->join(0);
        renderer->release();
    }
    Synchronized guard(&dirtyRegion, true);
    if (windowGraphics) {
        windowGraphics->dispose();
        windowGraphics->release();
        windowGraphics = nullptr;
    }
    if (backGraphics) {
        backGraphics->dispose();
        backGraphics->release();
        backGraphics = nullptr;
    }
}

void GameCanvas::stopThreads()
{
    if (!stopped.load())
        stop();
}

void GameCanvas::shutdown()
{
    if (!stopped.load())
        stop();
    for (int i = 0; i < sounds.length; ++i)
        if (lang::AudioClip* clip = soundAt(i))
            clip->unload();
    Synchronized guard(&dirtyRegion, true);
    if (backBuffer) {
        backBuffer->flush();
        backBuffer->release();
        backBuffer = nullptr;
    }
}

void GameCanvas::quit()
{
    Component* owner = getParent();
    if (owner && owner->instanceOf("Frame"))
        static_cast<lang::Frame*>(owner)->quit();
}

void GameCanvas::requestQuit()
{
    quit();
}

void GameCanvas::leaveFullScreen()
{
    Component* owner = getParent();
    if (!owner || !owner->instanceOf("Frame"))
        return;
    auto* frame = static_cast<lang::Frame*>(owner);
    if (frame->fullScreen.load())
        frame->setFullScreen(false, false);
}

// --- sound table ---

void GameCanvas::setSoundEnabled(bool enabled)
{
    soundEnabled.store(enabled);
    if (!enabled)
        for (int i = 0; i < sounds.length; ++i)
            stopSound(i);
}

void GameCanvas::playClip(lang::AudioClip* clip)
{
    if (clip && soundEnabled.load())
        clip->play();
}

void GameCanvas::playSound(int index)
{
    playClip(soundAt(index));
}

void GameCanvas::loopClip(lang::AudioClip* clip)
{
    if (clip && soundEnabled.load())
        clip->loop();
}

void GameCanvas::loopSound(int index)
{
    loopClip(soundAt(index));
}

void GameCanvas::stopClip(lang::AudioClip* clip)
{
    if (clip)
        clip->stop();
}

void GameCanvas::stopSound(int index)
{
    stopClip(soundAt(index));
}

void GameCanvas::setSoundTable(lang::ObjectArray* table)
{
    invalidate(nullptr);
    // The canvas holds a reference to every clip of its table.
    if (table)
        for (int i = 0; i < table->length; ++i)
            if (table->items[i])
                table->items[i]->addRef();
    releaseItems(sounds);
    if (table)
        sounds.assign(*table);
    releaseItems(names1);
    releaseItems(names2);
    dataLoaded.store(true);
}

// --- drawing ---

void GameCanvas::createBackBuffer(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    Synchronized guard(&dirtyRegion, true);
    if (!windowGraphics)
        return;
    if (backBuffer && backBuffer->getWidth() == width && backBuffer->getHeight() == height)
        return;
    if (backGraphics) {
        backGraphics->dispose();
        backGraphics->release();
        backGraphics = nullptr;
    }
    if (backBuffer) {
        backBuffer->flush();
        backBuffer->release();
    }
    // Every pixel is drawn before it is shown, so none is cleared first.
    backBuffer = new lang::Image(width, height, 0, true);
}

void GameCanvas::invalidateRect(Rectangle* r)
{
    invalidate(r);
}

void GameCanvas::invalidate(Rectangle* r)
{
    Synchronized guard(&dirtyRegion, true);
    if (r && r->width == 0)
        return;
    dirty.store(true);
    if (!r) {
        dirtyRect = Rectangle(0, 0, clientSize.width, clientSize.height);
        dirtyRegion.clear();
        dirtyRegion.add(dirtyRect);
        return;
    }
    mergeDirtyRect(*r);
    dirtyRegion.add(*r);
}

void GameCanvas::updateFrame()
{
    Synchronized canvasGuard(this, true);
    Synchronized regionGuard(&dirtyRegion, true);
    for (int i = 0; i < sprites.length; ++i) {
        SpriteBase* sprite = spriteOf(sprites.items[i]);
        if (!sprite)
            continue;
        scratchRect = Rectangle(0, 0, 0, 0);
        if (sprite->update(frameCounter, &scratchRect, &dirtyRegion)) {
            dirty.store(true);
            mergeDirtyRect(scratchRect);
        }
    }
    frameCounter += 1;
}

lang::StringArray* GameCanvas::getNames2()
{
    return &names2;
}

lang::StringArray* GameCanvas::getNames1()
{
    return &names1;
}

bool GameCanvas::processEvent()
{
    return true;
}

Graphics* GameCanvas::beginDirtyPaint()
{
    dirty.store(false);
    if (!backGraphics && backBuffer)
        backGraphics = backBuffer->getGraphics();
    if (!backGraphics)
        return nullptr;
    Graphics* g = backGraphics->create();
    g->setColor(getBackground());
    if (dirtyRect.width > 0) {
        g->clipRect(dirtyRect.x, dirtyRect.y, dirtyRect.width, dirtyRect.height);
        g->setClip(&dirtyRegion);
        if (clearDirty)
            g->fillRect(dirtyRect.x, dirtyRect.y, dirtyRect.width, dirtyRect.height);
    }
    return g;
}

void GameCanvas::endDirtyPaint(Graphics* g)
{
    dirtyRect = Rectangle(0, 0, 0, 0);
    dirtyRegion.clear();
    g->dispose();
}

void GameCanvas::drawSprites()
{
    Synchronized canvasGuard(this, true);
    Synchronized regionGuard(&dirtyRegion, true);
    ObjectRef<Graphics> g(beginDirtyPaint());
    if (!g)
        return;
    for (int i = 0; i < sprites.length; ++i) {
        SpriteBase* sprite = spriteOf(sprites.items[i]);
        if (sprite && dirtyRegion.intersects(*sprite->getBounds()))
            sprite->paint(g.get());
    }
    endDirtyPaint(g.get());
}

void GameCanvas::render()
{
    if (!dirty.load())
        return;
    Synchronized canvasGuard(this, true);
    Synchronized regionGuard(&dirtyRegion, true);
    if (!backBuffer || !windowGraphics)
        return;
    // drawSprites empties the dirty region: keep the area to hand over.
    lang::Region shown;
    shown.add(dirtyRegion);
    ObjectRef<Graphics> g(windowGraphics->create());
    g->setClip(&dirtyRegion);
    drawSprites();
    if (!shown.isEmpty()) {
        g->drawImage(backBuffer, 0, 0);
        g->dispose();
        present(&shown);
    } else {
        g->dispose();
    }
}

void GameCanvas::loadTables(const String& dir)
{
    try {
        dataLoaded.store(false);
        ObjectRef<lang::InputStream> in;
        if (scriptName.startsWith("+"))
            in.reset(new lang::ByteArrayInputStream(scriptName));
        else
            in.reset(new lang::FileInputStream(scriptName, dir));
        lang::StreamTokenizer tokens(in.get());
        tokens.eolIsSignificant(false);
        tokens.commentChar(';');
        tokens.quoteChar('"');
        tokens.parseNumbers();
        releaseItems(names1);
        releaseItems(names2);
        releaseItems(strings);
        readStrings(tokens, names1);
        readStrings(tokens, names2);
        readNumbers(tokens, ints);
        readStrings(tokens, strings);
    } catch (lang::Exception* e) {
        host::Display::messageBox(kTablesErrorTitle, e->getMessage().c_str());
        e->release();
    }
}
