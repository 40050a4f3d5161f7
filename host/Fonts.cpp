// Fonts on fontconfig (finding a file for a face name and style) and FreeType
// (metrics and glyph bitmaps). FreeType objects are not thread safe, so every
// call into either library happens under the one font mutex.
#include "host/Fonts.h"

#include "host/CodePage.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace host {

// One face file at one size: its own FreeType size object on the shared
// FT_Face, the synthesis it needs, and the metrics and advances worked out
// once when it is opened.
class FontFace {
public:
    FT_Face face { nullptr };
    FT_Size size { nullptr };
    std::string file;
    int pixelSize { 0 };
    bool emboldened { false };
    bool slanted { false };
    TextMetrics metrics;
    FT_UInt glyphs[256] {};
    int advances[256] {};
};

namespace {

// Synthesised bold thickens each stroke by one pixel and makes each glyph one
// pixel wider, as the Windows font mapper does for a face without a bold.
constexpr FT_Pos kEmboldenStrength = 64; // 26.6 fixed point
constexpr int kEmboldenAdvance = 1;
// Synthesised italic leans the outline by about 12 degrees (16.16 fixed point).
constexpr FT_Fixed kObliqueShear = 0x0366A;
// OS/2 weight classes from this up count as bold (600 is semibold).
constexpr int kLeastBoldWeightClass = 600;

using FaceKey = std::tuple<std::string, bool, bool, bool, int>;

struct FontSystem {
    std::mutex mutex;
    bool started { false };
    FT_Library library { nullptr };
    FcConfig* config { nullptr };
    std::map<std::pair<std::string, int>, FT_Face> files;
    std::map<FaceKey, std::unique_ptr<FontFace>> faces;
};

// Never destroyed: a Font held by a static object may still reach its face
// while the static destructors run.
FontSystem& fontSystem()
{
    static FontSystem* system = new FontSystem;
    return *system;
}

bool start(FontSystem& system)
{
    if (system.started)
        return system.library && system.config;
    system.started = true;
    if (FT_Init_FreeType(&system.library) != 0)
        system.library = nullptr;
    system.config = FcInitLoadConfigAndFonts();
    return system.library && system.config;
}

// Rounds units x pixels / unitsPerEm to the nearest pixel.
int scaleUnits(long units, int pixels, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    long long scaled = static_cast<long long>(units) * pixels;
    long long half = unitsPerEm / 2;
    return static_cast<int>(scaled >= 0 ? (scaled + half) / unitsPerEm : -((-scaled + half) / unitsPerEm));
}

// The weight and slant of the file itself: fontconfig's matched pattern
// reports the requested style when its own synthesis rules apply.
bool fileIsBold(FT_Face face)
{
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWeightClass > 0)
        return os2->usWeightClass >= kLeastBoldWeightClass;
    return (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

bool fileIsItalic(FT_Face face)
{
    return (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

int round26Dot6(FT_Pos value)
{
    return static_cast<int>(value >= 0 ? (value + 32) >> 6 : -((-value + 32) >> 6));
}

struct MatchedFile {
    std::string path;
    int index { 0 };
};

bool matchFile(FcConfig* config, const char* faceName, FontStyle style, int pixelSize, MatchedFile& matched)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    if (faceName && *faceName)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName));
    FcPatternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, style.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;

    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        matched.path = reinterpret_cast<const char*>(path);
        int index = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            matched.index = index;
    }
    FcPatternDestroy(match);
    return found;
}

FT_Face openFile(FontSystem& system, const MatchedFile& matched)
{
    auto key = std::make_pair(matched.path, matched.index);
    auto known = system.files.find(key);
    if (known != system.files.end())
        return known->second;
    FT_Face face = nullptr;
    if (FT_New_Face(system.library, matched.path.c_str(), matched.index, &face) != 0)
        return nullptr;
    system.files.emplace(key, face);
    return face;
}

void measure(FontFace& font)
{
    FT_Face face = font.face;
    int unitsPerEm = face->units_per_EM;
    TextMetrics& metrics = font.metrics;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && unitsPerEm > 0 && os2->usWinAscent + os2->usWinDescent > 0) {
        metrics.ascent = scaleUnits(os2->usWinAscent, font.pixelSize, unitsPerEm);
        metrics.descent = scaleUnits(os2->usWinDescent, font.pixelSize, unitsPerEm);
    } else {
        metrics.ascent = round26Dot6(face->size->metrics.ascender);
        metrics.descent = round26Dot6(-face->size->metrics.descender);
    }
    metrics.height = metrics.ascent + metrics.descent;
    if (unitsPerEm > 0) {
        metrics.underlinePosition = scaleUnits(-face->underline_position, font.pixelSize, unitsPerEm);
        metrics.underlineThickness = scaleUnits(face->underline_thickness, font.pixelSize, unitsPerEm);
    }
    metrics.underlineThickness = std::max(1, metrics.underlineThickness);

    for (int byte = 0; byte < 256; ++byte) {
        FT_UInt glyph = FT_Get_Char_Index(face, CodePage::toUnicode(static_cast<unsigned char>(byte)));
        font.glyphs[byte] = glyph;
        int advance = 0;
        FT_Fixed units = 0;
        if (FT_IS_SCALABLE(face) && unitsPerEm > 0) {
            if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) == 0)
                advance = scaleUnits(units, font.pixelSize, unitsPerEm);
        } else if (FT_Get_Advance(face, glyph, FT_LOAD_DEFAULT, &units) == 0) {
            advance = static_cast<int>((units + 0x8000) >> 16);
        }
        if (font.emboldened && advance > 0)
            advance += kEmboldenAdvance;
        font.advances[byte] = advance;
    }
}

