// Small game states for the state and saved-game tests: cards put straight
// into a list, a layout made in memory, and a text that names every field of
// a state so two states compare in one assertion.
#pragma once

#include "game/CardInfo.h"
#include "game/LayoutInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/Vector.h"

#include <string>
#include <vector>

namespace testsupport {

// A card with that id and value (suit and rank by the value rule of a
// 54-card deck), placed and appended to list; borrowed from the list.
CardInfo* addCard(lang::Vector& list, int id, int value, int place, bool faceUp = true);

// A value whose rank is `rank` (14: a joker).
int valueOfRank(int rank, int suit = 0);

struct Position {
    int x;
    int y;
    int angle;
};
// A new layout (one reference for the caller) with these card positions.
LayoutInfo* makeLayout(const std::vector<Position>& positions);

// Every field of a card record, in a fixed order.
std::string describe(const CardInfo& card);
// The header fields the saved game carries and every record of every list.
std::string describe(TavriKestruneState& state);
// Every record of every list.
std::string describeCards(TavriKestruneState& state);

} // namespace testsupport
