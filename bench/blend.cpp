// The blending hot paths over an 800 x 600 target, the size of the game's
// back image: plain alpha blending (the every-frame case) next to pixman's
// OVER on the same pictures, the fades, colour scales and transparent
// targets, additive light, the drop shadow and a fill.
//
// The two blends do not compute the same thing: ours takes straight
// (non-premultiplied) colours and weighs them by half the alpha with a 7-bit
// shift, rounding toward minus infinity; pixman's OVER takes premultiplied
// colours and rounds exactly in 8 bits. pixman is fed the premultiplied form
// of the same pictures (transparent pixels all zero), so it does its own
// work on valid data; the labels say which arithmetic each figure is.
#include "platform/FancyHelper.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

enum Picture { kSprites = 0, kRandomAlpha = 1, kOpaque = 2 };

const char* pictureName(int picture)
{
    switch (picture) {
    case kSprites:
        return "sprites";
    case kRandomAlpha:
        return "random-alpha";
    default:
        return "opaque";
    }
}

// A picture whose alpha looks like sprites on a transparent layer: round
// opaque shapes with soft edges and a faint glow, transparent between them;
// or every alpha at random; or every pixel opaque.
std::vector<uint32_t> makeSource(int picture)
{
    std::mt19937 random(1234);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t colour = static_cast<uint32_t>(random()) & 0x00FFFFFF;
            uint32_t alpha = 255;
            if (picture == kRandomAlpha) {
                alpha = static_cast<uint32_t>(random()) & 0xFF;
            } else if (picture == kSprites) {
                const double dx = (x % 100) - 50.0;
                const double dy = (y % 120) - 60.0;
                const double distance = std::sqrt(dx * dx + dy * dy);
                if (distance < 36)
                    alpha = 255;
                else if (distance < 44)
                    alpha = static_cast<uint32_t>(255 - (distance - 36) * 28);
                else if (distance < 50)
                    alpha = 24;
                else
                    alpha = 0;
            }
            pixels[y * kWidth + x] = alpha << 24 | colour;
        }
    return pixels;
}

// The premultiplied form pixman expects: each colour scaled by its alpha
// (rounded), so a transparent pixel is all zero.
std::vector<uint32_t> premultiplied(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> result(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t alpha = pixels[i] >> 24;
        uint32_t word = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t channel = (pixels[i] >> shift) & 0xFF;
            word |= ((channel * alpha + 127) / 255) << shift;
        }
        result[i] = word;
    }
    return result;
}

std::vector<uint32_t> makeTarget()
{
    std::mt19937 random(99);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (auto& pixel : pixels)
        pixel = 0xFF000000u | (static_cast<uint32_t>(random()) & 0x00FFFFFF);
    return pixels;
}

constexpr const char* kOurArithmetic = "straight alpha, alpha/2 with a 7-bit shift";
constexpr const char* kPixmanArithmetic = "premultiplied, exact 8-bit rounding";

void reportPixels(benchmark::State& state, const char* arithmetic = nullptr)
{
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    std::string label = pictureName(static_cast<int>(state.range(0)));
    if (arithmetic)
        label += std::string(", ") + arithmetic;
    state.SetLabel(label);
}

// The target of the transparent-target cases: a layer being built, half
// of it still clear.
std::vector<uint32_t> makeLayer()
{
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (auto& pixel : pixels) {
        const uint32_t colour = static_cast<uint32_t>(random()) & 0x00FFFFFF;
        pixel = random() % 2 ? 0 : (static_cast<uint32_t>(random()) & 0xFF000000u) | colour;
    }
    return pixels;
}

