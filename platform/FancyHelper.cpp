// The pixel work of image composition. Each composition finds its drawable
// area once, picks one row loop for its case (target transparency, colour
// scaling, alpha scale) and runs it over the covered rows. The cases that run
// every frame (plain alpha blending onto an opaque target, plain additive
// light, the shadow) and the alpha blends of fades, colour scales and
// transparent targets have SSE2 loops that do four pixels at a time in 16-bit
// lanes with exactly the arithmetic of the one-pixel code beside them.
#include "platform/FancyHelper.h"

#include "platform/Image.h"
#include "platform/Rectangle.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace lang {

namespace {

// Factors beyond this change no result any more (every product that they
// scale is saturated long before), so they are cut here and every product
// below stays inside 32 bits: 255 x 2^23 < 2^31.
constexpr int kScaleLimit = 1 << 23;
// A scaled source channel above this saturates every formula that uses it.
constexpr int kScaledChannelLimit = 65535;
// A shadow level of 255 already darkens every channel to 0.
constexpr int kShadowLevelLimit = 255;
constexpr uint32_t kOpaqueAlpha = 0xFF000000u;

// The factors of one composition, cut to the range in which they matter.
// A negative factor counts as 0.
struct Factors {
    int alpha;
    int red;
    int green;
    int blue;
};

int usableScale(int scale)
{
    return std::clamp(scale, 0, kScaleLimit);
}

Factors usableFactors(const FancyHelper& helper)
{
    return { usableScale(helper.alphaScale), usableScale(helper.redScale), usableScale(helper.greenScale),
        usableScale(helper.blueScale) };
}

inline int red(uint32_t word) { return (word >> 16) & 0xFF; }
inline int green(uint32_t word) { return (word >> 8) & 0xFF; }
inline int blue(uint32_t word) { return word & 0xFF; }

inline uint32_t opaqueWord(int r, int g, int b)
{
    return kOpaqueAlpha | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// w: the source alpha times the alpha scale, 255 or more meaning full cover.
inline int effectiveAlpha(uint32_t s, int alphaScale)
{
    return (static_cast<int>(s >> 24) * alphaScale) >> 7;
}

inline int scaledChannel(int value, int scale)
{
    return std::min((value * scale) >> 7, kScaledChannelLimit);
}

inline int clampHigh(int value)
{
    return std::min(255, value);
}

// The drawable area of a composition, as half-open ranges in target pixels.
struct Area {
    int left;
    int top;
    int right;
    int bottom;
    bool isEmpty() const { return left >= right || top >= bottom; }
};

// The clip cut to the target bounds, then to the source placed at (x, y).
// Sums are taken in 64 bits so that far-off positions cannot wrap.
Area drawableArea(const PixelRect& clip, int targetWidth, int targetHeight, int x, int y, int width, int height)
{
    const int64_t left = std::max<int64_t>({ clip.x, 0, x });
    const int64_t top = std::max<int64_t>({ clip.y, 0, y });
    const int64_t right = std::min<int64_t>(
        { int64_t { clip.x } + clip.width, targetWidth, int64_t { x } + width });
    const int64_t bottom = std::min<int64_t>(
        { int64_t { clip.y } + clip.height, targetHeight, int64_t { y } + height });
    if (left >= right || top >= bottom)
        return { 0, 0, 0, 0 };
    return { static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom) };
}

// ---- One pixel at a time ----

// Plain alpha blending onto an opaque target at alpha scale 1.0: every byte
// moves toward the source by half the source alpha, shifted by 7.
inline uint32_t alphaHalfPixel(uint32_t s, uint32_t t)
{
    const int sourceAlpha = static_cast<int>(s >> 24);
    if (sourceAlpha == 255)
        return s;
    if (sourceAlpha == 0)
        return t;
    const int half = sourceAlpha >> 1;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int sb = (s >> shift) & 0xFF;
        const int tb = (t >> shift) & 0xFF;
        const int blended = std::clamp(tb + (((sb - tb) * half) >> 7), 0, 255);
        result |= static_cast<uint32_t>(blended) << shift;
    }
    return result | kOpaqueAlpha;
}

inline int mix(int sc, int tc, int w)
{
    return tc + (((sc - tc) * w) >> 8);
}

