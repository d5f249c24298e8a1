// The window's scaling of one frame, on the CPU: both scan-outs (mode 13h
// at 320x200, text at 720x400) to the 4:3 areas of the default windows and
// of fullscreen on 1080p, 1440p and 4K screens. Goal: under 4 ms at
// 2560x1920, so that a 4K screen keeps the 70 Hz refresh. The monitor look
// on the same sizes: its scan lines, grille and glow cost more a frame, and
// the window at 1920x1440 must still keep every refresh.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "display/crt_scale.h"
#include "display/render.h"
#include "display/sharp_scale.h"

namespace {

template <typename Scaler>
void BM_Scale(benchmark::State& state) {
    auto image = std::make_unique<display::Image>();
    image->width = static_cast<uint16_t>(state.range(0));
    image->height = static_cast<uint16_t>(state.range(1));
    for (uint32_t i = 0; i < uint32_t{image->width} * image->height * 3u; ++i) {
        image->rgb[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    }
    const int width = static_cast<int>(state.range(2)), height = static_cast<int>(state.range(3));
    std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    Scaler scaler;
    for (auto _ : state) {
        scaler.Scale(*image, out.data(), static_cast<size_t>(width), width, height);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * width * height * 4);
}
void BM_SharpScale(benchmark::State& state) { BM_Scale<display::SharpScaler>(state); }
void BM_CrtScale(benchmark::State& state) { BM_Scale<display::CrtScaler>(state); }

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"from_w", "from_h", "to_w", "to_h"})
        ->Args({320, 200, 960, 720})
        ->Args({720, 400, 960, 720})
        ->Args({320, 200, 1440, 1080})
        ->Args({720, 400, 1440, 1080})
        ->Args({320, 200, 1920, 1440})
        ->Args({720, 400, 1920, 1440})
        ->Args({320, 200, 2560, 1920})
        ->Args({720, 400, 2560, 1920})
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_SharpScale)->Apply(Sizes);
BENCHMARK(BM_CrtScale)->Apply(Sizes);

}  // namespace