// Renders one glyph as 256-level coverage; the caller holds the font mutex.
bool renderCoverage(const FontFace& font, unsigned char byte, GlyphBox& box, std::vector<uint8_t>& coverage)
{
    box = GlyphBox {};
    box.advance = font.advances[byte];
    coverage.clear();
    FT_Face face = font.face;
    if (FT_Activate_Size(font.size) != 0 || FT_Load_Glyph(face, font.glyphs[byte], FT_LOAD_DEFAULT) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (font.emboldened)
            FT_Outline_Embolden(&slot->outline, kEmboldenStrength);
        if (font.slanted) {
            FT_Matrix shear { 0x10000, kObliqueShear, 0, 0x10000 };
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;

    const FT_Bitmap& bitmap = slot->bitmap;
    bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (bitmap.width == 0 || bitmap.rows == 0)
        return true;
    if (!gray && !mono)
        return false;

    int width = static_cast<int>(bitmap.width);
    int height = static_cast<int>(bitmap.rows);
    int rowBytes = bitmap.pitch >= 0 ? bitmap.pitch : -bitmap.pitch;
    int maxLevel = gray && bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    coverage.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        // A negative pitch stores the rows bottom-up.
        const unsigned char* row = bitmap.buffer + static_cast<size_t>(bitmap.pitch >= 0 ? y : height - 1 - y) * rowBytes;
        uint8_t* out = coverage.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            int level = gray ? row[x] * 255 / maxLevel : ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255;
            out[x] = static_cast<uint8_t>(level);
        }
    }
    box.width = width;
    box.height = height;
    box.pitch = width;
    box.originX = slot->bitmap_left;
    box.originY = slot->bitmap_top;
    return true;
}

} // namespace

FontHandle Fonts::open(const char* faceName, FontStyle style, int pixelSize)
{
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    std::string name = faceName ? faceName : "";
    FontSystem& system = fontSystem();
    std::lock_guard guard(system.mutex);
    if (!start(system))
        return nullptr;

    FaceKey key { name, style.bold, style.italic, style.underline, pixelSize };
    auto known = system.faces.find(key);
    if (known != system.faces.end())
        return known->second.get();

    MatchedFile matched;
    if (!matchFile(system.config, name.c_str(), style, pixelSize, matched))
        return nullptr;
    FT_Face face = openFile(system, matched);
    if (!face)
        return nullptr;

    auto font = std::make_unique<FontFace>();
    font->face = face;
    font->file = matched.path;
    font->pixelSize = pixelSize;
    font->emboldened = style.bold && !fileIsBold(face);
    font->slanted = style.italic && !fileIsItalic(face);
    font->metrics.underlined = style.underline;
    if (FT_New_Size(face, &font->size) != 0)
        return nullptr;
    if (FT_Activate_Size(font->size) != 0 || FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0) {
        FT_Done_Size(font->size);
        return nullptr;
    }
    measure(*font);
    FontHandle handle = font.get();
    system.faces.emplace(key, std::move(font));
    return handle;
}

std::string Fonts::fileOf(FontHandle face)
{
    return face ? face->file : std::string();
}

TextMetrics Fonts::metrics(FontHandle face)
{
    return face ? face->metrics : TextMetrics {};
}

int Fonts::advance(FontHandle face, unsigned char byte)
{
    return face ? face->advances[byte] : 0;
}

int Fonts::stringWidth(FontHandle face, const char* text, int length)
{
    if (!face || !text)
        return 0;
    int width = 0;
    for (int i = 0; i < length; ++i)
        width += face->advances[static_cast<unsigned char>(text[i])];
    return width;
}

bool Fonts::renderGlyph(FontHandle face, unsigned char byte, GlyphBox& box, std::vector<uint8_t>& coverage)
{
    if (!face)
        return false;
    std::lock_guard guard(fontSystem().mutex);
    return renderCoverage(*face, byte, box, coverage);
}

int Fonts::glyphLevels(FontHandle face, unsigned char byte, GlyphBox& box, uint8_t* buffer, int bufferSize)
{
    constexpr int kLevels = 64; // 65 levels: 0 to 64
    if (!face)
        return -1;
    std::vector<uint8_t> coverage;
    {
        std::lock_guard guard(fontSystem().mutex);
        if (!renderCoverage(*face, byte, box, coverage))
            return -1;
    }
    if (box.width == 0 || box.height == 0) {
        box.pitch = 0;
        return 0;
    }
    box.pitch = (box.width + 3) & ~3;
    int needed = box.pitch * box.height;
    if (!buffer || bufferSize < needed)
        return needed;
    for (int y = 0; y < box.height; ++y) {
        const uint8_t* in = coverage.data() + static_cast<size_t>(y) * box.width;
        uint8_t* out = buffer + static_cast<size_t>(y) * box.pitch;
        for (int x = 0; x < box.width; ++x)
            out[x] = static_cast<uint8_t>((in[x] * kLevels + 127) / 255);
        std::fill(out + box.width, out + box.pitch, uint8_t { 0 });
    }
    return needed;
}

} // namespace host

// fontconfig 2.14 loses a block while it parses its configuration files;
// the sanitizer builds would otherwise fail every run that opens a font.
// libdbus keeps its connection's blocks past exit when SDL's X11 video opens
// the session bus, so without it a sanitizer run of the game under X always
// ends in a leak report instead of its own exit code.
#if defined(__SANITIZE_ADDRESS__)
#define HOST_FONTS_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_FONTS_LEAK_CHECKED 1
#endif
#endif
#ifdef HOST_FONTS_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}
#endif