template<bool TargetTransparent, bool Scaled>
inline uint32_t alphaPixel(uint32_t s, uint32_t t, const Factors& f)
{
    const int w = effectiveAlpha(s, f.alpha);
    if (w <= 0)
        return t;
    if constexpr (Scaled) {
        if (w >= 255) {
            return opaqueWord(clampHigh(scaledChannel(red(s), f.red)), clampHigh(scaledChannel(green(s), f.green)),
                clampHigh(scaledChannel(blue(s), f.blue)));
        }
        if constexpr (TargetTransparent) {
            // Colour scales on a transparent target apply to the blended value.
            if ((t >> 24) == 0)
                return s;
            return opaqueWord(clampHigh((mix(red(s), red(t), w) * f.red) >> 7),
                clampHigh((mix(green(s), green(t), w) * f.green) >> 7),
                clampHigh((mix(blue(s), blue(t), w) * f.blue) >> 7));
        } else {
            // On an opaque target they apply to the source before blending.
            return opaqueWord(clampHigh(mix(scaledChannel(red(s), f.red), red(t), w)),
                clampHigh(mix(scaledChannel(green(s), f.green), green(t), w)),
                clampHigh(mix(scaledChannel(blue(s), f.blue), blue(t), w)));
        }
    } else {
        if (w >= 255)
            return s;
        if constexpr (TargetTransparent) {
            if ((t >> 24) == 0)
                return s;
        }
        return opaqueWord(mix(red(s), red(t), w), mix(green(s), green(t), w), mix(blue(s), blue(t), w));
    }
}

template<bool TargetTransparent, bool Scaled>
inline uint32_t additivePixel(uint32_t s, uint32_t t, const Factors& f)
{
    if constexpr (TargetTransparent) {
        if ((t >> 24) == 0)
            return s;
    }
    const int w = effectiveAlpha(s, f.alpha);
    if (w <= 0)
        return t;
    if constexpr (Scaled) {
        if (w >= 255) {
            return opaqueWord(clampHigh(red(t) + scaledChannel(red(s), f.red)),
                clampHigh(green(t) + scaledChannel(green(s), f.green)),
                clampHigh(blue(t) + scaledChannel(blue(s), f.blue)));
        }
        return opaqueWord(clampHigh(red(t) + ((((red(s) * w) >> 8) * f.red) >> 7)),
            clampHigh(green(t) + ((((green(s) * w) >> 8) * f.green) >> 7)),
            clampHigh(blue(t) + ((((blue(s) * w) >> 8) * f.blue) >> 7)));
    } else {
        if (w >= 255)
            return opaqueWord(clampHigh(red(t) + red(s)), clampHigh(green(t) + green(s)), clampHigh(blue(t) + blue(s)));
        return opaqueWord(clampHigh(red(t) + ((red(s) * w) >> 8)), clampHigh(green(t) + ((green(s) * w) >> 8)),
            clampHigh(blue(t) + ((blue(s) * w) >> 8)));
    }
}

// The shadow level, cut at the point where every channel is already black.
inline int shadowLevel(uint32_t s, int alphaScale)
{
    return std::min((static_cast<int>(s >> 24) * alphaScale) >> 8, kShadowLevelLimit);
}

// Each channel loses ceil(t_c x level / 256); with level <= 255 that never
// takes it below 0.
inline int darken(int tc, int level)
{
    return tc - ((tc * level + 255) >> 8);
}

inline uint32_t shadowPixel(uint32_t s, uint32_t t, int alphaScale)
{
    const int level = shadowLevel(s, alphaScale);
    if (level <= 0)
        return t;
    return opaqueWord(darken(red(t), level), darken(green(t), level), darken(blue(t), level));
}

// ---- Row loops ----

using RowBlend = void (*)(const uint32_t* source, uint32_t* target, int count, const Factors& factors);

template<bool TargetTransparent, bool Scaled>
void alphaRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    for (int i = 0; i < count; ++i)
        target[i] = alphaPixel<TargetTransparent, Scaled>(source[i], target[i], factors);
}

template<bool TargetTransparent, bool Scaled>
void additiveRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    for (int i = 0; i < count; ++i)
        target[i] = additivePixel<TargetTransparent, Scaled>(source[i], target[i], factors);
}

#if defined(__SSE2__)

inline __m128i load(const uint32_t* words)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
}

