// The model of one game in progress: every card in one of six lists (table,
// stock, waste, three reserve piles), the level and its deck, the player's
// counters, the rules of what may be played where, the undo snapshot and the
// saved game. It draws nothing; the game canvas keeps its sprites in step.
#pragma once

#include "lang/Random.h"
#include "lang/String.h"
#include "lang/Vector.h"

class CardInfo;
class LayoutInfo;
class LayoutManager;
class User;

namespace lang {
class ByteArray;
class InputStream;
class OutputStream;
}

class TavriKestruneState : public lang::Object {
public:
    // Pile numbers, shared with the game canvas.
    static constexpr int kStockList = -1;
    static constexpr int kWasteList = 0;
    static constexpr int kPileCount = 3; // reserve piles 1 to 3

    // The saved game's record and its storage.
    static constexpr const char* kSavedGameName = "TavriKestrune";
    static constexpr int kLeadByte = 59;
    static constexpr int kHeaderBytes = 85;
    static constexpr int kCardRecordBytes = 102;
    static constexpr int kChunkBytes = 4096;
    // Values 0 to 5 are always written, so a record that fits them reads
    // back wherever six values are expected.
    static constexpr int kFixedChunks = 6;
    // The longest record a legal game can produce: every dealt card in play
    // (three decks of 54) plus a gone record for each table card of the
    // largest layout the reader accepts, in four counted lists.
    static constexpr int kMaxRecordCards = 3 * 54 + 2 * 269;
    static constexpr int kMaxRecordBytes = kHeaderBytes + 4 * 4 + kCardRecordBytes * kMaxRecordCards;

    explicit TavriKestruneState(User* settings);
    ~TavriKestruneState() override;

    TavriKestruneState(const TavriKestruneState&) = delete;
    TavriKestruneState& operator=(const TavriKestruneState&) = delete;

    void reset();
    void setCardSize(int width, int height);
    void updateDeckSize();

    // Queries.
    int getListCount(int list);
    CardInfo* getPileCard(int list, int index);
    bool getTopCardId(int list, int* id);
    int getStockCardId(int index);
    CardInfo* tableCardAt(int index);
    CardInfo* findTableOrStockCard(int id);
    CardInfo* findCard(int id);
    int getCardAngle(int id);
    bool isCardFaceUp(int id);
    int getCardX(int id);
    int getCardY(int id);
    int countTableCardsLeft();
    bool hasMoves();
    bool canPlayOnWaste(int id, int* aceKingFlag);
    bool canPlayOnPiles(int id, int* aceKingFlag);
    int countFittingPiles();
    void getFittingPiles(int* first, int* second);
    int choosePile(bool preferNonJoker);
    CardInfo* pickPlainStockCard();

    // Changes.
    void deal(LayoutInfo* layout, int stockCount);
    void shuffle();
    void updateUncovered();
    bool drawFromStock();
    bool returnWasteToStock();
    void moveCardToPile(int id, int list);
    void dropStockTop();
    void revealAll();
    void clearWasteAndPiles();
    // Sixth levels: the last three table cards onto piles 1 to 3, and back
    // onto the table (to deal again when the filled piles leave no move).
    void fillReservePiles();
    void returnReservePiles();
    bool takeUndoSnapshot();
    void clearUndo();
    // A new state for undo (one reference for the caller).
    TavriKestruneState* clone();

    // The saved game.
    bool saveGame();
    bool loadGame();
    bool writeChunks(const lang::String& name, const lang::ByteArray& data);
    bool readChunks(const lang::String& name, lang::ByteArray& out);
    static void writeCard(lang::OutputStream& out, CardInfo* card);
    // A new record from the next 102 bytes; null when fewer are left.
    static CardInfo* readCard(lang::InputStream& in);
    // The saved record of this state.
    void writeRecord(lang::ByteArray& out);
    // Takes the state in a saved record when it is whole and consistent;
    // otherwise false, and nothing changes.
    bool loadRecord(const unsigned char* data, int length);

    // Whether the rank fits on the top rank; Ace and King connect only in
    // easy mode.
    static bool ranksFit(int rank, int topRank, bool easy);
    // Suit and rank of a card value in a deck of that size.
    static void setFace(CardInfo* card, int value, int deckSize);

    bool isSixthLevel() const { return level % 6 == 0; }
    lang::Vector& pile(int number) { return piles[number - 1]; }

    LANG_CLASS(TavriKestruneState, Object)

    int hardMode { 0 };
    int level { 0 };
    int deckTier { 1 };
    int stage { 1 };
    int stockRecycles { 0 };
    int fanAwayCount { 2 };
    int revealCount { 1 };
    int bonusMeter { 0 };
    int reservedA { 0 };
    int tableCardCount { 0 };
    int stockCardCount { 0 };
    int noMoveCount { 0 };
    int reservedB { 0 };
    int cardWidth { 0 };
    int cardHeight { 0 };
    int score { 0 };
    int deckSize { 0 };
    int run { 0 };
    TavriKestruneState* undoSnapshot { nullptr };
    lang::Vector table;
    lang::Vector stock;
    lang::Vector waste;
    lang::Vector piles[kPileCount];
    int backDesign { 0 };
    lang::Random random;
    User* settings { nullptr };
    int pileFits[kPileCount] {};
    LayoutManager* layoutManager { nullptr };

private:
    bool fitsTop(CardInfo* card, CardInfo* top, bool easy);
    bool isConsistent();
    void takeRecord(TavriKestruneState* parsed);
};
