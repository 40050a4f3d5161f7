// The GIF decoder and Image::decodeGIF, which turns its index canvas into a
// DIB section of ARGB words.
#include "platform/GifDecoder.h"

#include "platform/EncodedBytes.h"
#include "platform/Image.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace lang {

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr int kGraphicControlLength = 4;
constexpr int kScreenDescriptorLength = 7;
constexpr int kImageDescriptorLength = 9;
constexpr uint8_t kColorTableFlag = 0x80;
constexpr uint8_t kInterlacedFlag = 0x40;
constexpr uint8_t kTableSizeBits = 0x07;
constexpr int kMinRootSize = 1;
// A larger root size leaves no room in the 4096-entry tables.
constexpr int kMaxRootSize = 11;

constexpr int kInterlacePasses = 4;
constexpr int kInterlaceRowStarts[kInterlacePasses] = { 0, 4, 2, 1 };
constexpr int kInterlaceRowStrides[kInterlacePasses] = { 8, 8, 4, 2 };

constexpr uint32_t kOpaque = 0xFF000000u;

} // namespace

GifDecoder::GifDecoder(const uint8_t* bytes, size_t length)
    : m_reader(bytes, length)
{
}

bool GifDecoder::readHeader()
{
    uint8_t signature[6];
    if (!m_reader.read(signature, sizeof signature))
        return false;
    if (std::memcmp(signature, "GIF", 3) != 0
        || (std::memcmp(signature + 3, "87a", 3) != 0 && std::memcmp(signature + 3, "89a", 3) != 0))
        return false;

    const uint8_t* screen = m_reader.take(kScreenDescriptorLength);
    if (!screen)
        return false;
    m_screenWidth = screen[0] | screen[1] << 8;
    m_screenHeight = screen[2] | screen[3] << 8;
    uint8_t flags = screen[4];
    m_transparentIndex = -1;
    m_hasGlobalTable = flags & kColorTableFlag;
    m_globalTableBits = (flags & kTableSizeBits) + 1;
    if (m_hasGlobalTable && !readColorTable(m_globalTableBits, m_globalTable, m_globalEntries))
        return false;

    if (!Image::sizeAllowed(m_screenWidth, m_screenHeight))
        return false;
    // Every index starts at 0: pixels the image does not cover, and those
    // after an early end of its data, take palette entry 0.
    m_canvasStride = (m_screenWidth + 3) & ~3;
    m_canvas.reset(new (std::nothrow) uint8_t[size_t(m_canvasStride) * size_t(m_screenHeight)]());
    return m_canvas != nullptr;
}

bool GifDecoder::readColorTable(int sizeBits, uint8_t* table, int& entries)
{
    entries = 1 << sizeBits;
    return m_reader.read(table, size_t(entries) * 3);
}

bool GifDecoder::readImage()
{
    for (;;) {
        uint8_t introducer;
        if (!m_reader.readByte(introducer))
            return false;
        switch (introducer) {
        case 0x00:
            continue;
        case kExtensionIntroducer:
            if (!readExtension())
                return false;
            continue;
        case kImageSeparator:
            return readFrame();
        default: // the trailer, or anything else: no image
            return false;
        }
    }
}

bool GifDecoder::readExtension()
{
    uint8_t label;
    if (!m_reader.readByte(label))
        return false;
    bool first = true;
    for (;;) {
        uint8_t size;
        if (!m_reader.readByte(size))
            return false;
        if (size == 0)
            return true;
        const uint8_t* data = m_reader.take(size);
        if (!data)
            return false;
        // A later graphic control extension without the flag keeps the index.
        if (label == kGraphicControlLabel && first && size >= kGraphicControlLength && (data[0] & 1))
            m_transparentIndex = data[3];
        first = false;
    }
}