inline void store(uint32_t* words, __m128i value)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value);
}

// mask ? whenSet : otherwise, lane by lane.
inline __m128i select(__m128i mask, __m128i whenSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

// Spreads a per-pixel factor (0..65535 in each 32-bit lane) over the four
// 16-bit channel lanes of its pixel: pixels 0-1 into `low`, 2-3 into `high`.
inline void spreadFactor(__m128i factor, __m128i& low, __m128i& high)
{
    const __m128i doubled = _mm_or_si128(factor, _mm_slli_epi32(factor, 16));
    low = _mm_unpacklo_epi32(doubled, doubled);
    high = _mm_unpackhi_epi32(doubled, doubled);
}

// The half-alpha blend, four pixels at a time. An opaque source pixel takes
// the factor 128 instead of 127, which gives t + (s - t) = s exactly; a clear
// one has the factor 0, which gives t, and keeps its target's alpha byte.
void alphaHalfRow(const uint32_t* source, uint32_t* target, int count, const Factors&)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(kOpaqueAlpha));
    const __m128i fullAlpha = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(source + i);
        const __m128i sourceAlpha = _mm_srli_epi32(s, 24);
        const __m128i isOpaque = _mm_cmpeq_epi32(sourceAlpha, fullAlpha);
        if (_mm_movemask_epi8(isOpaque) == 0xFFFF) {
            store(target + i, s);
            continue;
        }
        const __m128i isClear = _mm_cmpeq_epi32(sourceAlpha, zero);
        if (_mm_movemask_epi8(isClear) == 0xFFFF)
            continue;
        const __m128i t = load(target + i);
        __m128i halfLow, halfHigh;
        spreadFactor(_mm_sub_epi32(_mm_srli_epi32(s, 25), isOpaque), halfLow, halfHigh);
        const __m128i tLow = _mm_unpacklo_epi8(t, zero);
        const __m128i tHigh = _mm_unpackhi_epi8(t, zero);
        // (s_b - t_b) x half lies within +-255 x 128, so it fits a 16-bit lane,
        // and the arithmetic shift rounds toward minus infinity as required.
        const __m128i low = _mm_add_epi16(
            tLow, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpacklo_epi8(s, zero), tLow), halfLow), 7));
        const __m128i high = _mm_add_epi16(
            tHigh, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_unpackhi_epi8(s, zero), tHigh), halfHigh), 7));
        store(target + i, _mm_or_si128(_mm_packus_epi16(low, high), _mm_andnot_si128(isClear, alphaByte)));
    }
    for (; i < count; ++i)
        target[i] = alphaHalfPixel(source[i], target[i]);
}

#if defined(__x86_64__) || defined(__i386__)
#define FANCY_HAVE_AVX2 1

// The same blend eight pixels at a time, for processors with AVX2. The
// unpacking and packing work within each 128-bit half alike, so the pixel
// order comes out as it went in.
__attribute__((target("avx2"))) void alphaHalfRowAvx2(
    const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaByte = _mm256_set1_epi32(static_cast<int>(kOpaqueAlpha));
    const __m256i fullAlpha = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i));
        const __m256i sourceAlpha = _mm256_srli_epi32(s, 24);
        const __m256i isOpaque = _mm256_cmpeq_epi32(sourceAlpha, fullAlpha);
        if (_mm256_movemask_epi8(isOpaque) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i), s);
            continue;
        }
        const __m256i isClear = _mm256_cmpeq_epi32(sourceAlpha, zero);
        if (_mm256_movemask_epi8(isClear) == -1)
            continue;
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target + i));
        const __m256i half = _mm256_sub_epi32(_mm256_srli_epi32(s, 25), isOpaque);
        const __m256i doubled = _mm256_or_si256(half, _mm256_slli_epi32(half, 16));
        const __m256i halfLow = _mm256_unpacklo_epi32(doubled, doubled);
        const __m256i halfHigh = _mm256_unpackhi_epi32(doubled, doubled);
        const __m256i tLow = _mm256_unpacklo_epi8(t, zero);
        const __m256i tHigh = _mm256_unpackhi_epi8(t, zero);
        const __m256i low = _mm256_add_epi16(tLow,
            _mm256_srai_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpacklo_epi8(s, zero), tLow), halfLow), 7));
        const __m256i high = _mm256_add_epi16(tHigh,
            _mm256_srai_epi16(
                _mm256_mullo_epi16(_mm256_sub_epi16(_mm256_unpackhi_epi8(s, zero), tHigh), halfHigh), 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + i),
            _mm256_or_si256(_mm256_packus_epi16(low, high), _mm256_andnot_si256(isClear, alphaByte)));
    }
    alphaHalfRow(source + i, target + i, count - i, factors);
}

