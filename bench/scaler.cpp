// Rotating a card-sized image by an arbitrary angle: what a flying card asks
// of the scaler every frame.
#include "platform/BitmapScaler.h"
#include "platform/Image.h"

#include "lang/Synchronized.h"

#include <benchmark/benchmark.h>

using namespace lang;

static void rotateCard(benchmark::State& state)
{
    ObjectRef<Image> card(new Image(80, 110, 1, false));
    for (int i = 0; i < 80 * 110; ++i)
        card->getPixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    BitmapScaler scaler(card.get());
    double angle = 0.37;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scaler.rotate(angle, nullptr, static_cast<int>(state.range(0)), 1.0));
        angle += 0.01;
    }
}
BENCHMARK(rotateCard)->Arg(BitmapScaler::kNearest)->Arg(BitmapScaler::kFiltered);