bool GifDecoder::readFrame()
{
    const uint8_t* descriptor = m_reader.take(kImageDescriptorLength);
    if (!descriptor)
        return false;
    int left = descriptor[0] | descriptor[1] << 8;
    int top = descriptor[2] | descriptor[3] << 8;
    int width = descriptor[4] | descriptor[5] << 8;
    int height = descriptor[6] | descriptor[7] << 8;
    uint8_t flags = descriptor[8];
    bool hasLocalTable = flags & kColorTableFlag;
    if (!hasLocalTable && !m_hasGlobalTable)
        return false;
    if (hasLocalTable && !readColorTable((flags & kTableSizeBits) + 1, m_localTable, m_localEntries))
        return false;
    // A frame is held to the image size limits too: its data could otherwise
    // make the decoder produce billions of indices that it then drops.
    if (width > Image::kMaxSide || height > Image::kMaxSide || int64_t(width) * height > Image::kMaxPixels)
        return false;

    FrameCursor cursor;
    startFrame(cursor, left, top, width, height, flags & kInterlacedFlag);
    if (!decodeLZW(cursor))
        return false;
    if (hasLocalTable)
        convertPalette(m_localTable, m_localEntries);
    else
        convertPalette(m_globalTable, m_globalEntries);
    return true;
}

void GifDecoder::convertPalette(const uint8_t* table, int entries)
{
    std::fill(std::begin(m_palette), std::end(m_palette), 0u);
    for (int i = 0; i < entries; ++i)
        m_palette[i] = uint32_t(table[i * 3]) << 16 | uint32_t(table[i * 3 + 1]) << 8 | table[i * 3 + 2];
}

void GifDecoder::startFrame(FrameCursor& cursor, int left, int top, int width, int height, bool interlaced)
{
    cursor.remaining = int64_t(width) * height;
    cursor.x = 0;
    cursor.row = 0;
    cursor.pass = interlaced ? 0 : -1;
    cursor.width = width;
    cursor.height = height;
    cursor.left = left;
    cursor.top = top;
    cursor.visibleWidth = std::clamp(m_screenWidth - left, 0, width);
    locateLine(cursor);
}

void GifDecoder::locateLine(FrameCursor& cursor)
{
    int screenRow = cursor.top + cursor.row;
    if (cursor.row < cursor.height && screenRow < m_screenHeight && cursor.visibleWidth > 0)
        cursor.line = m_canvas.get() + size_t(screenRow) * size_t(m_canvasStride) + size_t(cursor.left);
    else
        cursor.line = nullptr;
}

void GifDecoder::nextRow(FrameCursor& cursor)
{
    cursor.x = 0;
    if (cursor.pass < 0) {
        ++cursor.row;
    } else {
        cursor.row += kInterlaceRowStrides[cursor.pass];
        while (cursor.row >= cursor.height && cursor.pass < kInterlacePasses - 1) {
            ++cursor.pass;
            cursor.row = kInterlaceRowStarts[cursor.pass];
        }
    }
    locateLine(cursor);
}

inline void GifDecoder::putIndex(FrameCursor& cursor, uint8_t index)
{
    // Output beyond width x height indices is dropped, as are the parts of
    // the frame outside the logical screen.
    if (cursor.remaining <= 0)
        return;
    --cursor.remaining;
    if (cursor.line && cursor.x < cursor.visibleWidth)
        cursor.line[cursor.x] = index;
    if (++cursor.x == cursor.width)
        nextRow(cursor);
}

bool GifDecoder::decodeLZW(FrameCursor& cursor)
{
    uint8_t rootSize;
    if (!m_reader.readByte(rootSize) || rootSize < kMinRootSize || rootSize > kMaxRootSize)
        return false;
    m_rootSize = rootSize;
    m_clearCode = 1 << m_rootSize;
    m_endCode = m_clearCode + 1;
    m_nextCode = m_clearCode + 2;
    m_codeSize = m_rootSize + 1;
    m_codeMask = (1 << m_codeSize) - 1;
    m_oldCode = -1;
    for (int code = 0; code < m_clearCode; ++code) {
        m_prefix[code] = 0;
        m_suffix[code] = uint8_t(code);
    }

    // Codes are packed least-significant bit first across the sub-blocks.
    // Data that ends early (no terminating block) ends the image there.
    uint32_t accumulator = 0;
    int bitCount = 0;
    for (;;) {
        uint8_t blockSize;
        if (!m_reader.readByte(blockSize) || blockSize == 0)
            return true;
        const uint8_t* block = m_reader.take(blockSize);
        if (!block)
            return true;
        for (int i = 0; i < blockSize; ++i) {
            accumulator |= uint32_t(block[i]) << bitCount;
            bitCount += 8;
            while (bitCount >= m_codeSize) {
                int code = int(accumulator & uint32_t(m_codeMask));
                accumulator >>= m_codeSize;
                bitCount -= m_codeSize;
                if (!emitCode(code, cursor))
                    return true;
            }
        }
        if (cursor.remaining <= 0)
            return true;
    }
}