bool hasAvx2()
{
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return supported;
}

#endif

// An alpha scale from this value up makes every non-zero source alpha full
// cover ((1 x 32640) >> 7 = 255), so a larger scale is cut to it; the
// product with an alpha then fits 16 x 16 bits.
constexpr int kFullCoverScale = 255 * 128;
// The colour-scaled loops keep u_c = (s_c x k_c) >> 7 in a 16-bit lane, which
// holds for factors up to this one; larger factors take the one-pixel loop.
constexpr int kLaneScaleLimit = 32767;

// The effective alpha w = (sA x scale) >> 7 of four pixels in 32-bit lanes,
// cut at 255 (full cover). `scale` holds min(alphaScale, kFullCoverScale).
inline __m128i effectiveAlpha4(__m128i s, __m128i scale)
{
    const __m128i sourceAlpha = _mm_srli_epi32(s, 24);
    // Both factors lie below 2^16 in their lanes: the 32-bit product from its
    // two 16-bit halves.
    const __m128i product = _mm_or_si128(
        _mm_mullo_epi16(sourceAlpha, scale), _mm_slli_epi32(_mm_mulhi_epu16(sourceAlpha, scale), 16));
    const __m128i w = _mm_srli_epi32(product, 7);
    const __m128i full = _mm_set1_epi32(255);
    return select(_mm_cmpgt_epi32(w, full), full, w);
}

// mix(s_c, t_c, w) = t_c + (((s_c - t_c) x w) >> 8) for 0 <= w <= 255, in the
// 16-bit channel lanes of two pixels. It equals (t_c x (256 - w) + s_c x w) >> 8,
// whose terms are never negative and whose sum stays below 2^16.
inline __m128i mixLanes(__m128i sLanes, __m128i tLanes, __m128i wLanes)
{
    const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), wLanes);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tLanes, inverse), _mm_mullo_epi16(sLanes, wLanes)), 8);
}

// (v x k) >> 7 for v <= 255 and k <= kLaneScaleLimit, lane by lane; the
// result is below 65280, so it fits its 16-bit lane.
inline __m128i scaleLanes(__m128i values, __m128i factors)
{
    const __m128i low = _mm_mullo_epi16(values, factors);
    const __m128i high = _mm_mulhi_epu16(values, factors);
    return _mm_or_si128(_mm_slli_epi16(high, 9), _mm_srli_epi16(low, 7));
}

// min(255, v) for unsigned 16-bit lanes.
inline __m128i clampLanes(__m128i values)
{
    return _mm_sub_epi16(values, _mm_subs_epu16(values, _mm_set1_epi16(255)));
}

// The colour factors of two pixels in their B, G, R lanes (0 for alpha).
inline __m128i colourFactorLanes(const Factors& factors)
{
    return _mm_set_epi16(0, static_cast<short>(factors.red), static_cast<short>(factors.green),
        static_cast<short>(factors.blue), 0, static_cast<short>(factors.red), static_cast<short>(factors.green),
        static_cast<short>(factors.blue));
}

