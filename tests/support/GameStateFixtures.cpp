/*
 * Builds card records and layouts in memory and turns whole states into text, so that a test can
 * compare two states as strings. Input comes from addCard, whose face values valueOfRank can
 * supply, and from makeLayout. For output, the state's describe writes a header line and then
 * calls describeCards, which prints each list through the card's describe. Field and list order
 * are fixed, so equal text means equal printed fields.
 */
#include "support/GameStateFixtures.h"

#include "lang/Synchronized.h"

#include <sstream>

namespace testsupport {

// The first two constructor arguments follow the id, 103 and 203 for id 3, so cards with different
// ids differ there too. The local reference ends on return and the list's keeps the card alive.
CardInfo* addCard(lang::Vector& list, int id, int value, int place, bool faceUp)
{
    lang::ObjectRef<CardInfo> card(new CardInfo(100 + id, 200 + id, 64, 88, 0, value));
    card->id = id;
    TavriKestruneState::setFace(card.get(), value, 54);
    card->place = place;
    card->faceUp = faceUp ? 1 : 0;
    list.addElement(card.get());
    return card.get();
}

int valueOfRank(int rank, int suit)
{
    // Rank 1 of suit 0 gives 0 and rank 13 of suit 3 gives 51; jokers give 52 or 53 by the suit's
    // parity.
    return rank == CardInfo::kJokerRank ? 52 + suit % 2 : suit * 13 + rank - 1;
}

LayoutInfo* makeLayout(const std::vector<Position>& positions)
{
    auto* layout = new LayoutInfo;
    layout->positions.setLength(static_cast<int>(positions.size()) * LayoutInfo::kIntsPerCard);
    for (size_t i = 0; i < positions.size(); ++i) {
        // Records lie end to end in one int array, so card i starts at i * kIntsPerCard.
        int* p = layout->positions.data + i * LayoutInfo::kIntsPerCard;
        p[LayoutInfo::kX] = positions[i].x;
        p[LayoutInfo::kY] = positions[i].y;
        p[LayoutInfo::kAngle] = positions[i].angle;
    }
    layout->cardCount = static_cast<int>(positions.size());
    return layout;
}

std::string describe(const CardInfo& c)
{
    std::ostringstream text;
    // The flags go through int so that they print as digits even if a character-sized type holds
    // them.
    text << "{x" << c.x << " y" << c.y << " ix" << c.initialX << " iy" << c.initialY << " slot" << c.slot << " res"
         << c.reserved << " w" << c.width << " h" << c.height << " a" << c.angle << " id" << c.id << " s" << c.suit
         << " r" << c.rank << " v" << c.value << " pu" << c.powerUp << " da" << c.dealtAngle << " dpu"
         << c.dealtPowerUp << " pl" << c.place << " up" << int(c.faceUp) << " in" << int(c.inPlay) << " tl"
         << c.topLeft.x << "," << c.topLeft.y << " tr" << c.topRight.x << "," << c.topRight.y << " bl"
         << c.bottomLeft.x << "," << c.bottomLeft.y << " br" << c.bottomRight.x << "," << c.bottomRight.y << "}";
    return text.str();
}

std::string describe(TavriKestruneState& s)
{
    std::ostringstream text;
    text << "hard" << s.hardMode << " level" << s.level << " tier" << s.deckTier << " stage" << s.stage << " recycles"
         << s.stockRecycles << " fan" << s.fanAwayCount << " reveal" << s.revealCount << " meter" << s.bonusMeter
         << " resA" << s.reservedA << " tables" << s.tableCardCount << " stocks" << s.stockCardCount << " nomove"
         << s.noMoveCount << " resB" << s.reservedB << " size" << s.cardWidth << "x" << s.cardHeight << " score"
         << s.score << " deck" << s.deckSize << " run" << s.run << " back" << s.backDesign << "\n";
    text << describeCards(s);
    return text.str();
}

std::string describeCards(TavriKestruneState& s)
{
    std::ostringstream text;
    lang::Vector* lists[] = { &s.table, &s.stock, &s.waste, &s.piles[0], &s.piles[1], &s.piles[2] };
    for (lang::Vector* list : lists) {
        // An empty list still prints "[]", so each list keeps its own line.
        text << "[";
        for (int i = 0; i < list->count; ++i)
            text << describe(*static_cast<CardInfo*>(list->elementAtUnchecked(i)));
        text << "]\n";
    }
    return text.str();
}

} // namespace testsupport
