// Our own GIF decoder (GIF87a and GIF89a, the first image only): header,
// colour tables, the blocks up to the first image, LZW with fixed 4096-entry
// tables, and interlaced rows, into a canvas of palette indices.
#pragma once

#include "platform/ByteReader.h"

#include <cstdint>
#include <memory>

namespace lang {

class GifDecoder {
public:
    GifDecoder(const uint8_t* bytes, size_t length);

    GifDecoder(const GifDecoder&) = delete;
    GifDecoder& operator=(const GifDecoder&) = delete;

    // The signature, the logical screen descriptor and the global colour
    // table; makes the index canvas (every index 0).
    bool readHeader();
    // The blocks up to the first image, whose indices it places into the
    // canvas and whose colour table becomes the palette.
    bool readImage();

    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    // -1 when no graphic control extension named one.
    int transparentIndex() const { return m_transparentIndex; }
    const uint8_t* canvasRow(int y) const { return m_canvas.get() + size_t(y) * size_t(m_canvasStride); }
    // 256 words 0x00RRGGBB; entries past the image's colour table are 0.
    const uint32_t* palette() const { return m_palette; }

    static constexpr int kMaxCodes = 4096;
    static constexpr int kMaxCodeBits = 12;

private:
    // Where the next decoded index of the frame goes.
    struct FrameCursor {
        uint8_t* line; // the canvas row of the current frame row, or null
        int64_t remaining; // indices still expected
        int x;
        int row;
        int pass; // interlace pass 0-3, or -1 for a plain image
        int width;
        int height;
        int visibleWidth; // columns of the frame inside the screen
        int left;
        int top;
    };

    bool readColorTable(int sizeBits, uint8_t* table, int& entries);
    bool readExtension();
    bool readFrame();
    bool decodeLZW(FrameCursor& cursor);
    // Handles one code; false ends the decoding.
    bool emitCode(int code, FrameCursor& cursor);
    void convertPalette(const uint8_t* table, int entries);
    void startFrame(FrameCursor& cursor, int left, int top, int width, int height, bool interlaced);
    void nextRow(FrameCursor& cursor);
    void locateLine(FrameCursor& cursor);
    inline void putIndex(FrameCursor& cursor, uint8_t index);
    // Moves the string on the stack (its last byte at the bottom) into the frame.
    void popStack(FrameCursor& cursor, int top);

    ByteReader m_reader;

    uint8_t m_globalTable[256 * 3] {};
    int m_globalEntries { 0 };
    uint8_t m_localTable[256 * 3] {};
    int m_localEntries { 0 };
    uint32_t m_palette[256] {};

    // LZW state: the tables and the stack are zeroed, so corrupt data can
    // only ever read defined entries.
    uint16_t m_prefix[kMaxCodes] {};
    uint8_t m_suffix[kMaxCodes] {};
    uint8_t m_stack[kMaxCodes] {};
    int m_codeSize { 0 };
    int m_codeMask { 0 };
    int m_clearCode { 0 };
    int m_endCode { 0 };
    int m_nextCode { 0 };
    int m_oldCode { -1 };
    int m_firstChar { 0 };
    int m_rootSize { 0 };

    int m_screenWidth { 0 };
    int m_screenHeight { 0 };
    int m_transparentIndex { -1 };
    bool m_hasGlobalTable { false };
    int m_globalTableBits { 0 };

    std::unique_ptr<uint8_t[]> m_canvas;
    int m_canvasStride { 0 };
};

} // namespace lang