// Alpha blending without colour scales onto an opaque target at any alpha
// scale but 1.0 (fades), and onto a transparent target at any alpha scale:
// w <= 0 keeps the target, w >= 255 takes the source word, a clear target
// pixel takes the source word, the rest is the opaque mix.
template<bool TargetTransparent>
void alphaWeightedRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(kOpaqueAlpha));
    const __m128i full = _mm_set1_epi32(255);
    const __m128i scale = _mm_set1_epi32(std::min(factors.alpha, kFullCoverScale));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(source + i);
        const __m128i w = effectiveAlpha4(s, scale);
        const __m128i isClear = _mm_cmpeq_epi32(w, zero);
        if (_mm_movemask_epi8(isClear) == 0xFFFF)
            continue;
        const __m128i isFull = _mm_cmpeq_epi32(w, full);
        if (_mm_movemask_epi8(isFull) == 0xFFFF) {
            store(target + i, s);
            continue;
        }
        const __m128i t = load(target + i);
        __m128i wLow, wHigh;
        spreadFactor(w, wLow, wHigh);
        const __m128i low = mixLanes(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(t, zero), wLow);
        const __m128i high = mixLanes(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(t, zero), wHigh);
        __m128i result = _mm_or_si128(_mm_packus_epi16(low, high), alphaByte);
        if constexpr (TargetTransparent)
            result = select(_mm_cmpeq_epi32(_mm_srli_epi32(t, 24), zero), s, result);
        result = select(isFull, s, result);
        store(target + i, select(isClear, t, result));
    }
    for (; i < count; ++i)
        target[i] = alphaPixel<TargetTransparent, false>(source[i], target[i], factors);
}

// Alpha blending with colour scales (each at most kLaneScaleLimit). Full
// cover gives the scaled source; otherwise an opaque target mixes toward the
// scaled source, a transparent one scales the mixed value (and a clear
// target pixel takes the source word); every channel is cut at 255.
template<bool TargetTransparent>
void alphaScaledRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(kOpaqueAlpha));
    const __m128i full = _mm_set1_epi32(255);
    const __m128i scale = _mm_set1_epi32(std::min(factors.alpha, kFullCoverScale));
    const __m128i colourFactors = colourFactorLanes(factors);
    const __m128i saturated = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(source + i);
        const __m128i w = effectiveAlpha4(s, scale);
        const __m128i isClear = _mm_cmpeq_epi32(w, zero);
        if (_mm_movemask_epi8(isClear) == 0xFFFF)
            continue;
        const __m128i t = load(target + i);
        const __m128i isFull = _mm_cmpeq_epi32(w, full);
        __m128i wLow, wHigh;
        spreadFactor(w, wLow, wHigh);
        const __m128i sLow = _mm_unpacklo_epi8(s, zero);
        const __m128i sHigh = _mm_unpackhi_epi8(s, zero);
        const __m128i tLow = _mm_unpacklo_epi8(t, zero);
        const __m128i tHigh = _mm_unpackhi_epi8(t, zero);
        const __m128i uLow = scaleLanes(sLow, colourFactors);
        const __m128i uHigh = scaleLanes(sHigh, colourFactors);
        const __m128i cover = _mm_or_si128(_mm_packus_epi16(clampLanes(uLow), clampLanes(uHigh)), alphaByte);
        __m128i low, high;
        if constexpr (TargetTransparent) {
            low = clampLanes(scaleLanes(mixLanes(sLow, tLow, wLow), colourFactors));
            high = clampLanes(scaleLanes(mixLanes(sHigh, tHigh, wHigh), colourFactors));
        } else {
            // min(255, (t_c x (256 - w) + u_c x w) >> 8): u_c x w may pass
            // 16 bits, and any sum of 2^16 or more gives 255 anyway.
            auto mixScaled = [&](__m128i u, __m128i tLanes, __m128i wLanes) {
                const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), wLanes);
                const __m128i fits = _mm_cmpeq_epi16(_mm_mulhi_epu16(u, wLanes), zero);
                const __m128i sum = _mm_adds_epu16(_mm_mullo_epi16(tLanes, inverse), _mm_mullo_epi16(u, wLanes));
                return select(fits, _mm_srli_epi16(sum, 8), saturated);
            };
            low = mixScaled(uLow, tLow, wLow);
            high = mixScaled(uHigh, tHigh, wHigh);
        }
        __m128i result = _mm_or_si128(_mm_packus_epi16(low, high), alphaByte);
        if constexpr (TargetTransparent)
            result = select(_mm_cmpeq_epi32(_mm_srli_epi32(t, 24), zero), s, result);
        result = select(isFull, cover, result);
        store(target + i, select(isClear, t, result));
    }
    for (; i < count; ++i)
        target[i] = alphaPixel<TargetTransparent, true>(source[i], target[i], factors);
}

void fillRow(uint32_t* pixels, int count, uint32_t word)
{
    const __m128i words = _mm_set1_epi32(static_cast<int>(word));
    int i = 0;
    for (; i + 4 <= count; i += 4)
        store(pixels + i, words);
    for (; i < count; ++i)
        pixels[i] = word;
}

