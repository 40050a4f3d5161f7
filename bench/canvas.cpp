// The whole canvas on the real data: the built archive, its data script and
// the shipped layouts, the real game canvas in a window of SDL's dummy video
// driver, driven turn by turn on this thread the way the render thread
// drives it (frame update, then render, under the canvas monitor), with the
// window thread's present run by pumping the display after the turn.
//
// Figures: CPU time of one turn idle at the main menu, on the map and in a
// level (warm, and cold after a 40 ms sleep as in the running game), of the
// turns of a deal, of a full repaint of levels 1, 73 and 78 with and without
// the present, the load the splash hides (init and data load), the first
// turn of a dialog shown again, and heap allocations per turn. Run from the
// build folder, or give the run folder (archive and layouts) in TK_RUN_DIR.
#include "engine/User.h"
#include "game/ClassRecords.h"
#include "game/MenuMapDialog.h"
#include "game/TavriKestruneCanvas.h"
#include "game/TavriKestruneState.h"
#include "host/Display.h"
#include "lang/ResourceFile.h"
#include "lang/Synchronized.h"
#include "platform/AudioClip.h"
#include "platform/Frame.h"
#include "platform/Rectangle.h"
#include "tools/screens/GameScreens.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>
#include <string>
#include <thread>

// Every heap allocation of the process is counted, so that a turn can tell
// how many it made. (GCC takes the malloc and free inside the replaced
// operators for a mismatched pair; they are the pair here.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<uint64_t> g_allocations { 0 };
}

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using lang::ObjectRef;
using lang::String;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrameIntervalMs = 40;
// Turns run after a screen is opened before it counts as idle.
constexpr int kSettleTurns = 150;
constexpr int kDealTurnLimit = 1500;

#ifdef TK_BENCH_RUN_DIR
constexpr const char* kBuiltRunDir = TK_BENCH_RUN_DIR;
#else
constexpr const char* kBuiltRunDir = "run";
#endif

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One game in a window, loaded once for the whole run.
class Game {
public:
    static Game& shared()
    {
        static Game game;
        return game;
    }

    TavriKestruneCanvas& canvas() { return *m_canvas; }

    // One turn as the render thread runs it, then the present on the window
    // thread when asked for.
    void turn(bool present = true)
    {
        {
            lang::Synchronized guard(m_canvas.get());
            m_canvas->updateFrame();
            m_canvas->renderFrame();
        }
        if (present)
            host::Display::pump(0);
    }

    void turns(int count)
    {
        for (int i = 0; i < count; ++i)
            turn();
    }

    void command(const char* name)
    {
        lang::Synchronized guard(m_canvas.get());
        m_canvas->handleCommand(nullptr, String(name));
    }

    void showMainMenu()
    {
        if (m_canvas->mode != TavriKestruneCanvas::kModeMainMenu) {
            if (m_canvas->isInPlay())
                command("bmainmenu");
            else
                command("bbacktomainmenu");
        }
        turns(kSettleTurns);
    }

    void showMap()
    {
        showMainMenu();
        command("bGoToMapMenu");
        turns(kSettleTurns);
    }

    // Starts a level from the map; answers the turns its deal took.
    int startLevel(int level)
    {
        showMap();
        if (auto* map = dynamic_cast<MenuMapDialog*>(m_canvas->getSprite("MenuMapDialog")))
            map->selectedLevel = level;
        command("bstartgame");
        return runDeal();
    }

    int runDeal()
    {
        TavriKestruneCanvas& c = *m_canvas;
        int count = 0;
        while (count < kDealTurnLimit
            && (c.dealing || c.flippingDealt || c.dealingStock || (!c.state->isSixthLevel() && !c.firstStockCardTurned))) {
            turn();
            ++count;
        }
        return count;
    }

    // Starts the level and lets it come to rest, with a greeting closed.
    void restInLevel(int level)
    {
        startLevel(level);
        if (Sprite* tutorial = m_canvas->getSprite("tutorialdialog"); tutorial && tutorial->isVisible())
            command("CLOSED");
        turns(kSettleTurns);
    }

private:
    Game()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char settingsTemplate[] = "/tmp/bench_canvas.XXXXXX";
        if (char* folder = mkdtemp(settingsTemplate))
            m_settings = folder;
        setenv("XDG_CONFIG_HOME", m_settings.c_str(), 1);

