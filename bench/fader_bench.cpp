// The arithmetic of one whole fade: 25 step tables of 768 components, each
// a 40-bit multiplication and rounding, as FadeOut and FadeIn compute them
// between their DAC writes.
#include <benchmark/benchmark.h>

#include "fader/fade_math.h"

namespace {

void BM_WholeFadeArithmetic(benchmark::State& state) {
    const bool toBlack = state.range(0) != 0;
    PaletteBuffer source;
    for (int j = 0; j < 768; ++j) {
        source.bytes[j] = uint8_t((j * 7 + j / 3) % 64);
    }
    PaletteBuffer table;
    for (auto _ : state) {
        for (uint8_t step = 0; step < fade::kFadeSteps; ++step) {
            fade::ComputeFadeStep(source, step, toBlack, table);
            benchmark::DoNotOptimize(table);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * fade::kFadeSteps * 768);
}
BENCHMARK(BM_WholeFadeArithmetic)->Arg(1)->Arg(0)->ArgName("toBlack");

}  // namespace