// Plain additive light at alpha scale 1.0, where w is the source alpha.
template<bool TargetTransparent>
void additivePlainRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(kOpaqueAlpha));
    const __m128i fullAlpha = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(source + i);
        const __m128i t = load(target + i);
        const __m128i sourceAlpha = _mm_srli_epi32(s, 24);
        // A full-cover pixel adds s_c itself: (s_c x 256) >> 8.
        const __m128i isOpaque = _mm_cmpeq_epi32(sourceAlpha, fullAlpha);
        __m128i factorLow, factorHigh;
        spreadFactor(_mm_sub_epi32(sourceAlpha, isOpaque), factorLow, factorHigh);
        // s_c x factor <= 255 x 256 fits an unsigned 16-bit lane.
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), factorLow), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), factorHigh), 8);
        const __m128i lit = _mm_or_si128(_mm_adds_epu8(t, _mm_packus_epi16(low, high)), alphaByte);
        __m128i result = select(_mm_cmpeq_epi32(sourceAlpha, zero), t, lit);
        if constexpr (TargetTransparent)
            result = select(_mm_cmpeq_epi32(_mm_srli_epi32(t, 24), zero), s, result);
        store(target + i, result);
    }
    for (; i < count; ++i)
        target[i] = additivePixel<TargetTransparent, false>(source[i], target[i], factors);
}

void shadowRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(kOpaqueAlpha));
    const __m128i levelLimit = _mm_set1_epi32(kShadowLevelLimit);
    const __m128i roundUp = _mm_set1_epi16(255);
    // Any alpha scale from 65535 up gives every non-zero alpha the level limit.
    const __m128i scale = _mm_set1_epi32(std::min(factors.alpha, 0xFFFF));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = load(source + i);
        // The 32-bit product alpha x scale from its two 16-bit halves.
        const __m128i sourceAlpha = _mm_srli_epi32(s, 24);
        const __m128i product = _mm_or_si128(
            _mm_mullo_epi16(sourceAlpha, scale), _mm_slli_epi32(_mm_mulhi_epu16(sourceAlpha, scale), 16));
        __m128i level = _mm_srli_epi32(product, 8);
        // Under four clear source pixels the target stays as it is.
        const __m128i noShadow = _mm_cmpeq_epi32(level, zero);
        if (_mm_movemask_epi8(noShadow) == 0xFFFF)
            continue;
        const __m128i t = load(target + i);
        level = select(_mm_cmpgt_epi32(level, levelLimit), levelLimit, level);
        __m128i levelLow, levelHigh;
        spreadFactor(level, levelLow, levelHigh);
        const __m128i tLow = _mm_unpacklo_epi8(t, zero);
        const __m128i tHigh = _mm_unpackhi_epi8(t, zero);
        // t_c x level + 255 <= 255 x 255 + 255 fits an unsigned 16-bit lane.
        const __m128i low = _mm_sub_epi16(
            tLow, _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tLow, levelLow), roundUp), 8));
        const __m128i high = _mm_sub_epi16(
            tHigh, _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tHigh, levelHigh), roundUp), 8));
        const __m128i dark = _mm_or_si128(_mm_packus_epi16(low, high), alphaByte);
        store(target + i, select(noShadow, t, dark));
    }
    for (; i < count; ++i)
        target[i] = shadowPixel(source[i], target[i], factors.alpha);
}

#else

void fillRow(uint32_t* pixels, int count, uint32_t word)
{
    std::fill_n(pixels, count, word);
}

void alphaHalfRow(const uint32_t* source, uint32_t* target, int count, const Factors&)
{
    for (int i = 0; i < count; ++i)
        target[i] = alphaHalfPixel(source[i], target[i]);
}

template<bool TargetTransparent>
void additivePlainRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    additiveRow<TargetTransparent, false>(source, target, count, factors);
}

void shadowRow(const uint32_t* source, uint32_t* target, int count, const Factors& factors)
{
    for (int i = 0; i < count; ++i)
        target[i] = shadowPixel(source[i], target[i], factors.alpha);
}

#endif

