// Feeds arbitrary bytes to the saved-game loader as a stored record. A record
// it takes must make a state the rules can work on, and must save and load
// again.
#include "game/CardInfo.h"
#include "game/TavriKestruneState.h"
#include "lang/ByteArray.h"
#include "lang/Synchronized.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(TavriKestruneState::kMaxRecordBytes) + 1)
        return 0;
    lang::ObjectRef<TavriKestruneState> state(new TavriKestruneState(nullptr));
    if (!state->loadRecord(data, static_cast<int>(size)))
        return 0;

    // Ids index the canvas's card sprites: walk them the way it does.
    int cards = state->deckSize * state->deckTier;
    for (int id = 0; id < cards; ++id) {
        state->getCardAngle(id);
        state->isCardFaceUp(id);
        state->getCardX(id);
    }
    state->updateUncovered();
    state->hasMoves();
    for (int i = 0; i < state->table.count; ++i) {
        int aceKing = 0;
        int id = state->tableCardAt(i)->id;
        state->canPlayOnWaste(id, &aceKing);
        state->canPlayOnPiles(id, &aceKing);
    }
    state->pickPlainStockCard();
    state->takeUndoSnapshot();

    lang::ByteArray record;
    state->writeRecord(record);
    lang::ObjectRef<TavriKestruneState> again(new TavriKestruneState(nullptr));
    if (!again->loadRecord(record.data, record.length))
        std::abort();
    return 0;
}