        const char* runDir = getenv("TK_RUN_DIR");
        m_runDir = runDir ? runDir : kBuiltRunDir;
        linkClassRecords();
        host::Display::init();
        lang::ResourceFile::addResourceFile(String((m_runDir + "/TavriKestrune.bin").c_str()));
        lang::AudioClip::initSound(nullptr, -1, false);

        m_frame = new screens::HeadlessFrame();
        lang::Rectangle bounds(0, 0, kWidth, kHeight);
        m_frame->create(nullptr, &bounds);
        m_canvas.reset(new TavriKestruneCanvas());
        m_canvas->create(m_frame, &bounds);
        m_user.reset(new User());
        m_user->open(String::loadText(String("GAMENAME")));
        m_canvas->setup(String(m_runDir.c_str()), m_user.get(), String("+datfile"), -1);
        m_canvas->init();
        if (!m_canvas->loadData()) {
            std::fprintf(stderr, "bench_canvas: the data in %s did not load\n", m_runDir.c_str());
            std::exit(1);
        }
        m_canvas->setVisible(true);
        m_frame->setVisible(true);
        host::Display::pump(0);
        turns(kSettleTurns);
    }

    ~Game()
    {
        m_canvas->shutdown();
        m_canvas.reset();
        m_user.reset();
        lang::release(m_frame);
        lang::AudioClip::closeSound();
        lang::ResourceFile::closeResourceFiles();
        host::Display::shutdown();
        std::error_code ignored;
        if (!m_settings.empty())
            std::filesystem::remove_all(m_settings, ignored);
    }

    std::string m_settings;
    std::string m_runDir;
    screens::HeadlessFrame* m_frame { nullptr };
    ObjectRef<User> m_user;
    ObjectRef<TavriKestruneCanvas> m_canvas;
};

enum Screen { kMainMenu = 0, kMap = 1, kLevel = 2 };

void openScreen(Game& game, int screen)
{
    if (screen == kMainMenu)
        game.showMainMenu();
    else if (screen == kMap)
        game.showMap();
    else
        game.restInLevel(20);
}

const char* screenName(int screen)
{
    return screen == kMainMenu ? "main menu" : screen == kMap ? "map" : "level 20 at rest";
}

void reportAllocations(benchmark::State& state, uint64_t allocations, uint64_t turns)
{
    state.counters["allocs/turn"] = turns ? static_cast<double>(allocations) / static_cast<double>(turns) : 0;
}

// Idle turns back to back (warm caches).
void BM_IdleTurn(benchmark::State& state)
{
    Game& game = Game::shared();
    openScreen(game, static_cast<int>(state.range(0)));
    uint64_t before = g_allocations.load();
    for (auto _ : state)
        game.turn();
    reportAllocations(state, g_allocations.load() - before, state.iterations());
    state.SetLabel(screenName(static_cast<int>(state.range(0))));
}

// Idle turns each after a frame interval's sleep, as the render thread
// runs them: the caches are cold again at every turn.
void BM_IdleTurnCold(benchmark::State& state)
{
    Game& game = Game::shared();
    openScreen(game, static_cast<int>(state.range(0)));
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameIntervalMs));
        double start = threadCpuSeconds();
        game.turn();
        state.SetIterationTime(threadCpuSeconds() - start);
    }
    reportAllocations(state, g_allocations.load() - before, state.iterations());
    state.SetLabel(screenName(static_cast<int>(state.range(0))));
}

// The cold turn in its three parts: the frame update (timers and every
// sprite's update), the render (compose the dirty area, hand it to the
// window) and the window thread's present; each counter is the mean in
// microseconds.
void BM_IdleTurnColdParts(benchmark::State& state)
{
    Game& game = Game::shared();
    openScreen(game, static_cast<int>(state.range(0)));
    TavriKestruneCanvas& canvas = game.canvas();
    double update = 0;
    double render = 0;
    double present = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kFrameIntervalMs));
        double t0 = threadCpuSeconds();
        double t1;
        double t2;
        {
            lang::Synchronized guard(&canvas);
            canvas.updateFrame();
            t1 = threadCpuSeconds();
            canvas.renderFrame();
            t2 = threadCpuSeconds();
        }
        host::Display::pump(0);
        double t3 = threadCpuSeconds();
        update += t1 - t0;
        render += t2 - t1;
        present += t3 - t2;
        state.SetIterationTime(t3 - t0);
    }
    const double perTurn = state.iterations() ? 1e6 / static_cast<double>(state.iterations()) : 0;
    state.counters["update_us"] = update * perTurn;
    state.counters["render_us"] = render * perTurn;
    state.counters["present_us"] = present * perTurn;
    state.SetLabel(screenName(static_cast<int>(state.range(0))));
}

