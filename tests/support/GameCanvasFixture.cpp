// The game canvas test rig.
#include "support/GameCanvasFixture.h"

#include "game/CardInfo.h"
#include "game/MainMenuDialog.h"
#include "game/TavriKestruneState.h"
#include "lang/Hashtable.h"
#include "lang/IntArray.h"
#include "lang/Vector.h"
#include "platform/Event.h"
#include "platform/Image.h"
#include "sprite/ButtonSprite.h"
#include "sprite/DialogSprite.h"
#include "sprite/NewFontSprite.h"
#include "sprite/NumberSprite.h"
#include "sprite/RectButtonSprite.h"
#include "sprite/RotateCardSprite.h"
#include "support/DialogFixtures.h"
#include "support/ImageFixtures.h"
#include "support/SpriteFixtures.h"

using lang::ObjectRef;
using lang::String;
using testdialogs::makeAnimated;
using testdialogs::makeButton;
using testdialogs::makeSprite;

namespace testgame {

namespace {

// Upper bound on the frames runDeal waits for a deal to settle, so a deal that stalls ends the
// wait instead of hanging the test run.
constexpr int kFrameLimit = 400;

// The children go in through a ChildScript in the order given. The dialog is hidden only after
// that load, so a caller that needs it open, as the popup menu does, must show it afterwards.
Sprite* makeDialog(int x, int y, int width, int height,
    const std::vector<std::pair<const char*, Sprite*>>& children = {})
{
    auto* dialog = testdialogs::makeDialog<DialogSprite>(x, y, width, height);
    testdialogs::ChildScript script;
    for (const auto& [name, child] : children)
        script.add(name, child);
    script.loadInto(dialog);
    dialog->setVisible(false);
    return dialog;
}

// Passes the sprite its numbers through setParams as a five-int array. The ObjectRef holds that
// array during the call and drops its reference on return.
RectButtonSprite* makeRect()
{
    auto* area = new RectButtonSprite();
    ObjectRef<lang::IntArray> numbers(new lang::IntArray(5));
    const int values[5] = { 0, 0, 10, 10, 1 };
    for (int i = 0; i < 5; ++i)
        numbers->data[i] = values[i];
    area->setParams(nullptr, numbers.get());
    return area;
}

// The inner call must stay qualified: an unqualified makeNumber would find this two-argument
// function and not compile.
NumberSprite* makeNumber(int x, int y)
{
    auto* number = testdialogs::makeNumber();
    number->setLocation(x, y);
    return number;
}

} // namespace

// Notes the index before passing the call on, so the record is in call order and the base class
// behaviour still runs.
void RecordingCanvas::playSound(int index)
{
    played.push_back(index);
    TavriKestruneCanvas::playSound(index);
}

void RecordingCanvas::loopSound(int index)
{
    looped.push_back(index);
    TavriKestruneCanvas::loopSound(index);
}

// The order of steps matters. Settings are written before setup receives the user, the display
// list and name table exist before buildRoster fills them, and the data numbers and roster are in
// place before onDataLoaded runs.
CanvasRig::CanvasRig(const std::vector<std::pair<std::string, int>>& settings, const char* dataDir)
    : m_user(new User())
    , m_canvas(new RecordingCanvas())
{
    m_user->open("CanvasTest");
    for (const auto& [name, value] : settings)
        m_user->setInt(name.c_str(), value);
    RecordingCanvas& c = canvas();
    // TK_SOURCE_DIR has to be a string literal, because it is joined to "/data" at compile time. A
    // null dataDir selects that folder.
    c.setup(String(dataDir ? dataDir : TK_SOURCE_DIR "/data"), m_user.get(), String("+datfile"), 0);
    c.init();
    // Fixed seeds make both generators give the same sequence in each rig, so a result that
    // depends on them repeats from run to run.
    c.state->random.setSeed(7);
    c.random.setSeed(11);
    c.displayList = new lang::Vector();
    c.spriteNames = new lang::Hashtable();
    // These are copied into ints by position, so the order is part of the contract: slot 0 is the
    // card width 64, slots 4 to 7 are the markers, slot 11 is the first threshold, 60. A number
    // inserted in the middle shifts the ones after it.
    const int numbers[] = { kCardWidth, kCardHeight, kPileRowY, kStockX, kMarkerX[0], kMarkerX[1], kMarkerX[2],
        kMarkerX[3], kPileTextX12, kPileTextX13, kPileTextX23, kThresholds[0], kThresholds[1], kThresholds[2] };
    c.ints.setLength(static_cast<int>(std::size(numbers)));
    for (size_t i = 0; i < std::size(numbers); ++i)
        c.ints.data[i] = numbers[i];
    buildRoster();
    c.onDataLoaded(nullptr);
    // The shipped sheet and backs are not in a test's archive: opaque cards
    // of the script's size stand in.
    ObjectRef<lang::Image> sheet(
        testsupport::solidImage(kCardWidth * CardSprite::kSheetColumnsWithBack, kCardHeight * 4, 0xFF204060));
    c.plainPrototype->setImage(sheet.get());
    // Six card heights in one strip, 64 by 528 pixels.
    ObjectRef<lang::Image> backs(testsupport::solidImage(kCardWidth, kCardHeight * 6, 0xFF602040));
    c.plainPrototype->setBackStrip(backs.get(), true);
}

CanvasRig::~CanvasRig()
{
    // The canvas was handed the user in setup, so it is released first. m_registry is destroyed
    // after this body, so the store outlives both.
    m_canvas.reset();
    m_user.reset();
}

// Takes over the caller's reference to the sprite. The release comes last because the list and the
// table must hold the sprite by then; the pointer returned is borrowed from them.
Sprite* CanvasRig::add(const char* name, Sprite* made)
{
    RecordingCanvas& c = canvas();
    made->name = name;
    c.displayList->addElement(made);
    c.spriteNames->put(name, made);
    made->release();
    return made;
}

// Needs displayList and spriteNames to be set. The names are the keys that getSprite looks up, so
// a renamed entry is no longer found under its old name.
void CanvasRig::buildRoster()
{
    // Back to front, as a script would list them.
    add("bkg1", makeSprite(0, 0, 800, 600));
    add("reservepilemarkers", makeSprite(0, 0, kCardWidth + 20, kCardHeight + 20));
    add("card", makeSprite(0, 0, 10, 10));
    add("stockpileholder", makeButton(0, 0, kCardWidth + 20, kCardHeight + 20));
    add("igameshadow", makeSprite(0, 0, 800, 10));
    add("stockpilerect", makeRect());
    for (const char* name : { "reserve1rect", "reserve2rect", "reserve3rect", "reserve4rect" })
        add(name, makeRect());
    add("bottomconsole", makeSprite(0, 560, 800, 40));
    add("Score", makeNumber(10, 570));
    add("Level", makeNumber(100, 570));
    add("Stage", makeNumber(150, 570));
    add("stockpilenumber", makeNumber(200, 570));
    add("reshufflebtn", makeButton(600, 560, 30, 30));
    add("undobtn", makeButton(640, 560, 30, 30));
    add("ireshufflecount", makeNumber(600, 590));
    add("ifanbutton", makeButton(680, 560, 30, 30));
    add("ifancountnumber", makeNumber(680, 590));
    add("imodetext", makeAnimated(300, 570, 40, 20, 3, 1));
    add("imodetexthard", makeAnimated(300, 540, 40, 20, 3, 1));
    add("ifananimation", makeAnimated(0, 0, 20, 20, 5, 1));
    add("inarowtext", makeAnimated(400, 520, 40, 20));
    add("inarownumbers1", makeNumber(450, 520));
    // The meter and its lava share one rectangle, from y 300 to 520, so the fill can cover the
    // whole frame.
    add("ibonusmeter", makeSprite(760, 300, 40, kMeterHeight));
    add("bonusmeterlava", makeSprite(760, 300, 40, kMeterHeight));
    // Each name gets its own sprite on the same 20 by 20 spot, so these are told apart by name and
    // not by place.
    for (const char* name : { "bonusmultiplier2x", "bonusmultiplier3x", "bonusmultiplier4x", "blueflare",
             "purpleflare", "flare6thLevelfreefan", "unwantedfanstext", "signnomoves", "poweruptutorials",
             "ipoweruptutorialback", "idebuglayoutname", "tutorialtext", "tutorialhardtext",
             "tutorialtextnostockpile" })
        add(name, makeAnimated(700, 10, 20, 20, 3, 1));
    // The x values 250, 350 and 450 repeat the first three of kMarkerX as literals, so a change to
    // the markers has to be made here too.
    add("cardchooser1", makeButton(250, 520, 30, 20));
    add("cardchooser2", makeButton(350, 520, 30, 20));
    add("cardchooser3", makeButton(450, 520, 30, 20));
    add("sixthleveltextforpiles", makeSprite(0, 540, 50, 10));
    add("tutorialdialog", makeDialog(200, 100, 300, 200));
    // A roster sprite of its own, not a child of the dialog: its screen position lies inside the
    // dialog's area, x 200 to 500 and y 100 to 300.
    add("tutorialbutton", makeButton(210, 110, 20, 20));
    add("Dim", makeSprite(0, 0, 800, 600));
    add("askDim", makeSprite(0, 0, 800, 600));
    add("HulaGirlWinSign", makeDialog(100, 100, 200, 200));
    add("modeenddialog", makeDialog(100, 100, 200, 200));
    add("SavedGameDialog", makeDialog(100, 100, 200, 200));
    auto* menu = makeDialog(760, 0, 40, 40, { { "bmenu", makeButton(0, 0, 20, 20) }, { "muteck", makeSprite(20, 0, 10, 10) } });
    // Undoes the hiding in makeDialog, so this menu starts out open.
    menu->setVisible(true);
    add("popupmenudlg", menu);
    add("EndGameDialog",
        makeDialog(200, 100, 300, 300,
            { { "breturntolevel", makeButton(10, 10, 40, 20) }, { "bnextlevel", makeButton(10, 40, 40, 20) },
                { "brestart", makeButton(10, 70, 40, 20) } }));
    add("Options", makeDialog(100, 100, 200, 200));
    add("MenuMapDialog", makeDialog(0, 0, 800, 560));
    {
        // The local makeDialog builds a plain DialogSprite, so this type repeats its loading steps
        // here. It is not hidden by this block, unlike the dialogs made by that helper.
        auto* mainMenu = testdialogs::makeDialog<MainMenuDialog>(300, 200, 200, 200);
        testdialogs::ChildScript script;
        script.add("link", makeButton(10, 10, 40, 20));
        script.add("btnloadsavedgame", makeButton(10, 40, 40, 20));
        script.loadInto(mainMenu);
        add("MainMenuDialog", mainMenu);
    }
    add("GameStatsDialog",
        makeDialog(100, 100, 300, 300,
            { { "resetgamestatsdlg", makeButton(10, 10, 40, 20) }, { "highestscorenumber", makeNumber(0, 0) },
                { "overallwinningpercentnumber", makeNumber(0, 20) }, { "completedlayoutsnumber", makeNumber(0, 40) },
                { "longestmatchrunnumber", makeNumber(0, 60) }, { "rankingtextsprite", new NewFontSprite() } }));
    add("GameStatsAskClearDlg", makeDialog(150, 150, 100, 100));
    add("Instructions", makeDialog(100, 100, 200, 200));
}

Sprite* CanvasRig::sprite(const char* name)
{
    return canvas().getSprite(name);
}

// Steps the canvas on the calling thread; a zero or negative count does nothing.
void CanvasRig::frames(int count)
{
    for (int i = 0; i < count; ++i)
        canvas().updateFrame();
}

// Goes straight to handleCommand with a null first argument, so no button has to be visible or
// hit.
void CanvasRig::command(const char* name)
{
    canvas().handleCommand(nullptr, String(name));
}

// Sends the press alone, with no release event after it. The canvas's currentEvent is cleared
// before the local reference to the event ends.
void CanvasRig::click(int x, int y)
{
    auto e = testdialogs::mouseEvent(lang::Event::MOUSE_DOWN, x, y);
    canvas().currentEvent = e.get();
    canvas().processEvent();
    canvas().currentEvent = nullptr;
}

void CanvasRig::key(int code)
{
    ObjectRef<lang::Event> e(new lang::Event(nullptr, nullptr, lang::Event::KEY_PRESS));
    // The constructor is not given the key code, so it has to be set before processEvent reads the
    // event.
    e->key = code;
    canvas().currentEvent = e.get();
    canvas().processEvent();
    canvas().currentEvent = nullptr;
}

// Tests the condition before each update, so the result is the number of frames advanced: 0 if it
// already holds, 3 if the third update makes it true. A limit of 0 tests it once.
int CanvasRig::framesUntil(const std::function<bool()>& condition, int limit)
{
    for (int frame = 0; frame <= limit; ++frame) {
        if (condition())
            return frame;
        canvas().updateFrame();
    }
    return -1;
}

void CanvasRig::runDeal()
{
    RecordingCanvas& c = canvas();
    framesUntil(
        [&] {
            // On the sixth level the turn of a first stock card is not waited for; on other levels
            // the deal counts as done only after it.
            return !c.dealing && !c.flippingDealt && !c.dealingStock
                && (c.state->isSixthLevel() || c.firstStockCardTurned);
        },
        kFrameLimit);
    // The last repeated flip timers and the first stock card's turn.
    frames(40);
}

void CanvasRig::startLevel(int level)
{
    // Set before the commands, since it stands for the level picked on the map when "bstartgame"
    // runs.
    canvas().fallbackMapLevel = level;
    command("bGoToMapMenu");
    command("bstartgame");
    runDeal();
    // The first and sixth levels greet with a tutorial, which a click closes.
    if (sprite("tutorialdialog")->isVisible())
        click(0, 0);
}

// Returns the first fit in table order, so repeated calls on an unchanged state give the same
// card. It only looks for the card; clickCard plays it.
CardInfo* CanvasRig::playableTableCard()
{
    TavriKestruneState& s = state();
    for (int i = 0; i < s.table.count; ++i) {
        auto* card = static_cast<CardInfo*>(s.table.elementAt(i));
        // Being listed in the table is not enough: the card must also be in play, face up and
        // still marked as placed there.
        if (!card->inPlay || !card->faceUp || card->place != CardInfo::kPlaceTable)
            continue;
        // An output argument the rule calls require; its value is not used here.
        int aceKing = 0;
        // The sixth level plays onto the piles, the others onto the waste, so the rule asked
        // depends on the level.
        bool fits = s.isSixthLevel() ? s.canPlayOnPiles(card->id, &aceKing) : s.canPlayOnWaste(card->id, &aceKing);
        if (fits)
            return card;
    }
    return nullptr;
}

// The id must have an entry in cardSprites, as the result is used without a null check. The
// sprite's x and y are its centre, which stays on the card at any rotation.
void CanvasRig::clickCard(int id)
{
    auto* card = static_cast<RotateCardSprite*>(canvas().cardSprites.get(id));
    click(card->x, card->y);
}

// The top of the stock is its last element, so the stock must not be empty: a count of 0 would ask
// for index -1.
void CanvasRig::clickStockTop()
{
    TavriKestruneState& s = state();
    clickCard(static_cast<CardInfo*>(s.stock.elementAt(s.stock.count - 1))->id);
}

} // namespace testgame
