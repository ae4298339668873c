// The board's hot paths: one drag step that enters a new cell (the whole handling, redraw
// included) and a full level setup, on square boards of one line per row. Read as medians; the
// drag step should stay far below a 120 Hz frame (8,300 µs) and grow linearly with the cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/input/pointer_handlers.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/text_asset.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/sound_manager.h"
#include "platform/headless/headless_audio.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_grid.h"
#include "puzzle/grid_cell.h"

namespace {

using Tavik::Lintra::CellPos;
using Tavik::Lintra::GameGrid;

// A size x size open board whose line r runs along row r, restored fully drawn.
std::string RowsLevel(int size) {
    std::string cells;
    std::string lines;
    for (int r = 0; r < size; ++r) {
        cells += r ? ",[" : "[";
        lines += r ? ",[" : "[";
        for (int c = 0; c < size; ++c) {
            cells += (c ? ",0" : "0");
            if (c) {
                lines += ',';
            }
            lines += std::to_string(r);
            lines += ',';
            lines += std::to_string(c);
        }
        cells += "]";
        lines += "]";
    }
    return "rows_" + std::to_string(size) + "\n{\"rows\":" + std::to_string(size) +
           ",\"cols\":" + std::to_string(size) + ",\"cells\":[" + cells + "],\"line_coords\":[" +
           lines + "]}";
}

class BoardScene {
  public:
    explicit BoardScene(int size) : audio(ORBELLE_SOURCE_DIR "/content/sounds"), scene(services) {
        audio.AddClip("tile-placed", 0.05);
        services.random = &random;
        services.audio = &audio;
        Engine::GameObject* managers = scene.CreateObject("Managers");
        managers->AddComponent<Tavik::Lintra::GameEventManager>();
        managers->AddComponent<Tavik::SoundManager>()->soundInfos.push_back(
            {"tile-placed", audio.LoadClip("tile-placed")});
        Engine::GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::GameObject* board = canvas->CreateChild("Board");
        board->Transform().sizeDelta = {1000, 1000};
        grid = board->AddComponent<GameGrid>();
        grid->gridContainer = board;
        grid->gridCellTemplate = Tavik::Lintra::GridCell::MakeTemplate();
        grid->lineColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
        Engine::GameObject* cursor = board->CreateChild("Cursor");
        grid->cursorImage = cursor->AddComponent<Engine::Image>();
        grid->moveAmountText = canvas->CreateChild("moves")->AddComponent<Engine::Text>();
        grid->lineAmountText = canvas->CreateChild("lines")->AddComponent<Engine::Text>();
        grid->fillAmountText = canvas->CreateChild("fill")->AddComponent<Engine::Text>();
        grid->undoButton = canvas->CreateChild("undo")->AddComponent<Engine::Button>();
        grid->Initialize();
        level = std::make_unique<Tavik::Lintra::LevelData>(
            std::make_shared<Engine::InMemoryTextAsset>("bench", RowsLevel(size)), "bench", 0);
        save.placedLineSegments = *level->LinePositions();
        scene.RunFrame();
    }
    ~BoardScene() { scene.Teardown(); }

    void Setup() { grid->SetupLevel(level.get(), &save); }

    Engine::PointerEventData At(CellPos cell) const {
        Engine::PointerEventData data;
        data.position = grid->CellCenterOnScreen(cell);
        return data;
    }

    Engine::HeadlessAudio audio;
    Engine::Services services;
    Engine::RandomSource random{7};
    Engine::Scene scene;
    GameGrid* grid = nullptr;
    std::unique_ptr<Tavik::Lintra::LevelData> level;
    Tavik::Lintra::LevelSaveData save;
};

// Line 0 is picked up at its start and drawn down column 1 and back, cutting every other line
// on the way: each event enters a new cell and changes the active line and one other line.
void BM_DragStepIntoNewCell(benchmark::State& state) {
    int size = static_cast<int>(state.range(0));
    BoardScene board(size);
    board.Setup();
    board.grid->OnPointerDown(board.At({0, 0}));
    board.grid->OnDrag(board.At({0, 1}));
    std::vector<Engine::PointerEventData> cycle;
    for (int r = 1; r < size; ++r) {
        cycle.push_back(board.At({r, 1}));
    }
    for (int r = size - 2; r >= 0; --r) {
        cycle.push_back(board.At({r, 1}));
    }
    size_t next = 0;
    int sinceFrame = 0;
    for (auto _ : state) {
        board.grid->OnDrag(cycle[next]);
        next = (next + 1) % cycle.size();
        if (++sinceFrame == 64) {
            // Let finished sounds be cleaned up, outside the measurement.
            state.PauseTiming();
            board.scene.RunFrame();
            sinceFrame = 0;
            state.ResumeTiming();
        }
    }
    state.counters["cells"] = size * size;
    state.counters["lines"] = size;
}
BENCHMARK(BM_DragStepIntoNewCell)
    ->Arg(5)
    ->Arg(10)
    ->Arg(15)
    ->Arg(20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// SetupLevel of a fully drawn record: pool reuse, layout, restore and the first redraw.
void BM_SetupLevel(benchmark::State& state) {
    int size = static_cast<int>(state.range(0));
    BoardScene board(size);
    board.Setup();
    for (auto _ : state) {
        board.Setup();
    }
    state.counters["cells"] = size * size;
}
BENCHMARK(BM_SetupLevel)
    ->Arg(5)
    ->Arg(15)
    ->Arg(20)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
