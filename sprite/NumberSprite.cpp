// NumberSprite: the width of a number in half glyphs, and drawing its glyphs
// from right to left out of the strip.
#include "sprite/NumberSprite.h"

#include "lang/ImageArray.h"
#include "lang/IntArray.h"
#include "lang/Synchronized.h"
#include "platform/Font.h"
#include "platform/Graphics.h"
#include "platform/Image.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

// A full glyph (digit, sign, colon, currency) is two half units; the decimal
// point and the thousands separator one.
constexpr int kFullGlyph = 2;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
// Time values are shown up to 99:59:59: a hundredth hour would need a
// third colon, and the stored form would not fit 32 bits far beyond it.
constexpr int kLargestTime = 99 * kSecondsPerHour + 59 * kSecondsPerMinute + 59;
// A separator buffer of the locale: a few bytes and the terminator.
constexpr int kSeparatorBuffer = 8;
constexpr unsigned char kNoBreakSpace = 160;

// Zero counts as one digit, matching drawDigits, which draws at least one.
int decimalDigits(int64_t magnitude)
{
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

// Shared by all number sprites and filled once, by the first constructor to run.
int NumberSprite::decimalGlyph = NumberSprite::kNotComputed;
int NumberSprite::thousandsGlyph = NumberSprite::kNotComputed;

int NumberSprite::decimalGlyphFor(char decimalSeparator)
{
    return decimalSeparator == ',' ? kCommaGlyph : kPointGlyph;
}

// For a space the answer is kNoGlyph, and drawDigits then leaves the gap empty. Anything else that
// is not a point, an empty separator included, becomes a comma.
int NumberSprite::thousandsGlyphFor(char thousandsSeparator)
{
    // Unsigned, because byte 160 would be negative in a signed char and never match kNoBreakSpace.
    const auto code = static_cast<unsigned char>(thousandsSeparator);
    if (code == ' ' || code == kNoBreakSpace)
        return kNoGlyph;
    return code == '.' ? kPointGlyph : kCommaGlyph;
}

void NumberSprite::computeLocaleGlyphs()
{
    static std::once_flag computed;
    // Constructors running at the same time wait here until both glyphs are set. Only the first
    // byte of each separator is used.
    std::call_once(computed, [] {
        char decimal[kSeparatorBuffer] = {};
        char thousands[kSeparatorBuffer] = {};
        lang::getDecimalSeparator(decimal, kSeparatorBuffer);
        lang::getThousandSeparator(thousands, kSeparatorBuffer);
        decimalGlyph = decimalGlyphFor(decimal[0]);
        thousandsGlyph = thousandsGlyphFor(thousands[0]);
    });
}

// A mode that is none of the three leaves every flag false: a signed number with thousands
// separators.
NumberSprite::NumberSprite(int mode)
    : money(mode == kMoney)
    , plain(mode == kPlain)
    , time(mode == kTime)
{
    computeLocaleGlyphs();
}

NumberSprite::NumberSprite(bool money, bool plain)
    : money(money)
    , plain(plain)
{
    computeLocaleGlyphs();
}

NumberSprite::~NumberSprite() = default;

bool NumberSprite::setParams(lang::ImageArray* images, lang::IntArray* numbers)
{
    setLocation(numberAt(numbers, 0), numberAt(numbers, 1));
    const int count = numbers ? numbers->length : 0;
    if (count >= 3)
        alignment = numbers->data[2];
    if (count >= 5) {
        // Modes are only switched on here, so one chosen by the constructor stays. This must come
        // before setValue and setImage, which both read the flags.
        switch (numbers->data[4]) {
        case kPlain:
            plain = true;
            break;
        case kMoney:
            money = true;
            break;
        case kTime:
            time = true;
            break;
        default:
            break;
        }
    }
    spacing = count >= 6 ? numbers->data[5] : 0;
    setValue(numberAt(numbers, 3));
    setImage(imageAt(images, 0));
    return true;
}

void NumberSprite::setImage(lang::Image* strip)
{
    AnimateSprite::setImage(strip);
    // From here on `width` is that of one glyph, not of the sprite; pixelWidth gives the whole
    // number's.
    if (strip)
        width /= plain ? kPlainStripGlyphs : kStripGlyphs;
}

void NumberSprite::setValue(int newValue)
{
    invalidate();
    if (time) {
        const int seconds = newValue < -kLargestTime ? -kLargestTime : newValue > kLargestTime ? kLargestTime : newValue;
        // Packs the time as decimal hhmmss so that the digit loop can draw it: 3725 seconds become
        // 10205, shown as 1:02:05. Division truncates toward zero, so each part carries the sign
        // and -65 becomes -105. `value` no longer holds seconds afterwards.
        newValue = seconds / kSecondsPerHour * 10000 + seconds / kSecondsPerMinute % 60 * 100 + seconds % 60;
    }
    value = newValue;
    measure();
    invalidate();
}

// Must count exactly what drawDigits draws, as right and centred alignment start from this width.
// Money 1234567, drawn as 12,345.67 with a currency sign, is 14 for the digits, 1 for the
// separator, 2 for the currency and 1 for the point: 18 half glyphs.
void NumberSprite::measure()
{
    // Widened first, because the smallest int has no positive counterpart in 32 bits.
    const int64_t magnitude = std::llabs(int64_t { value });
    int units = kFullGlyph * decimalDigits(magnitude);
    if (units < kFullGlyph * minDigits)
        units = kFullGlyph * minDigits;
    if (money) {
        units += (units - 6) / 6 + kFullGlyph;
        if (value % 100 != 0) {
            units += 1;
            // Below one unit a leading zero digit joins the cents; a debt
            // measures by its amount, as it is drawn.
            if (magnitude < 10)
                units += kFullGlyph;
        } else if (value != 0) {
            // A whole amount is drawn without its two cent digits: 500 counts 6 + 2 - 4 = 4, one
            // digit and the currency sign.
            units -= 4;
        }
    }
    if (time) {
        if (value >= 10000 || minDigits >= 5)
            units += kFullGlyph;
        if (value >= 100 || minDigits >= 3)
            units += kFullGlyph;
    }
    if (!money && !plain && !time)
        units += (units - 2) / 6;
    if (!plain && value < 0)
        units += kFullGlyph;
    halfGlyphs = units;
}

int NumberSprite::pixelWidth() const
{
    // Spacing is an overlap, so it shortens the number at each join: three glyphs of width 10 with
    // spacing 2 take 30 - 4 = 26 pixels.
    int64_t pixels = (int64_t { width } * halfGlyphs + 1) / 2;
    if (halfGlyphs >= 4)
        pixels -= int64_t { halfGlyphs - 2 } * spacing / 2;
    return clampToInt(pixels);
}

lang::Rectangle* NumberSprite::getBounds()
{
    // Positions and spacing come from scripts: edges are worked out in 64
    // bits and held inside the int range.
    const int64_t pixels = pixelWidth();
    int64_t left = 0;
    switch (alignment) {
    case 0:
        left = x;
        break;
    case 1:
        // Written from the right edge, so that an odd width rounds as in rightEnd: 25 pixels run
        // from x - 13 to x + 12.
        left = x + pixels / 2 - pixels;
        break;
    case 2:
        left = x - pixels;
        break;
    default:
        // An unknown alignment keeps the previous bounds; rightEnd refuses it too, so nothing is
        // drawn.
        return &bounds;
    }
    bounds = lang::Rectangle(clampToInt(left), y, static_cast<int>(pixels), height);
    return &bounds;
}

bool NumberSprite::rightEnd(int64_t* pen) const
{
    const int64_t pixels = pixelWidth();
    switch (alignment) {
    case 0:
        *pen = x + pixels;
        return true;
    case 1:
        *pen = x + pixels / 2;
        return true;
    case 2:
        *pen = x;
        return true;
    default:
        return false;
    }
}

void NumberSprite::drawGlyphPart(lang::Graphics* g, int glyph, int64_t left, int boxWidth)
{
    // The strip is shifted so that the wanted glyph falls into the clip: glyph 3 of width 10 at
    // left 50 puts the strip at 20. A boxWidth of half a glyph shows only its left half, which is
    // how the separators are drawn.
    lang::ObjectRef<lang::Graphics> cell(g->create());
    cell->clipRect(clampToInt(left), y, boxWidth, height);
    drawWithEffects(cell.get(), image, clampToInt(left - int64_t { glyph } * width), y);
    cell->dispose();
}

void NumberSprite::drawFullGlyph(lang::Graphics* g, int glyph, int64_t* pen)
{
    *pen -= width;
    drawGlyphPart(g, glyph, *pen, width);
    *pen += spacing;
}

void NumberSprite::drawDigits(lang::Graphics* g)
{
    int64_t pen = 0;
    if (!rightEnd(&pen))
        return;
    const int glyphWidth = width;
    int64_t rest = std::llabs(int64_t { value });
    int count = 0;
    // Whole amounts drop their cents. Starting the count at 3 stands for the part left out, so the
    // first thousands separator still comes after three whole digits, at 6.
    if (money && rest >= 100 && rest % 100 == 0) {
        rest /= 100;
        count = 3;
    }
    do {
        const int digit = static_cast<int>(rest % 10);
        drawFullGlyph(g, plain ? digit : kFirstDigitGlyph + digit, &pen);
        rest /= 10;
        ++count;
        if (time) {
            if ((count % 2 == 0 && rest > 0) || count < minDigits)
                drawFullGlyph(g, kColonGlyph, &pen);
        } else if (money && count == 2) {
            pen -= glyphWidth / 2;
            drawGlyphPart(g, decimalGlyph, pen, glyphWidth / 2);
            pen += (int64_t { spacing } + 1) / 2;
            // The point counts as a third place, so 1234567 gets its separator at count 6, after
            // 5, 4 and 3.
            count = 3;
        } else if (count % 3 == 0 && (rest > 0 || count < minDigits) && !plain) {
            pen -= (glyphWidth + 1) / 2;
            if (thousandsGlyph >= 0)
                drawGlyphPart(g, thousandsGlyph, pen, glyphWidth / 2);
            pen += (int64_t { spacing } + 1) / 2;
            // For an odd width the step above was rounded up; this returns the pixel, so width 11
            // moves 6 and then 1 back.
            if (glyphWidth % 2 != 0)
                pen += 1;
        }
    // Money shows two digits of cents, for a debt as for a credit.
    } while (rest > 0 || (money && count < 3 && value != 0) || count < minDigits);
    // Drawing runs right to left, so the currency sign lands before the digits and the minus
    // before both.
    if (money)
        drawFullGlyph(g, kCurrencyGlyph, &pen);
    if (value < 0 && !plain)
        drawFullGlyph(g, kMinusGlyph, &pen);
}

void NumberSprite::paint(lang::Graphics* g)
{
    if (!g || !image || !drawnVisible || width <= 0)
        return;
    if (!clip && !excludeRect) {
        drawDigits(g);
        return;
    }
    lang::ObjectRef<lang::Graphics> narrowed(createClipped(g));
    drawDigits(narrowed.get());
    narrowed->dispose();
}

Sprite* NumberSprite::clone()
{
    auto* copy = new NumberSprite(money, plain);
    AnimateSprite::copyTo(copy);
    // Copied directly, since setValue would pack an already packed time a second time.
    copy->value = value;
    copy->halfGlyphs = halfGlyphs;
    copy->minDigits = minDigits;
    copy->alignment = alignment;
    copy->spacing = spacing;
    copy->time = time;
    return copy;
}
