// The reveal through the real game (built archive, data script, dialogs and
// layouts): which table cards count as covered while it shows.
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

RotateCardSprite* spriteOf(TavriKestruneCanvas& c, int id)
{
    return static_cast<RotateCardSprite*>(c.cardSprites.get(id));
}

// A table card that lies partly under the waste pile, where table cards
// played earlier now lie: those cards have left the table and cover none of
// it, so while a reveal shows the card is free and a click plays it (it used
// to count as covered, and a level whose last card lay there could not go
// on).
TEST(Reveal, CardsPlayedOffTheTableCoverNoTableCard)
{
    testreal::GameArchive archive;
    testsupport::TempRegistry registry;
    ObjectRef<User> user(new User());
    user->open("RevealTest");
    RealGame g(user.get(), 3, 4);
    ASSERT_TRUE(g.loaded());
    ASSERT_TRUE(g.startLevel(3));
    ASSERT_TRUE(g.runDeal());
    g.frames(40);
    TavriKestruneCanvas& c = g.canvas();
    TavriKestruneState& s = g.state();

    // The free card with the lowest id, and the table card of the highest.
    CardInfo* free = nullptr;
    CardInfo* played = nullptr;
    for (int i = 0; i < s.table.count; ++i) {
        CardInfo* card = at(s.table, i);
        if (!card->inPlay || card->place != CardInfo::kPlaceTable)
            continue;
        if (!free && card->faceUp && c.isUncovered(-2, card->id))
            free = card;
        played = card;
    }
    ASSERT_NE(free, nullptr);
    ASSERT_NE(played, free);
    ASSERT_GT(played->id, free->id);

    // The other card is played onto the waste, whose pile reaches over the
    // free card's lower edge; the free card fits on it.
    s.moveCardToPile(played->id, TavriKestruneState::kWasteList);
    RotateCardSprite* freeSprite = spriteOf(c, free->id);
    RotateCardSprite* wasteSprite = spriteOf(c, played->id);
    wasteSprite->setLocation(freeSprite->x, freeSprite->y + c.cardHeight - 20);
    wasteSprite->tagFlag = false;
    wasteSprite->setVisible(true);
    g.frame();
    ASSERT_EQ(wasteSprite->getMoveSteps(), 0);
    free->rank = played->rank == 13 ? 12 : played->rank + 1;
    EXPECT_TRUE(c.isUncovered(-2, free->id));

    ASSERT_TRUE(g.buttonReady("reshufflebtn"));
    ASSERT_TRUE(g.clickButton("reshufflebtn"));
    ASSERT_TRUE(c.revealShown);
    ASSERT_TRUE(g.clickCard(free->id));
    EXPECT_FALSE(c.revealShown);
    ASSERT_GT(s.waste.count, 0);
    EXPECT_EQ(at(s.waste, s.waste.count - 1)->id, free->id) << "the free card is played";
}

} // namespace