void compose(benchmark::State& state, void (*setUp)(lang::FancyHelper&), bool additive, bool transparent = false,
    const char* arithmetic = nullptr)
{
    const auto source = makeSource(static_cast<int>(state.range(0)));
    auto target = transparent ? makeLayer() : makeTarget();
    auto* helper = new lang::FancyHelper();
    setUp(*helper);
    helper->setSource(source.data(), kWidth, kHeight, kWidth);
    const lang::PixelRect clip { 0, 0, kWidth, kHeight };
    for (auto _ : state) {
        if (additive)
            helper->blitAdditive(target.data(), kWidth, kHeight, 0, 0, clip, transparent);
        else
            helper->blitAlpha(target.data(), kWidth, kHeight, 0, 0, clip, transparent);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    helper->release();
    reportPixels(state, arithmetic);
}

void BM_AlphaBlend(benchmark::State& state)
{
    compose(state, [](lang::FancyHelper&) {}, false, false, kOurArithmetic);
}

void BM_PixmanOver(benchmark::State& state)
{
    auto source = premultiplied(makeSource(static_cast<int>(state.range(0))));
    auto target = makeTarget();
    pixman_image_t* sourceImage
        = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
    pixman_image_t* targetImage
        = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, target.data(), kWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, sourceImage, nullptr, targetImage, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(sourceImage);
    pixman_image_unref(targetImage);
    reportPixels(state, kPixmanArithmetic);
}

void BM_AlphaBlendAlphaScaled(benchmark::State& state)
{
    compose(state, [](lang::FancyHelper& helper) { helper.alphaScale = 64; }, false);
}

void BM_AlphaBlendColourScaled(benchmark::State& state)
{
    compose(state, [](lang::FancyHelper& helper) { helper.setColorScale(128, 160, 128, 96); }, false);
}

void BM_AlphaBlendTransparentTarget(benchmark::State& state)
{
    compose(state, [](lang::FancyHelper&) {}, false, true);
}

void BM_AlphaBlendTransparentTargetColourScaled(benchmark::State& state)
{
    compose(state, [](lang::FancyHelper& helper) { helper.setColorScale(128, 160, 128, 96); }, false, true);
}

void BM_AdditiveBlend(benchmark::State& state)
{
    compose(state, [](lang::FancyHelper&) {}, true);
}

void BM_Shadow(benchmark::State& state)
{
    const auto source = makeSource(static_cast<int>(state.range(0)));
    auto target = makeTarget();
    auto* helper = new lang::FancyHelper();
    helper->alphaScale = 600; // the game's darkest shadow
    helper->setSource(source.data(), kWidth, kHeight, kWidth);
    const lang::PixelRect clip { 0, 0, kWidth, kHeight };
    for (auto _ : state) {
        helper->blitShadow(target.data(), kWidth, kHeight, 0, 0, clip);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    helper->release();
    reportPixels(state);
}

void BM_AlphaBlendWithShadow(benchmark::State& state)
{
    compose(state,
        [](lang::FancyHelper& helper) {
            helper.shadow = true;
            helper.shadowDx = helper.shadowDy = 4;
        },
        false);
}

void BM_Fill(benchmark::State& state)
{
    auto target = makeTarget();
    const lang::PixelRect area { 0, 0, kWidth, kHeight };
    for (auto _ : state) {
        lang::FancyHelper::fillRect(area, kWidth, target.data(), kHeight, 0xFF336699);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

} // namespace

BENCHMARK(BM_AlphaBlend)->DenseRange(kSprites, kOpaque);
BENCHMARK(BM_PixmanOver)->DenseRange(kSprites, kOpaque);
BENCHMARK(BM_AlphaBlendAlphaScaled)->Arg(kSprites);
BENCHMARK(BM_AlphaBlendColourScaled)->Arg(kSprites);
BENCHMARK(BM_AlphaBlendTransparentTarget)->Arg(kSprites);
BENCHMARK(BM_AlphaBlendTransparentTargetColourScaled)->Arg(kSprites);
BENCHMARK(BM_AdditiveBlend)->DenseRange(kSprites, kRandomAlpha);
BENCHMARK(BM_Shadow)->DenseRange(kSprites, kRandomAlpha);
BENCHMARK(BM_AlphaBlendWithShadow)->Arg(kSprites);
BENCHMARK(BM_Fill);