bool GifDecoder::emitCode(int code, FrameCursor& cursor)
{
    if (code == m_endCode)
        return false;
    if (code == m_clearCode) {
        m_codeSize = m_rootSize + 1;
        m_codeMask = (1 << m_codeSize) - 1;
        m_nextCode = m_clearCode + 2;
        m_oldCode = -1;
        return true;
    }
    if (m_oldCode < 0) {
        // The first code after a clear must be a root; anything above the
        // clear code names no entry yet, so the data is corrupt.
        if (code > m_clearCode)
            return false;
        putIndex(cursor, m_suffix[code]);
        m_oldCode = code;
        m_firstChar = code;
        return true;
    }
    if (code > m_nextCode)
        return false;

    // Walk the string from its last byte to its first onto the stack. The
    // tables are read through locals: the byte stores would otherwise make
    // the compiler reload every member after each one.
    const uint16_t* prefix = m_prefix;
    const uint8_t* suffix = m_suffix;
    uint8_t* stack = m_stack;
    const int clearCode = m_clearCode;
    int top = 0;
    int current = code;
    if (code == m_nextCode) {
        stack[top++] = uint8_t(m_firstChar);
        current = m_oldCode;
    }
    while (current > clearCode) {
        if (top >= kMaxCodes)
            return false;
        stack[top++] = suffix[current];
        current = prefix[current];
    }
    if (top >= kMaxCodes)
        return false;
    uint8_t firstByte = suffix[current];
    stack[top++] = firstByte;

    // Once the table is full, codes still decode but no entry is added until
    // the next clear code.
    if (m_nextCode < kMaxCodes) {
        m_prefix[m_nextCode] = uint16_t(m_oldCode);
        m_suffix[m_nextCode] = firstByte;
        ++m_nextCode;
        if ((m_nextCode & m_codeMask) == 0 && m_nextCode < kMaxCodes) {
            ++m_codeSize;
            m_codeMask = 2 * m_codeMask + 1;
        }
    }
    m_firstChar = firstByte;
    m_oldCode = code;
    popStack(cursor, top);
    return true;
}

void GifDecoder::popStack(FrameCursor& cursor, int top)
{
    const uint8_t* stack = m_stack;
    // The common case: the whole string lands inside one visible row.
    int x = cursor.x;
    if (cursor.line && top <= cursor.remaining && x + top <= cursor.visibleWidth) {
        uint8_t* out = cursor.line + x;
        for (int i = 0; i < top; ++i)
            out[i] = stack[top - 1 - i];
        cursor.x = x + top;
        cursor.remaining -= top;
        if (cursor.x == cursor.width)
            nextRow(cursor);
        return;
    }
    while (top > 0)
        putIndex(cursor, stack[--top]);
}

bool Image::decodeGIF(const void* bytes, int length, DibSection** dib, uint32_t** pixels, bool* hasAlpha)
{
    EncodedBytes encoded(bytes, length);
    if (!encoded.ok())
        return false;
    auto decoder = std::make_unique<GifDecoder>(encoded.data(), encoded.size());
    if (!decoder->readHeader() || !decoder->readImage())
        return false;

    int width = decoder->screenWidth();
    int height = decoder->screenHeight();
    DibSection* section = DibSection::create(width, height);
    if (!section)
        return false;
    uint32_t table[256];
    const uint32_t* palette = decoder->palette();
    for (int i = 0; i < 256; ++i)
        table[i] = kOpaque | palette[i];
    int transparent = decoder->transparentIndex();
    if (transparent >= 0)
        table[transparent] = 0;
    for (int y = 0; y < height; ++y) {
        const uint8_t* indices = decoder->canvasRow(y);
        uint32_t* out = section->bits() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            out[x] = table[indices[x]];
    }
    *dib = section;
    *pixels = section->bits();
    *hasAlpha = transparent != -1;
    return true;
}

} // namespace lang
