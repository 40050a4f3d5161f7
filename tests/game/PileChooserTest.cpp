// The reserve-pile chooser of a sixth level through the real game (built
// archive, data script, dialogs and layouts), with the player picking the
// pile.
#include "game/CardInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/Vector.h"
#include "sprite/RotateCardSprite.h"
#include "support/RealGameFixture.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

using lang::ObjectRef;
using testreal::RealGame;

namespace {

CardInfo* at(lang::Vector& list, int index)
{
    return static_cast<CardInfo*>(list.elementAt(index));
}

// The last table card goes onto a pile the player picks: the level is won,
// leads through its count-down to the map and is counted once (the chooser
// used to put a won level back into play, where it sat for good).
TEST(PileChooser, ThePickThatClearsTheTableWinsTheLevel)
{
    testreal::GameArchive archive;
    testsupport::TempRegistry registry;
    ObjectRef<User> user(new User());
    user->open("PileChooserTest");
    user->setInt("AutoPick", 0);
    RealGame g(user.get(), 3, 4);
    ASSERT_TRUE(g.loaded());
    ASSERT_TRUE(g.startLevel(6));
    ASSERT_TRUE(g.runDeal());
    g.frames(40);
    // The first sixth level explains itself first.
    if (g.buttonReady("tutorialbutton"))
        ASSERT_TRUE(g.clickButton("tutorialbutton"));
    TavriKestruneCanvas& c = g.canvas();
    TavriKestruneState& s = g.state();
    ASSERT_TRUE(s.isSixthLevel());
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModePlay);

    // One free card is left on the table; it fits piles 1 and 2 (of
    // different ranks, so both are offered), not pile 3.
    CardInfo* last = nullptr;
    for (int i = 0; i < s.table.count; ++i) {
        CardInfo* card = at(s.table, i);
        if (!card->inPlay || card->place != CardInfo::kPlaceTable)
            continue;
        if (!last && card->faceUp) {
            last = card;
            continue;
        }
        s.moveCardToPile(card->id, TavriKestruneState::kWasteList);
        if (auto* sprite = static_cast<RotateCardSprite*>(c.cardSprites.get(card->id)))
            sprite->setVisible(false);
    }
    ASSERT_NE(last, nullptr);
    last->rank = 5;
    const int tops[] = { 4, 6, 10 };
    for (int p = 0; p < TavriKestruneState::kPileCount; ++p) {
        ASSERT_GT(s.piles[p].count, 0);
        at(s.piles[p], s.piles[p].count - 1)->rank = tops[p];
    }
    s.updateUncovered();
    ASSERT_EQ(s.countTableCardsLeft(), 1);

    ASSERT_TRUE(g.clickCard(last->id));
    ASSERT_EQ(c.mode, TavriKestruneCanvas::kModePileChooser);
    ASSERT_TRUE(g.clickButton("cardchooser1"));
    EXPECT_EQ(s.countTableCardsLeft(), 0);
    EXPECT_TRUE(c.levelOver);
    EXPECT_FALSE(c.isInPlay()) << "mode " << c.mode;
    EXPECT_GE(g.framesUntil([&] { return c.mode == TavriKestruneCanvas::kModeMap; }, 1200), 0) << "mode " << c.mode;
    EXPECT_EQ(user->getInt("TavriEW6", 0), 1);
}

} // namespace
