// The one picture type: a 32-bit ARGB pixel buffer (0xAARRGGBB, rows top-down,
// stride width x 4) with the name it was loaded from, so that it can drop its
// pixels and load them again. Decodes GIF (our own decoder), PNG and JPEG.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <atomic>
#include <cstdint>

namespace lang {

class CDC;
class Graphics;

// Stands for a GDI DIB section: 32-bit top-down pixel memory of a fixed size
// that a memory device context draws into. Like the system's DIB sections its
// memory starts zero-filled.
class DibSection {
public:
    // Null when the size is refused (Image::sizeAllowed) or memory runs out.
    static DibSection* create(int width, int height);
    ~DibSection();

    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    uint32_t* bits() const { return m_bits; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    DibSection(uint32_t* bits, int width, int height);

    uint32_t* m_bits;
    int m_width;
    int m_height;
};

class Image : public Object {
public:
    // Decodes an encoded image held in memory; the name stays empty, so the
    // image cannot reload after a flush.
    Image(const void* bytes, int length);
    // Keeps the name and reads and decodes it at once. The whole name is one
    // resource: a "|" is not split here.
    explicit Image(const String& name);
    // A blank image. fill = 1 sets every pixel to 0; any other value leaves
    // the pixels for the caller to write. withDIB makes them a DIB section.
    Image(int width, int height, int fill, bool withDIB);
    ~Image() override;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual Graphics* getGraphics();
    virtual int getStride();
    virtual uint32_t* getPixels();
    virtual const String& getName();
    virtual Image* copy();

    void decode(const void* bytes, int length);
    static void readNamed(const String& name, Image* target);
    void load();
    void flush();
    void setMask(Image* mask);
    void applyMask(Image* mask);
    CDC* getCDC();
    void makeDIB();
    void setTransparent(bool transparent);
    bool isLoaded() const { return m_pixels != nullptr; }
    // Counts the decodes that gave an image pixels, in the whole process:
    // whoever rests on an image having none looks again when it moves.
    static uint64_t decodeCount() { return s_decodeCount.load(std::memory_order_relaxed); }
    void clearRect(int x, int y, int width, int height);

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    bool isTransparent() const { return m_transparent; }
    // The pixels live in a DIB section (a GIF, a blank image made with one,
    // or any image after makeDIB or getCDC) until flush.
    bool hasDIB() const { return m_dib != nullptr; }
    DibSection* getDIB() const { return m_dib; }

    // Decoders: encoded bytes in, pixel words out (memory from allocatePixels,
    // freed with freePixels). A length of 0 makes `bytes` a file path. Each
    // returns true on success; a JPEG that fails part-way still hands out
    // its pixels, the rows it did not reach zero-filled.
    static bool decodePNG(const void* bytes, int length, uint32_t** pixels, int* width, int* height, bool* hasAlpha);
    static bool decodeJPEG(const void* bytes, int length, uint32_t** pixels, int* width, int* height);
    static bool decodeGIF(const void* bytes, int length, DibSection** dib, uint32_t** pixels, bool* hasAlpha);

    // Sizes come from outside data: an image larger than this is refused, as
    // a failed decode, before anything is allocated for it.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = 64 * 1024 * 1024;
    static bool sizeAllowed(int64_t width, int64_t height);
    // Zero-filled pixel memory of width x height words; null when the size is
    // refused or memory runs out. Large blocks are mappings of their own,
    // handed back to the system when freed: only freePixels frees either.
    static uint32_t* allocatePixels(int width, int height);
    static void freePixels(uint32_t* pixels);

    LANG_CLASS(Image, Object)

private:
    void clear();
    void freeOwnPixels();

    DibSection* m_dib { nullptr };
    CDC* m_dc { nullptr };
    static inline std::atomic<uint64_t> s_decodeCount { 0 };
    uint32_t* m_pixels { nullptr };
    // Own pixel memory (not a DIB section's); null while the pixels are a DIB.
    uint32_t* m_ownPixels { nullptr };
    int m_height { 0 };
    int m_width { 0 };
    bool m_transparent { false };
    String m_name;
};

} // namespace lang
