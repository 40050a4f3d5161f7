// Card sheets and back strips for the card sprite tests: every cell (and
// every back design) is filled with a colour that names it, so a test can
// read back which cell a card drew.
#pragma once

#include <cstdint>

namespace lang {
class Image;
}

namespace testsupport {

constexpr int kCardCellWidth = 3;
constexpr int kCardCellHeight = 2;

// The colour of sheet cell (column, row) and of back design `design`.
uint32_t cellColour(int column, int row);
uint32_t backColour(int design);
// A sheet of `columns` x 4 cells of kCardCellWidth x kCardCellHeight pixels.
lang::Image* makeSheet(int columns);
// A strip of `designs` back designs, one a row, each a card high.
lang::Image* makeStrip(int designs);

} // namespace testsupport