// One whole deal of level 20 from "bstartgame"; the time is per turn.
void BM_DealTurn(benchmark::State& state)
{
    Game& game = Game::shared();
    uint64_t turns = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        game.showMap();
        if (auto* map = dynamic_cast<MenuMapDialog*>(game.canvas().getSprite("MenuMapDialog")))
            map->selectedLevel = 20;
        uint64_t before = g_allocations.load();
        double start = threadCpuSeconds();
        game.command("bstartgame");
        int count = game.runDeal();
        double spent = threadCpuSeconds() - start;
        allocations += g_allocations.load() - before;
        turns += static_cast<uint64_t>(count);
        state.SetIterationTime(spent / std::max(1, count));
    }
    reportAllocations(state, allocations, turns);
    state.counters["turns/deal"] = state.iterations() ? static_cast<double>(turns) / state.iterations() : 0;
}

// The whole picture composed again: with the present (render and the
// window thread's present) or composing only (the sprites into the back
// image).
void fullRepaint(benchmark::State& state, bool present)
{
    Game& game = Game::shared();
    const int level = static_cast<int>(state.range(0));
    game.restInLevel(level);
    TavriKestruneCanvas& canvas = game.canvas();
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        lang::Synchronized guard(&canvas);
        canvas.invalidate(nullptr);
        canvas.updateFrame();
        if (present) {
            canvas.renderFrame();
            host::Display::pump(0);
        } else {
            canvas.drawSprites();
        }
    }
    reportAllocations(state, g_allocations.load() - before, state.iterations());
    state.SetLabel("level " + std::to_string(level) + (present ? ", with the present" : ", composing"));
}

void BM_FullRepaint(benchmark::State& state)
{
    fullRepaint(state, false);
}

void BM_FullRepaintPresented(benchmark::State& state)
{
    fullRepaint(state, true);
}

// What the loader thread does after the splash: the canvas's init and the
// data load (script, pictures, sounds, the game's sprites, the layouts).
void BM_LoadAfterSplash(benchmark::State& state)
{
    Game& game = Game::shared();
    String runDir = game.canvas().dataDir;
    for (auto _ : state) {
        ObjectRef<User> user(new User());
        user->open(String::loadText(String("GAMENAME")));
        ObjectRef<TavriKestruneCanvas> canvas(new TavriKestruneCanvas());
        canvas->setup(runDir, user.get(), String("+datfile"), -1);
        canvas->init();
        benchmark::DoNotOptimize(canvas->loadData());
        state.PauseTiming();
        canvas->shutdown();
        canvas.reset();
        state.ResumeTiming();
    }
}

// The first turn of a dialog shown again after turns hidden, in wall time:
// the pictures it gave up while hidden are decoded again in that turn. The
// map opened from the main menu, and the main menu opened from the map.
void BM_FirstShow(benchmark::State& state)
{
    Game& game = Game::shared();
    const bool map = state.range(0) == kMap;
    for (auto _ : state) {
        if (map)
            game.showMainMenu();
        else
            game.showMap();
        game.command(map ? "bGoToMapMenu" : "bbacktomainmenu");
        auto start = std::chrono::steady_clock::now();
        game.turn();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetLabel(screenName(static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(BM_IdleTurn)->DenseRange(kMainMenu, kLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTurnCold)->DenseRange(kMainMenu, kLevel)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdleTurnColdParts)->DenseRange(kMainMenu, kLevel)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DealTurn)->Iterations(3)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint)->Arg(1)->Arg(73)->Arg(78)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaintPresented)->Arg(1)->Arg(73)->Arg(78)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadAfterSplash)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstShow)->Arg(kMainMenu)->Arg(kMap)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
