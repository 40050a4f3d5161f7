// Image: loading by name, decode dispatch, masks, flush and reload, the DIB
// section and its memory device context.
#include "platform/Image.h"

#include "host/Files.h"
#include "lang/ByteArrayInputStream.h"
#include "lang/Exception.h"
#include "lang/FileInputStream.h"
#include "lang/Synchronized.h"
#include "platform/CDC.h"
#include "platform/DrawingContext.h"
#include "platform/EncodedBytes.h"
#include "platform/GraphicsI.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace lang {

namespace {

constexpr int kMinEncodedLength = 7;
constexpr uint8_t kPngSignatureStart[4] = { 137, 80, 78, 71 };
constexpr char kMaskSeparator = '|';

bool isGifSignature(const uint8_t* bytes)
{
    return std::memcmp(bytes, "GIF89a", 6) == 0 || std::memcmp(bytes, "GIF87a", 6) == 0;
}

} // namespace

DibSection* DibSection::create(int width, int height)
{
    uint32_t* bits = Image::allocatePixels(width, height);
    if (!bits)
        return nullptr;
    return new DibSection(bits, width, height);
}

DibSection::DibSection(uint32_t* bits, int width, int height)
    : m_bits(bits)
    , m_width(width)
    , m_height(height)
{
}

DibSection::~DibSection()
{
    Image::freePixels(m_bits);
}

bool Image::sizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

namespace {

// Pixel memory of this size or more is a mapping of its own, given back to
// the system the moment it is freed. From the heap, the pictures a load
// decodes on several threads and the ones it drops again would leave their
// memory spread over the threads' arenas, where later pictures rarely fit,
// and the process would keep it all resident.
constexpr size_t kMappedPixelBytes = 64 * 1024;

// Right before the pixels of every block: the block's whole size and
// whether it is a mapping.
struct PixelBlock {
    size_t bytes;
    size_t mapped;
};
// A mapping's pixels start on a cache line; the heap's keep its 16-byte
// alignment.
constexpr size_t kMappedHeader = 64;
constexpr size_t kHeapHeader = 16;
static_assert(sizeof(PixelBlock) <= kHeapHeader);
// The address sanitizer watches the heap's blocks, not mappings: under it
// pixels are plain heap blocks with nothing before them, so that a read past
// either end of a picture is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define TK_PIXELS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TK_PIXELS_FROM_HEAP 1
#endif
#endif
#ifdef TK_PIXELS_FROM_HEAP
constexpr bool kHeapOnly = true;
#else
constexpr bool kHeapOnly = false;
#endif

uint32_t* pixelsAfter(unsigned char* start, size_t header, PixelBlock block)
{
    unsigned char* pixels = start + header;
    std::memcpy(pixels - sizeof(PixelBlock), &block, sizeof block);
    return reinterpret_cast<uint32_t*>(pixels);
}

} // namespace

uint32_t* Image::allocatePixels(int width, int height)
{
    if (!sizeAllowed(width, height))
        return nullptr;
    const size_t pixelBytes = size_t(width) * size_t(height) * sizeof(uint32_t);
    if constexpr (kHeapOnly)
        return static_cast<uint32_t*>(std::calloc(pixelBytes, 1));
    if (pixelBytes < kMappedPixelBytes) {
        auto* start = static_cast<unsigned char*>(std::calloc(1, pixelBytes + kHeapHeader));
        return start ? pixelsAfter(start, kHeapHeader, { pixelBytes + kHeapHeader, 0 }) : nullptr;
    }
    // A fresh mapping reads as zeros.
    const size_t bytes = pixelBytes + kMappedHeader;
    void* start = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    return pixelsAfter(static_cast<unsigned char*>(start), kMappedHeader, { bytes, 1 });
}

