// The saved game: the state as one byte record (a lead byte, 21 header
// integers, counted lists of 102-byte card records), stored as numbered
// 4096-byte values of the settings store, and read back only when whole and
// consistent.
#include "game/TavriKestruneState.h"

#include "engine/User.h"
#include "game/CardInfo.h"
#include "lang/ByteArray.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/ByteArrayOutputStream.h"
#include "lang/Synchronized.h"

#include <cstdint>
#include <cstring>
#include <set>

using lang::ByteArray;
using lang::ObjectRef;
using lang::String;
using lang::Vector;

namespace {

// Room for the record of an ordinary level.
constexpr int kInitialRecordRoom = 23000;
constexpr int kLastLevel = 78;
constexpr int kMaxDeckTier = 3;
constexpr int kPlainDeckSize = 52;
constexpr int kJokerDeckSize = 54;

void writeInt(lang::OutputStream& out, int value)
{
    auto bits = static_cast<uint32_t>(value);
    unsigned char bytes[4] = { static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24) };
    out.write(bytes, 4);
}

int intAt(const unsigned char* bytes)
{
    return static_cast<int>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
        | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

void writeList(lang::OutputStream& out, Vector& list)
{
    writeInt(out, list.count);
    for (int i = 0; i < list.count; ++i)
        TavriKestruneState::writeCard(out, static_cast<CardInfo*>(list.elementAtUnchecked(i)));
}

// Reads a record from memory; every read answers false once the bytes run
// out, so nothing is built from bytes that are not there.
class RecordReader {
public:
    RecordReader(const unsigned char* data, int length)
        : m_stream(data, length)
    {
    }

    int left() const { return m_stream.getSize() - m_stream.getPosition(); }

    bool readByte(int& value)
    {
        if (left() < 1)
            return false;
        value = m_stream.read();
        return true;
    }

    bool readInt(int& value)
    {
        unsigned char bytes[4];
        if (left() < 4 || m_stream.read(bytes, 0, 4) != 4)
            return false;
        value = intAt(bytes);
        return true;
    }

    // A count of card records and the records, appended to list; false when
    // the count is negative or more than the bytes left can hold.
    bool readList(Vector& list)
    {
        int count = 0;
        if (!readInt(count) || count < 0 || count > left() / TavriKestruneState::kCardRecordBytes)
            return false;
        for (int i = 0; i < count; ++i) {
            ObjectRef<CardInfo> card(TavriKestruneState::readCard(m_stream));
            if (!card)
                return false;
            list.addElement(card.get());
        }
        return true;
    }

private:
    lang::ByteArrayInputStream m_stream;
};

} // namespace

bool TavriKestruneState::saveGame()
{
    ByteArray record;
    writeRecord(record);
    return writeChunks(kSavedGameName, record);
}

void TavriKestruneState::writeRecord(ByteArray& out)
{
    ObjectRef<lang::ByteArrayOutputStream> stream(new lang::ByteArrayOutputStream(kInitialRecordRoom));
    stream->write(kLeadByte);
    const int header[] = { hardMode, level, deckTier, stage, stockRecycles, revealCount, fanAwayCount, bonusMeter,
        reservedA, tableCardCount, stockCardCount, noMoveCount, reservedB, cardWidth, cardHeight, score, deckSize, run,
        noMoveCount, reservedB, backDesign };
    for (int value : header)
        writeInt(*stream, value);
    writeList(*stream, table);
    if (isSixthLevel()) {
        for (Vector& list : piles)
            writeList(*stream, list);
    } else {
        writeList(*stream, stock);
        writeList(*stream, waste);
    }
    out.setLength(stream->count);
    if (stream->count > 0)
        std::memcpy(out.data, stream->buffer.data, static_cast<size_t>(stream->count));
}

