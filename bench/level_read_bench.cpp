// Reading a level file whose board object carries many members besides its four: the reader's
// objects are key-indexed, so the time grows as n log n in the member count (it once grew as n²:
// 100,000 members took half a minute). Read as medians across the member counts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/text_asset.h"
#include "puzzle/level_data.h"

namespace {

std::string LevelWithMembers(int64_t members) {
    std::string text =
        "many\n{\"rows\":3,\"cols\":3,\"cells\":[[0,0,0],[0,1,0],[0,0,0]],"
        "\"line_coords\":[[0,0,0,1,0,2,1,2,2,2],[1,0,2,0,2,1]]";
    for (int64_t i = 0; i < members; ++i) {
        text += ",\"k" + std::to_string(i) + "\":0";
    }
    return text + "}";
}

void BM_ReadLevelWithManyMembers(benchmark::State& state) {
    std::string text = LevelWithMembers(state.range(0));
    for (auto _ : state) {
        Tavik::Lintra::LevelData level(
            std::make_shared<Engine::InMemoryTextAsset>("levels/many.txt", text), "p", 0);
        benchmark::DoNotOptimize(level.GridRows());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadLevelWithManyMembers)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
