// Frame time of the UI renderer on the software surface (the screenshot and CI path) for a 15x15
// board of cells with line pieces, at the reference 1080x1920: median and p95 per frame.
#include <benchmark/benchmark.h>

#ifdef ORBELLE_HAVE_SDL

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/theme.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/canvas.h"
#include "platform/sdl/offscreen_renderer.h"
#include "puzzle/grid_cell.h"

namespace {

using Tavik::Lintra::GridCell;

constexpr int kSide = 15;
constexpr float kCellSize = 64;

// A board whose rows are snakes of line pieces: straights, corners and end points in every row.
std::vector<GridCell*> BuildBoard(Engine::Scene& scene) {
    Engine::GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>()->ApplyScreen({1080, 1920});
    Engine::GameObject* board = canvas->CreateChild("Board");
    board->Transform().sizeDelta = {kCellSize * kSide, kCellSize * kSide};
    Engine::Template cellTemplate = GridCell::MakeTemplate(kCellSize);
    std::vector<GridCell*> cells;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            Engine::GameObject* object = scene.Instantiate(cellTemplate, board);
            object->Transform().anchoredPosition = {(column - kSide / 2) * kCellSize,
                                                    (kSide / 2 - row) * kCellSize};
            auto* cell = object->GetComponent<GridCell>();
            cell->background->color = Orbelle::Theme::kBoardCell;
            cell->Setup(false, false, row == 0, row == kSide - 1, column == 0, column == kSide - 1);
            bool end = column == 0 || column == kSide - 1;
            cell->SetLineSegment(end, false, false, column > 0, column < kSide - 1);
            cell->SetColor(Orbelle::Theme::kLineColors[static_cast<size_t>(row) % 16]);
            cell->SetPlaced(Orbelle::Theme::kLineColors[static_cast<size_t>(row) % 16]);
            cells.push_back(cell);
        }
    }
    return cells;
}

void ReportFrameTimes(benchmark::State& state, std::vector<double>& milliseconds) {
    std::sort(milliseconds.begin(), milliseconds.end());
    if (milliseconds.empty()) {
        return;
    }
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p95_ms"] =
        milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 95 / 100)];
}

// The board as it stands: every texture cached after the first frame.
void BM_RenderBoard15x15(benchmark::State& state) {
    Engine::Services services;
    Engine::Scene scene(services);
    BuildBoard(scene);
    Engine::OffscreenRenderer renderer({1080, 1920});
    renderer.Render(scene, Orbelle::Theme::kBackground);
    std::vector<double> frames;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        renderer.Render(scene, Orbelle::Theme::kBackground);
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    ReportFrameTimes(state, frames);
}
BENCHMARK(BM_RenderBoard15x15)->Unit(benchmark::kMillisecond);

// Mid-drag: every frame the drawn line grows or shrinks by a cell (pieces change, a corner
// appears), then the scene's frame runs and the board is drawn.
void BM_UpdateAndRenderBoard15x15MidDrag(benchmark::State& state) {
    Engine::Services services;
    Engine::Scene scene(services);
    std::vector<GridCell*> cells = BuildBoard(scene);
    Engine::OffscreenRenderer renderer({1080, 1920});
    std::vector<double> frames;
    int step = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        int length = 1 + step++ % (kSide - 1);
        for (int column = 0; column < kSide; ++column) {
            GridCell* cell = cells[static_cast<size_t>(7 * kSide + column)];
            cell->ClearLineSegment();
            if (column <= length) {
                cell->SetLineSegment(column == 0, column == length, false, column > 0,
                                     column < length);
                cell->SetColor(Orbelle::Theme::kLineColors[0]);
            }
        }
        scene.RunFrame();
        renderer.Render(scene, Orbelle::Theme::kBackground);
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    ReportFrameTimes(state, frames);
}
BENCHMARK(BM_UpdateAndRenderBoard15x15MidDrag)->Unit(benchmark::kMillisecond);

}  // namespace

#endif