void TavriKestruneState::writeCard(lang::OutputStream& out, CardInfo* card)
{
    const int fields[] = { card->x, card->y, card->initialX, card->initialY, card->slot, card->reserved, card->width,
        card->height, card->angle, card->id, card->suit, card->rank, card->value, card->powerUp, card->dealtPowerUp,
        card->dealtAngle, card->place };
    for (int value : fields)
        writeInt(out, value);
    out.write(card->faceUp ? 1 : 0);
    out.write(static_cast<int>(card->inPlay));
    const lang::Point* corners[] = { &card->topLeft, &card->topRight, &card->bottomLeft, &card->bottomRight };
    for (const lang::Point* corner : corners) {
        writeInt(out, corner->x);
        writeInt(out, corner->y);
    }
}

CardInfo* TavriKestruneState::readCard(lang::InputStream& in)
{
    unsigned char bytes[kCardRecordBytes];
    int got = 0;
    while (got < kCardRecordBytes) {
        int count = in.read(bytes, got, kCardRecordBytes - got);
        if (count <= 0)
            return nullptr;
        got += count;
    }
    CardInfo* card = new CardInfo();
    int* fields[] = { &card->x, &card->y, &card->initialX, &card->initialY, &card->slot, &card->reserved,
        &card->width, &card->height, &card->angle, &card->id, &card->suit, &card->rank, &card->value, &card->powerUp,
        &card->dealtPowerUp, &card->dealtAngle, &card->place };
    const unsigned char* next = bytes;
    for (int* field : fields) {
        *field = intAt(next);
        next += 4;
    }
    card->faceUp = *next++;
    card->inPlay = *next++;
    lang::Point* corners[] = { &card->topLeft, &card->topRight, &card->bottomLeft, &card->bottomRight };
    for (lang::Point* corner : corners) {
        corner->x = intAt(next);
        corner->y = intAt(next + 4);
        next += 8;
    }
    return card;
}

bool TavriKestruneState::writeChunks(const String& name, const ByteArray& data)
{
    // One transaction writes values 0 to 5 (empty ones included) and as many
    // more as a long record needs, and drops the values an earlier, longer
    // record left past the new end.
    // False when the store could not take the record (a locked, read-only or
    // full settings file): the saved game is the player's work, so the caller
    // says so. A state without a store has nowhere to keep it.
    return !settings || settings->setBlob(name, data, kFixedChunks);
}

bool TavriKestruneState::readChunks(const String& name, ByteArray& out)
{
    if (!settings)
        return false;
    ByteArray joined;
    ByteArray chunk;
    for (int k = 0;; ++k) {
        String path(name);
        path.append("\\");
        path.append(k);
        if (!settings->getBinary(path, chunk)) {
            if (k < kFixedChunks)
                return false;
            break;
        }
        int length = joined.length;
        joined.setLength(length + chunk.length);
        if (chunk.length > 0)
            std::memcpy(joined.data + length, chunk.data, static_cast<size_t>(chunk.length));
        // Past the longest record there is nothing a load could use.
        if (k >= kFixedChunks - 1 && joined.length > kMaxRecordBytes)
            break;
    }
    out.setLength(joined.length);
    if (joined.length > 0)
        std::memcpy(out.data, joined.data, static_cast<size_t>(joined.length));
    return true;
}

bool TavriKestruneState::loadGame()
{
    ByteArray record;
    if (!readChunks(kSavedGameName, record))
        return false;
    return loadRecord(record.data, record.length);
}

