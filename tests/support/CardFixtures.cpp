// Card sheets and back strips whose pixels name their cells.
#include "support/CardFixtures.h"

#include "platform/Image.h"

namespace testsupport {

namespace {

// Paints card sheets and back strips in which each cell has one flat colour made from its
// position, so a drawn pixel leads back to its cell.
constexpr int kSheetRows = 4;

} // namespace

uint32_t cellColour(int column, int row)
{
    // Column 2, row 1 gives 0xFF000302. Red stays 0 here and is 0x40 for backs, so the two kinds
    // can't be confused.
    return 0xFF000000u | uint32_t(column + 1) << 8 | uint32_t(row + 1);
}

uint32_t backColour(int design)
{
    return 0xFF400000u | uint32_t(design + 1);
}

lang::Image* makeSheet(int columns)
{
    auto* sheet = new lang::Image(columns * kCardCellWidth, kSheetRows * kCardCellHeight, 1, false);
    // Integer division finds the cell: px 7 with cells 3 wide is column 2.
    for (int py = 0; py < sheet->getHeight(); ++py)
        for (int px = 0; px < sheet->getWidth(); ++px)
            sheet->getPixels()[py * sheet->getWidth() + px] = cellColour(px / kCardCellWidth, py / kCardCellHeight);
    return sheet;
}

lang::Image* makeStrip(int designs)
{
    auto* strip = new lang::Image(kCardCellWidth, designs * kCardCellHeight, 1, false);
    for (int py = 0; py < strip->getHeight(); ++py)
        for (int px = 0; px < kCardCellWidth; ++px)
            strip->getPixels()[py * kCardCellWidth + px] = backColour(py / kCardCellHeight);
    return strip;
}

} // namespace testsupport