RowBlend chooseAlphaRow(bool targetTransparent, bool scaled, const Factors& factors)
{
#if defined(__SSE2__)
    if (scaled) {
        if (std::max({ factors.red, factors.green, factors.blue }) > kLaneScaleLimit)
            return targetTransparent ? alphaRow<true, true> : alphaRow<false, true>;
        return targetTransparent ? alphaScaledRow<true> : alphaScaledRow<false>;
    }
    if (targetTransparent)
        return alphaWeightedRow<true>;
    if (factors.alpha != FancyHelper::kUnitScale)
        return alphaWeightedRow<false>;
#else
    if (targetTransparent)
        return scaled ? alphaRow<true, true> : alphaRow<true, false>;
    if (scaled)
        return alphaRow<false, true>;
    if (factors.alpha != FancyHelper::kUnitScale)
        return alphaRow<false, false>;
#endif
#if defined(FANCY_HAVE_AVX2)
    if (hasAvx2())
        return alphaHalfRowAvx2;
#endif
    return alphaHalfRow;
}

RowBlend chooseAdditiveRow(bool targetTransparent, bool scaled, const Factors& factors)
{
    if (scaled)
        return targetTransparent ? additiveRow<true, true> : additiveRow<false, true>;
    if (factors.alpha == FancyHelper::kUnitScale)
        return targetTransparent ? additivePlainRow<true> : additivePlainRow<false>;
    return targetTransparent ? additiveRow<true, false> : additiveRow<false, false>;
}

} // namespace

FancyHelper::FancyHelper() = default;

void FancyHelper::copyFrom(const FancyHelper& other)
{
    redScale = other.redScale;
    greenScale = other.greenScale;
    blueScale = other.blueScale;
    alphaScale = other.alphaScale;
    shadow = other.shadow;
    shadowDx = other.shadowDx;
    shadowDy = other.shadowDy;
}

void FancyHelper::reset()
{
    redScale = greenScale = blueScale = alphaScale = kUnitScale;
    shadow = false;
    shadowDx = shadowDy = 0;
}

void FancyHelper::setColorScale(int alpha, int red, int green, int blue)
{
    alphaScale = alpha;
    redScale = red;
    greenScale = green;
    blueScale = blue;
}

uint32_t FancyHelper::scaleColor(int red, int green, int blue) const
{
    // The channels are colour bytes; 64-bit products keep any factor exact.
    auto scale = [](int value, int factor) {
        return static_cast<int>(std::clamp<int64_t>((int64_t { value } * factor) >> 7, 0, 255));
    };
    return opaqueWord(scale(red, redScale), scale(green, greenScale), scale(blue, blueScale));
}

void FancyHelper::setSource(const uint32_t* pixels, int width, int height, int stride)
{
    srcPixels = pixels;
    srcWidth = width;
    srcHeight = height;
    srcStride = stride;
}

void FancyHelper::fillRect(const PixelRect& rect, int bufferWidth, uint32_t* pixels, int bufferHeight, uint32_t word)
{
    if (!pixels)
        return;
    const PixelRect whole { 0, 0, bufferWidth, bufferHeight };
    const Area area = drawableArea(whole, bufferWidth, bufferHeight, rect.x, rect.y, rect.width, rect.height);
    if (area.isEmpty())
        return;
    const int count = area.right - area.left;
    for (int row = area.top; row < area.bottom; ++row)
        fillRow(pixels + static_cast<int64_t>(row) * bufferWidth + area.left, count, word);
}

void FancyHelper::blendPixel(uint32_t* pixels, int width, int height, int x, int y, uint32_t argb)
{
    if (!pixels || x < 0 || y < 0 || x >= width || y >= height)
        return;
    uint32_t& t = pixels[static_cast<int64_t>(y) * width + x];
    const int sourceAlpha = static_cast<int>(argb >> 24);
    if (sourceAlpha == 255) {
        t = argb;
        return;
    }
    auto blend = [sourceAlpha](int sc, int tc) { return (sc * sourceAlpha + tc * (256 - sourceAlpha)) >> 8; };
    t = opaqueWord(blend(red(argb), red(t)), blend(green(argb), green(t)), blend(blue(argb), blue(t)));
}