bool TavriKestruneState::loadRecord(const unsigned char* data, int length)
{
    if (!data || length <= 0 || length > kMaxRecordBytes || data[0] != kLeadByte)
        return false;
    RecordReader reader(data, length);
    int lead = 0;
    reader.readByte(lead);

    ObjectRef<TavriKestruneState> parsed(new TavriKestruneState(settings));
    TavriKestruneState& s = *parsed;
    int* header[] = { &s.hardMode, &s.level, &s.deckTier, &s.stage, &s.stockRecycles, &s.revealCount,
        &s.fanAwayCount, &s.bonusMeter, &s.reservedA, &s.tableCardCount, &s.stockCardCount, &s.noMoveCount,
        &s.reservedB, &s.cardWidth, &s.cardHeight, &s.score, &s.deckSize, &s.run, &s.noMoveCount, &s.reservedB,
        &s.backDesign };
    for (int* field : header) {
        if (!reader.readInt(*field))
            return false;
    }
    // The level decides which lists follow, so it must be one the game has.
    if (s.level < 1 || s.level > kLastLevel)
        return false;
    if (!reader.readList(s.table))
        return false;
    if (s.isSixthLevel()) {
        for (Vector& list : s.piles) {
            if (!reader.readList(list))
                return false;
        }
    } else if (!reader.readList(s.stock) || !reader.readList(s.waste)) {
        return false;
    }
    if (reader.left() != 0 || !s.isConsistent())
        return false;
    takeRecord(parsed.get());
    return true;
}

// Card ids index the canvas's card sprites and values pick their faces, so a
// record is taken only when every one of them is one the game can make.
bool TavriKestruneState::isConsistent()
{
    if (hardMode != 0 && hardMode != 1)
        return false;
    if (deckSize != kPlainDeckSize && deckSize != kJokerDeckSize)
        return false;
    if (deckTier < 1 || deckTier > kMaxDeckTier)
        return false;
    int cardCount = deckSize * deckTier;
    // A played table card leaves a gone record beside its copy in play, so
    // ids are unique among the records in play and among the gone ones.
    std::set<int> inPlayIds;
    std::set<int> goneIds;
    auto check = [&](Vector& list, int place, bool goneAllowed) {
        for (int i = 0; i < list.count; ++i) {
            auto* card = static_cast<CardInfo*>(list.elementAtUnchecked(i));
            bool gone = goneAllowed && card->place == CardInfo::kPlaceGone;
            if (!gone && card->place != place)
                return false;
            if (card->id < 0 || card->id >= cardCount)
                return false;
            if (card->value < 0 || card->value >= deckSize)
                return false;
            CardInfo face;
            setFace(&face, card->value, deckSize);
            if (face.suit != card->suit || face.rank != card->rank)
                return false;
            if (!(gone ? goneIds : inPlayIds).insert(card->id).second)
                return false;
        }
        return true;
    };
    if (!check(table, CardInfo::kPlaceTable, true))
        return false;
    if (isSixthLevel()) {
        for (int p = 0; p < kPileCount; ++p) {
            if (!check(piles[p], CardInfo::kPlacePile1 + p, false))
                return false;
        }
        return true;
    }
    return check(stock, CardInfo::kPlaceStock, false) && check(waste, CardInfo::kPlaceWaste, false);
}

// The header's fields and the lists' records of a checked record; the undo
// snapshot, the fit flags, the layout manager and the generator stay.
void TavriKestruneState::takeRecord(TavriKestruneState* parsed)
{
    hardMode = parsed->hardMode;
    level = parsed->level;
    deckTier = parsed->deckTier;
    stage = parsed->stage;
    stockRecycles = parsed->stockRecycles;
    revealCount = parsed->revealCount;
    fanAwayCount = parsed->fanAwayCount;
    bonusMeter = parsed->bonusMeter;
    reservedA = parsed->reservedA;
    tableCardCount = parsed->tableCardCount;
    stockCardCount = parsed->stockCardCount;
    noMoveCount = parsed->noMoveCount;
    reservedB = parsed->reservedB;
    cardWidth = parsed->cardWidth;
    cardHeight = parsed->cardHeight;
    score = parsed->score;
    deckSize = parsed->deckSize;
    run = parsed->run;
    backDesign = parsed->backDesign;
    auto append = [](Vector& from, Vector& to) {
        for (int i = 0; i < from.count; ++i)
            to.addElement(from.elementAtUnchecked(i));
    };
    append(parsed->table, table);
    append(parsed->stock, stock);
    append(parsed->waste, waste);
    for (int p = 0; p < kPileCount; ++p)
        append(parsed->piles[p], piles[p]);
}
