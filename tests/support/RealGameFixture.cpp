// The real game's test rig.
#include "support/RealGameFixture.h"

#include "game/CardInfo.h"
#include "game/ClassRecords.h"
#include "game/MenuMapDialog.h"
#include "game/TavriKestruneState.h"
#include "lang/Random.h"
#include "lang/ResourceFile.h"
#include "lang/RunTimeGenerator.h"
#include "lang/Vector.h"
#include "platform/Event.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/RotateCardSprite.h"

#include <gtest/gtest.h>

#include <sstream>

using lang::ObjectRef;
using lang::String;

namespace testreal {

namespace {

constexpr int kFrameMs = 40;
constexpr int kMapFrameLimit = 400;
constexpr int kDealFrameLimit = 1200;

// Offsets across the card tried for a point that is the card's own.
constexpr int kProbeSteps[] = { 0, -20, 20, -10, 10, -28, 28 };

// The tick count every generator made without a seed starts from (the
// canvas's, the map's, each undo snapshot's, the card sprites' flights):
// stepped with the frames, so a game here runs the same whatever the
// machine's clock and load.
host::ManualClock& seedClock()
{
    static host::ManualClock clock;
    return clock;
}

TavriKestruneCanvas* newCanvas(int seed)
{
    seedClock().set(1000 + seed);
    lang::Random::setSeedClock(&seedClock());
    return new TavriKestruneCanvas();
}

} // namespace

GameArchive::GameArchive()
{
    linkClassRecords();
    lang::ResourceFile::closeResourceFiles();
    lang::ResourceFile::addResourceFile(String(TK_GAME_ARCHIVE));
}

GameArchive::~GameArchive()
{
    lang::Random::setSeedClock(nullptr);
    lang::ResourceFile::closeResourceFiles();
}

RealGame::RealGame(User* user, int stateSeed, int canvasSeed, const char* dataDir)
    : m_canvas(newCanvas(canvasSeed))
{
    TavriKestruneCanvas& c = *m_canvas;
    c.clientSize.width = 800;
    c.clientSize.height = 600;
    c.setup(String(dataDir ? dataDir : TK_SOURCE_DIR "/data"), user, String("+datfile"), -1);
    c.init();
    c.state->random.setSeed(stateSeed);
    c.random.setSeed(canvasSeed);
    m_loaded = c.loadData();
    c.createBackBuffer(800, 600);
    // Every generator the game draws from on this thread gets a seed: the
    // map's own, and the thread's run-time generator, which card sprites
    // draw their flights from and which any generator made since (seeded
    // from the clock) has reseeded.
    if (auto* map = dynamic_cast<MenuMapDialog*>(c.mapDialog))
        map->random.setSeed(canvasSeed);
    lang::RunTimeGenerator::seed(static_cast<uint32_t>(canvasSeed));
    // The loader frame starts the canvas once the data is in; its threads
    // are this rig, so only the flag is set.
    c.started.store(true);
    m_pacer = std::make_unique<FramePacer>(m_clock, c.frameInterval);
}

RealGame::~RealGame()
{
    quit();
}

void RealGame::quit()
{
    if (m_quit)
        return;
    m_quit = true;
    m_canvas->stop();
    m_canvas->shutdown();
}

void RealGame::frame()
{
    m_clock.advance(kFrameMs);
    seedClock().advance(kFrameMs);
    m_pacer->runTurn(m_canvas.get());
    // The render thread paints the changed area after every turn, and a
    // card's paint ends its flip: the rig paints as it does.
    m_canvas->drawSprites();
}

void RealGame::frames(int count)
{
    for (int i = 0; i < count; ++i)
        frame();
}

int RealGame::framesUntil(const std::function<bool()>& condition, int limit)
{
    for (int done = 0; done <= limit; ++done) {
        if (condition())
            return done;
        frame();
    }
    return -1;
}

namespace {

void deliver(TavriKestruneCanvas& canvas, lang::Event* e)
{
    // As the input thread: the event is current while processEvent runs.
    canvas.currentEvent = e;
    canvas.processEvent();
    canvas.currentEvent = nullptr;
}

ObjectRef<lang::Event> mouse(int id, int x, int y, int clicks)
{
    ObjectRef<lang::Event> e(new lang::Event(nullptr, nullptr, id));
    e->x = x;
    e->y = y;
    e->clickCount = clicks;
    return e;
}

} // namespace

void RealGame::press(int x, int y, int clicks)
{
    deliver(canvas(), mouse(lang::Event::MOUSE_MOVE, x, y, 0).get());
    deliver(canvas(), mouse(lang::Event::MOUSE_DOWN, x, y, clicks).get());
    deliver(canvas(), mouse(lang::Event::MOUSE_UP, x, y, clicks).get());
}

void RealGame::move(int x, int y)
{
    deliver(canvas(), mouse(lang::Event::MOUSE_MOVE, x, y, 0).get());
}

void RealGame::key(int code)
{
    ObjectRef<lang::Event> e(new lang::Event(nullptr, nullptr, lang::Event::KEY_PRESS));
    e->key = code;
    deliver(canvas(), e.get());
}

Sprite* RealGame::find(const char* name, int* originX, int* originY)
{
    TavriKestruneCanvas& c = canvas();
    if (originX)
        *originX = 0;
    if (originY)
        *originY = 0;
    if (Sprite* top = c.getSprite(name))
        return top;
    if (!c.displayList)
        return nullptr;
    for (int i = c.displayList->count - 1; i >= 0; --i) {
        auto* dialog = dynamic_cast<DialogSprite*>(static_cast<lang::Object*>(c.displayList->elementAt(i)));
        if (!dialog || !dialog->isVisible())
            continue;
        if (Sprite* child = dialog->getChild(name)) {
            if (originX)
                *originX = dialog->getX();
            if (originY)
                *originY = dialog->getY();
            return child;
        }
    }
    return nullptr;
}

bool RealGame::buttonReady(const char* name)
{
    auto* button = dynamic_cast<ButtonSprite*>(find(name));
    return button && button->isVisible() && button->state != ButtonSprite::kDisabled;
}

bool RealGame::clickButton(const char* name)
{
    int originX = 0;
    int originY = 0;
    auto* button = dynamic_cast<ButtonSprite*>(find(name, &originX, &originY));
    if (!button || !button->isVisible() || button->state == ButtonSprite::kDisabled)
        return false;
    press(originX + button->getX() + button->getWidth() / 2, originY + button->getY() + button->getHeight() / 2);
    return true;
}

bool RealGame::pointOnCard(int id, int* x, int* y)
{
    TavriKestruneCanvas& c = canvas();
    auto* card = static_cast<RotateCardSprite*>(c.cardSprites.get(id));
    if (!card || !card->isVisible())
        return false;
    for (int dy : kProbeSteps) {
        for (int dx : kProbeSteps) {
            int px = card->x + dx;
            int py = card->y + dy;
            // The canvas tries the card sprites from the highest id down.
            int first = -1;
            for (int other = c.cardSprites.length - 1; other >= 0 && first < 0; --other) {
                auto* sprite = static_cast<RotateCardSprite*>(c.cardSprites.get(other));
                if (!sprite || !sprite->isVisible())
                    continue;
                sprite->getBounds();
                if (sprite->contains(px, py))
                    first = other;
            }
            if (first == id) {
                *x = px;
                *y = py;
                return true;
            }
        }
    }
    return false;
}

bool RealGame::startLevel(int level)
{
    TavriKestruneCanvas& c = canvas();
    auto* map = dynamic_cast<MenuMapDialog*>(c.mapDialog);
    if (!map || c.mode != TavriKestruneCanvas::kModeMainMenu || !c.user)
        return false;
    if (c.user->getInt("LastCompletedLevel", 0) < level - 1)
        c.user->setInt("LastCompletedLevel", level - 1);
    if (!clickButton("bGoToMapMenu"))
        return false;
    const int stage = TavriKestruneCanvas::stageOfLevel(level);
    const std::string hotspot = "volcanohotspot" + std::to_string(stage);
    for (int tries = 0; map->currentStage != stage && tries < kMapFrameLimit; ++tries) {
        clickButton(hotspot.c_str());
        frame();
    }
    if (map->selectedLevel != level) {
        const int place = level - (stage - 1) * TavriKestruneCanvas::kLevelsPerStage;
        Sprite* preview = find(("preview" + std::to_string(place)).c_str());
        if (!preview)
            return false;
        press(map->getX() + preview->getX() + preview->getWidth() / 2,
            map->getY() + preview->getY() + preview->getHeight() / 2);
    }
    return map->selectedLevel == level && clickButton("bstartgame") && c.isInPlay();
}

bool RealGame::runDeal()
{
    TavriKestruneCanvas& c = canvas();
    int done = framesUntil(
        [&] {
            return !c.dealing && !c.flippingDealt && !c.dealingStock
                && (c.state->isSixthLevel() || c.state->waste.count > 0 || c.state->stock.count == 0);
        },
        kDealFrameLimit);
    return done >= 0;
}

bool RealGame::clickCard(int id)
{
    int x = 0;
    int y = 0;
    if (!pointOnCard(id, &x, &y))
        return false;
    press(x, y);
    return true;
}

std::string cardsOf(TavriKestruneState& s)
{
    std::ostringstream out;
    lang::Vector* lists[] = { &s.table, &s.stock, &s.waste, &s.piles[0], &s.piles[1], &s.piles[2] };
    for (lang::Vector* list : lists) {
        out << "[";
        for (int i = 0; i < list->count; ++i) {
            auto* card = static_cast<CardInfo*>(list->elementAt(i));
            out << " " << card->id << "/" << card->value << "/" << card->place << "/" << int(card->faceUp) << "/"
                << int(card->inPlay) << "@" << card->x << "," << card->y;
        }
        out << "]";
    }
    out << " level " << s.level << " score " << s.score << " fans " << s.fanAwayCount << " reveals "
        << s.revealCount;
    return out.str();
}

} // namespace testreal