namespace {

// Runs one row loop over the drawable area of a composition.
void composeRows(const FancyHelper& helper, uint32_t* target, int targetWidth, int targetHeight, int x, int y,
    const PixelRect& clip, RowBlend rowBlend, const Factors& factors)
{
    if (!target || !helper.srcPixels)
        return;
    const Area area = drawableArea(clip, targetWidth, targetHeight, x, y, helper.srcWidth, helper.srcHeight);
    if (area.isEmpty())
        return;
    const int count = area.right - area.left;
    const int64_t sourceColumn = int64_t { area.left } - x;
    for (int row = area.top; row < area.bottom; ++row) {
        const uint32_t* sourceRow = helper.srcPixels + (int64_t { row } - y) * helper.srcStride + sourceColumn;
        uint32_t* targetRow = target + static_cast<int64_t>(row) * targetWidth + area.left;
        rowBlend(sourceRow, targetRow, count, factors);
    }
}

// The shadow's position, held inside the int range: a position pushed past
// it lies outside every target either way.
int offsetPosition(int position, int offset)
{
    return static_cast<int>(std::clamp<int64_t>(int64_t { position } + offset, INT32_MIN, INT32_MAX));
}

using RowChooser = RowBlend (*)(bool targetTransparent, bool scaled, const Factors& factors);

// The road of both blends: nothing at zero alpha, the shadow first when it
// is on, then the rows through the blend the chooser picks.
void blitWithShadow(FancyHelper& helper, RowChooser chooseRow, uint32_t* target, int targetWidth, int targetHeight,
    int x, int y, const PixelRect& clip, bool targetTransparent)
{
    const Factors factors = usableFactors(helper);
    if (factors.alpha == 0)
        return;
    if (helper.shadow)
        helper.blitShadow(target, targetWidth, targetHeight, offsetPosition(x, helper.shadowDx),
            offsetPosition(y, helper.shadowDy), clip);
    composeRows(helper, target, targetWidth, targetHeight, x, y, clip,
        chooseRow(targetTransparent, helper.isScaled(), factors), factors);
}

} // namespace

void FancyHelper::blitAlpha(uint32_t* target, int targetWidth, int targetHeight, int x, int y, const PixelRect& clip,
    bool targetTransparent)
{
    blitWithShadow(*this, chooseAlphaRow, target, targetWidth, targetHeight, x, y, clip, targetTransparent);
}

void FancyHelper::blitAdditive(uint32_t* target, int targetWidth, int targetHeight, int x, int y,
    const PixelRect& clip, bool targetTransparent)
{
    blitWithShadow(*this, chooseAdditiveRow, target, targetWidth, targetHeight, x, y, clip, targetTransparent);
}

void FancyHelper::blitShadow(uint32_t* target, int targetWidth, int targetHeight, int x, int y, const PixelRect& clip)
{
    const Factors factors = usableFactors(*this);
    if (factors.alpha == 0)
        return;
    composeRows(*this, target, targetWidth, targetHeight, x, y, clip, shadowRow, factors);
}

namespace {

PixelRect pixelRect(const Rectangle& rect)
{
    return { rect.x, rect.y, rect.width, rect.height };
}

} // namespace

void FancyHelper::setSource(Image* image)
{
    if (!image || !image->isLoaded()) {
        setSource(nullptr, 0, 0, 0);
        return;
    }
    setSource(image->getPixels(), image->getWidth(), image->getHeight(), image->getStride() / 4);
}

void FancyHelper::blitAlpha(Image* target, int x, int y, const Rectangle& clip)
{
    if (target && target->isLoaded())
        blitAlpha(target->getPixels(), target->getWidth(), target->getHeight(), x, y, pixelRect(clip),
            target->isTransparent());
}

void FancyHelper::blitAdditive(Image* target, int x, int y, const Rectangle& clip)
{
    if (target && target->isLoaded())
        blitAdditive(target->getPixels(), target->getWidth(), target->getHeight(), x, y, pixelRect(clip),
            target->isTransparent());
}

void FancyHelper::blitShadow(Image* target, int x, int y, const Rectangle& clip)
{
    if (target && target->isLoaded())
        blitShadow(target->getPixels(), target->getWidth(), target->getHeight(), x, y, pixelRect(clip));
}

void FancyHelper::fillRect(const Rectangle& rect, Image* target, uint32_t word)
{
    if (target && target->isLoaded())
        fillRect(pixelRect(rect), target->getWidth(), target->getPixels(), target->getHeight(), word);
}

} // namespace lang
