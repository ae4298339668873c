// The save file at scale: a game section holding many half-played 10x10 levels is written by the
// save manager and read back into level records. Reports the median of repeated runs, the file
// size, bytes per second (flat across sizes means linear) and the peak heap use of one run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

#include "engine/device_clock.h"
#include "engine/files.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "framework/save_manager.h"
#include "platform/headless/temporary_folder.h"
#include "puzzle/level_save_data.h"

// Heap accounting for the peak-memory counter: every allocation carries its size in a header.
namespace {

std::atomic<size_t> heapInUse{0};
std::atomic<size_t> heapPeak{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedAllocate(size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) {
        return nullptr;
    }
    *reinterpret_cast<size_t*>(block) = size;
    size_t now = heapInUse.fetch_add(size) + size;
    size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block + kHeader;
}

void CountedFree(void* pointer) {
    if (!pointer) {
        return;
    }
    unsigned char* block = static_cast<unsigned char*>(pointer) - kHeader;
    heapInUse.fetch_sub(*reinterpret_cast<size_t*>(block));
    std::free(block);
}

}  // namespace

void* operator new(size_t size) {
    if (void* p = CountedAllocate(size)) {
        return p;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return CountedAllocate(size);
}
void operator delete(void* p) noexcept {
    CountedFree(p);
}
void operator delete[](void* p) noexcept {
    CountedFree(p);
}
void operator delete(void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountedFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    CountedFree(p);
}

namespace {

using Tavik::SaveList;
using Tavik::SaveMap;
using Tavik::SaveValue;
using Tavik::Lintra::CellPos;
using Tavik::Lintra::LevelSaveData;

constexpr int kBoardSize = 10;
constexpr int kLinesPerLevel = 10;

// One line per row of a 10x10 board; the first half are drawn across their whole row, the rest
// are still only their two end points: about half the board covered.
LevelSaveData HalfPlayedLevel(int levelIndex) {
    LevelSaveData data;
    auto& lines = data.placedLineSegments.emplace();
    for (int row = 0; row < kLinesPerLevel; ++row) {
        auto& path = lines.emplace_back();
        if (row < kLinesPerLevel / 2) {
            for (int col = 0; col < kBoardSize; ++col) {
                path.emplace_back(row, col);
            }
        } else {
            path = {CellPos(row, 0), CellPos(row, kBoardSize - 1)};
        }
    }
    data.hintLineIndices = {levelIndex % kLinesPerLevel};
    data.numMoves = 5 + levelIndex % 7;
    return data;
}

// A game section of the documented layout with `levels` half-played levels in 50 packs.
SaveMap GameSection(int levels) {
    SaveList lastCompleted;
    SaveList statuses;
    for (int pack = 0; pack < 50; ++pack) {
        std::string packId = std::string("pack_").append(std::to_string(pack));
        lastCompleted.emplace_back(SaveMap{{"pack_id", packId}, {"last_completed_level", 20}});
        std::string packed;
        for (int level = 0; level <= 20; ++level) {
            if (level > 0) {
                packed += '_';
            }
            packed.append(std::to_string(level)).append("_").append(std::to_string(level % 2));
        }
        statuses.emplace_back(SaveMap{{"pack_id", packId}, {"level_statuses", packed}});
    }
    SaveList records;
    records.reserve(static_cast<size_t>(levels));
    for (int i = 0; i < levels; ++i) {
        SaveMap record = HalfPlayedLevel(i).Save();
        std::string id = std::string("pack_").append(std::to_string(i % 50));
        record.Set("id", id.append("_level_").append(std::to_string(i)));
        records.emplace_back(std::move(record));
    }
    return SaveMap{{"num_stars_earned", SaveList{}},
                   {"last_completed", std::move(lastCompleted)},
                   {"level_statuses", std::move(statuses)},
                   {"level_save_datas", std::move(records)},
                   {"star_amount", 40},
                   {"hint_amount", 3},
                   {"num_levels_till_ad", 2}};
}

// Hands the prepared section over as its snapshot, as the progress manager would build it.
class GameSectionSaveable : public Engine::Component, public Tavik::ISaveable {
  public:
    explicit GameSectionSaveable(SaveMap prepared) : section(std::move(prepared)) {}
    std::string SaveId() const override { return "game"; }
    SaveMap Save() override { return section; }

  private:
    // A copy of its own: the saveable lives in the scene, past the benchmark's locals.
    SaveMap section;
};

// A data folder, the services a scene needs and a scene with a save manager in it.
struct SaveWorld {
    Engine::TemporaryFolder folder;
    Engine::Files files{folder.Path()};
    Engine::ManualDeviceClock clock{Engine::WallTime{}};
    Engine::Services services;
    std::unique_ptr<Engine::Scene> scene;
    Tavik::SaveManager* manager = nullptr;

    SaveWorld() {
        services.files = &files;
        services.deviceClock = &clock;
        NewScene();
    }
    ~SaveWorld() { scene.reset(); }
    void NewScene() {
        scene.reset();
        scene = std::make_unique<Engine::Scene>(services);
        manager = scene->CreateObject("save")->AddComponent<Tavik::SaveManager>();
    }
    size_t FileBytes() { return std::filesystem::file_size(files.DataPath("save.json")); }
};

void ReportMemory(benchmark::State& state, size_t baseline, size_t fileBytes) {
    state.counters["file_MB"] = static_cast<double>(fileBytes) / 1e6;
    state.counters["peak_heap_MB"] = static_cast<double>(heapPeak.load() - baseline) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["process_maxrss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes));
}

void BM_WriteSave(benchmark::State& state) {
    SaveWorld world;
    world.manager->Register(world.manager->GetGameObject()->AddComponent<GameSectionSaveable>(
        GameSection(static_cast<int>(state.range(0)))));
    // The first write of a run also looks at the file already there; later ones only write.
    world.manager->Save();
    size_t baseline = heapInUse.load();
    heapPeak.store(baseline);
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.manager->Save());
    }
    ReportMemory(state, baseline, world.FileBytes());
}

void BM_ReadSave(benchmark::State& state) {
    SaveWorld world;
    world.manager->Register(world.manager->GetGameObject()->AddComponent<GameSectionSaveable>(
        GameSection(static_cast<int>(state.range(0)))));
    world.manager->Save();
    world.NewScene();
    size_t baseline = heapInUse.load();
    heapPeak.store(baseline);
    size_t levelsRead = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world.NewScene();
        state.ResumeTiming();
        // What the progress manager does at start-up: the lazy read, then every level record.
        const SaveValue* game = world.manager->LoadSave("game");
        levelsRead = 0;
        for (const SaveValue& record : *game->Find("level_save_datas")->AsList()) {
            std::optional<LevelSaveData> level = LevelSaveData::FromSave(record);
            levelsRead += level.has_value();
            benchmark::DoNotOptimize(level);
        }
    }
    if (levelsRead != static_cast<size_t>(state.range(0))) {
        state.SkipWithError("the levels did not all read back");
    }
    ReportMemory(state, baseline, world.FileBytes());
}

}  // namespace

// 5,000 levels is the target; the other sizes show how time grows with the file.
BENCHMARK(BM_WriteSave)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadSave)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