void Image::freePixels(uint32_t* pixels)
{
    if constexpr (kHeapOnly) {
        std::free(pixels);
        return;
    }
    if (!pixels)
        return;
    auto* bytes = reinterpret_cast<unsigned char*>(pixels);
    PixelBlock block;
    std::memcpy(&block, bytes - sizeof(PixelBlock), sizeof block);
    if (block.mapped)
        munmap(bytes - kMappedHeader, block.bytes);
    else
        std::free(bytes - kHeapHeader);
}

Image::Image(const void* bytes, int length)
{
    decode(bytes, length);
}

Image::Image(const String& name)
    : m_name(name)
{
    readNamed(name, this);
}

Image::Image(int width, int height, [[maybe_unused]] int fill, bool withDIB)
{
    // Pixel memory always starts zero-filled, so fill = 1 needs no pass of
    // its own; a size that cannot be allocated leaves the image empty.
    if (withDIB) {
        m_dib = DibSection::create(width, height);
        m_pixels = m_dib ? m_dib->bits() : nullptr;
    } else {
        m_ownPixels = allocatePixels(width, height);
        m_pixels = m_ownPixels;
    }
    if (m_pixels) {
        m_width = width;
        m_height = height;
    }
}

Image::~Image()
{
    flush();
}

Graphics* Image::getGraphics()
{
    return new GraphicsI(nullptr, this);
}

int Image::getStride()
{
    return m_width * 4;
}

uint32_t* Image::getPixels()
{
    return m_pixels;
}

const String& Image::getName()
{
    return m_name;
}

Image* Image::copy()
{
    auto* result = new Image(m_width, m_height, 2, m_dib != nullptr);
    if (m_pixels && result->m_pixels) {
        std::memcpy(result->m_pixels, m_pixels, size_t(m_height) * size_t(getStride()));
        result->m_transparent = m_transparent;
    }
    result->m_name = m_name;
    return result;
}

void Image::clear()
{
    flush();
    m_width = 0;
    m_height = 0;
}

void Image::decode(const void* bytes, int length)
{
    // Whatever the image held is dropped first, so decoding into a loaded
    // image never leaks its old pixels.
    clear();
    if (!bytes || length < kMinEncodedLength)
        return;
    const auto* signature = static_cast<const uint8_t*>(bytes);
    uint32_t* pixels = nullptr;
    DibSection* dib = nullptr;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    // The decoder's result is not consulted: what it produced stands (a JPEG
    // that fails part-way keeps the rows it decoded).
    if (isGifSignature(signature))
        decodeGIF(bytes, length, &dib, &pixels, &hasAlpha);
    else if (std::memcmp(signature, kPngSignatureStart, sizeof kPngSignatureStart) == 0)
        decodePNG(bytes, length, &pixels, &width, &height, &hasAlpha);
    else
        decodeJPEG(bytes, length, &pixels, &width, &height);

    if (dib) {
        m_dib = dib;
        m_pixels = dib->bits();
        m_width = dib->width();
        m_height = dib->height();
    } else if (pixels) {
        m_ownPixels = pixels;
        m_pixels = pixels;
        m_width = width;
        m_height = height;
    }
    if (m_pixels) {
        m_transparent = hasAlpha;
        s_decodeCount.fetch_add(1, std::memory_order_relaxed);
    }
}

void Image::readNamed(const String& name, Image* target)
{
    if (!target)
        return;
    std::vector<uint8_t> bytes;
    try {
        ObjectRef<InputStream> stream;
        if (name.startsWith("+")) {
            stream.reset(new ByteArrayInputStream(name));
        } else {
            // A missing file gives an empty image without error.
            if (!host::Files::isRegularFile(host::Files::normalizePath(name.c_str())))
                return;
            stream.reset(new FileInputStream(name));
        }
        bool complete = EncodedBytes::readStream(*stream, bytes);
        stream->close();
        if (!complete)
            return;
    } catch (Exception* e) {
        e->release();
        return;
    }
    target->decode(bytes.data(), int(bytes.size()));
}

