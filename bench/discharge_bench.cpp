// A glowing discharge of 16384 segments, made as its render object makes it: every sprite made
// remakes both paths, and only the last remaking is seen. The engine's making (the draws of the
// earlier remakings skipped in one jump, the paths made once before the first frame) beside the
// least any making must do: both paths made once. Making them for every sprite, as the stored
// behaviour reads, took about 50 s at this count.
#include <benchmark/benchmark.h>

#include <vector>

#include "objects/ds_discharge_fx_constructor.h"
#include "objects/sprite_record.h"

namespace {

DS_DischargeFXConstructor discharge(std::uint32_t count)
{
    DS_DischargeFXConstructor d;
    d.count.set_value(count);
    d.end.set_value({1800, 900, 0});
    return d;
}

void BM_DischargeMakesItsSprites(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::vector<SpriteRecord> sprites(count);
    for (auto _ : state) {
        DS_DischargeFXConstructor d = discharge(count);
        for (SpriteRecord& sprite : sprites) d.initialise_sprite(sprite);
        d.per_frame_hook();  // the first frame makes the paths
        benchmark::DoNotOptimize(d.path_b.data());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_DischargeMakesItsSprites)->RangeMultiplier(4)->Range(256, 16384)->Complexity()->Unit(benchmark::kMillisecond);

// Baseline: both paths made once, the least work there is.
void BM_DischargeMakesItsSprites_TwoPathsOnce(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        DS_DischargeFXConstructor d = discharge(count);
        std::vector<DS_DischargeFXConstructor::PathNode> a(count), b(count);
        d.generate_path(a);
        d.generate_path(b);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_DischargeMakesItsSprites_TwoPathsOnce)->RangeMultiplier(4)->Range(256, 16384)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