void Image::load()
{
    if (m_pixels || m_name.isEmpty())
        return;
    int separator = m_name.indexOf(kMaskSeparator);
    if (separator < 0) {
        readNamed(m_name, this);
        return;
    }
    String colourName = m_name.substring(0, separator);
    String maskName = m_name.substring(separator + 1);
    readNamed(colourName, this);
    ObjectRef<Image> mask(new Image(maskName));
    applyMask(mask.get());
}

void Image::flush()
{
    m_transparent = false;
    // A Graphics that drew through the context may still hold it: it must
    // not reach the DIB section's memory once that is gone.
    if (m_dc && m_dc->hdc)
        m_dc->hdc->forgetPixels();
    lang::release(m_dc);
    m_dc = nullptr;
    delete m_dib;
    m_dib = nullptr;
    freeOwnPixels();
    m_pixels = nullptr;
}

void Image::freeOwnPixels()
{
    freePixels(m_ownPixels);
    m_ownPixels = nullptr;
}

void Image::setMask(Image* mask)
{
    if (mask && !mask->getName().isEmpty()) {
        int separator = m_name.indexOf(kMaskSeparator);
        String colourName = separator >= 0 ? m_name.substring(0, separator) : m_name;
        colourName.append(kMaskSeparator);
        colourName.append(mask->getName());
        m_name = colourName;
    }
    applyMask(mask);
}

void Image::applyMask(Image* mask)
{
    // A mask that was flushed keeps its size but has no pixels: it changes
    // nothing (its width and height alone would send us reading freed memory).
    if (!m_pixels || !mask || !mask->m_pixels || mask->m_width <= 0 || mask->m_height <= 0)
        return;
    const uint32_t* maskPixels = mask->m_pixels;
    int maskWidth = mask->m_width;
    int maskHeight = mask->m_height;
    for (int tileY = 0; tileY < m_height; tileY += maskHeight) {
        int rows = std::min(maskHeight, m_height - tileY);
        for (int tileX = 0; tileX < m_width; tileX += maskWidth) {
            int columns = std::min(maskWidth, m_width - tileX);
            for (int y = 0; y < rows; ++y) {
                uint32_t* row = m_pixels + size_t(tileY + y) * size_t(m_width) + size_t(tileX);
                const uint32_t* maskRow = maskPixels + size_t(y) * size_t(maskWidth);
                // The colour stays; a white mask area is transparent, black opaque.
                for (int x = 0; x < columns; ++x)
                    row[x] = (255u - (maskRow[x] & 0xFF)) << 24 | (row[x] & 0x00FFFFFFu);
            }
        }
    }
    m_transparent = true;
}

CDC* Image::getCDC()
{
    if (m_dc)
        return m_dc;
    makeDIB();
    if (!m_dib)
        return nullptr;
    PixelTarget target;
    target.pixels = m_dib->bits();
    target.width = m_dib->width();
    target.height = m_dib->height();
    target.stride = m_dib->width();
    // A memory context without an owner window: releasing the CDC deletes it.
    m_dc = new CDC(nullptr, new DrawingContext(target));
    return m_dc;
}

void Image::makeDIB()
{
    if (m_dib)
        return;
    DibSection* dib = DibSection::create(m_width, m_height);
    // When no DIB section can be had, the image keeps its own memory.
    if (!dib)
        return;
    if (m_ownPixels)
        std::memcpy(dib->bits(), m_ownPixels, size_t(m_height) * size_t(getStride()));
    freeOwnPixels();
    m_dib = dib;
    m_pixels = dib->bits();
}

void Image::setTransparent(bool transparent)
{
    if (m_pixels)
        m_transparent = transparent;
}

void Image::clearRect(int x, int y, int width, int height)
{
    if (!m_pixels)
        return;
    int64_t left = x;
    int64_t top = y;
    int64_t right = left + width;
    int64_t bottom = top + height;
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, m_width);
    bottom = std::min<int64_t>(bottom, m_height);
    if (right <= left || bottom <= top)
        return;
    for (int64_t row = top; row < bottom; ++row)
        std::memset(m_pixels + row * m_width + left, 0, size_t(right - left) * sizeof(uint32_t));
}

} // namespace lang
