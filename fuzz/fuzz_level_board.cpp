// A level file's text through the game's reader, then onto a real board: setup, a hint, an undo.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/test_world.h"
#include "engine/log.h"
#include "engine/text_asset.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "puzzle/game_grid.h"
#include "puzzle/grid_cell.h"
#include "puzzle/level_data.h"
#include "puzzle/level_save_data.h"

namespace {

// Keeps one headless board for the whole process and sets up each input on it as a level. The
// constructor builds the canvas, container, labels and grid once. The entry function then reads
// the text and, if it yields line positions, runs setup, two hints, an undo and a frame before
// detaching the level.
struct Board {
    Testing::TestWorld world;
    Tavik::Lintra::GameGrid* grid = nullptr;

    Board() {
        Engine::GameObject* canvas = world.scene().CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::GameObject* container = canvas->CreateChild("Board");
        container->Transform().sizeDelta = {1000, 1000};
        grid = container->AddComponent<Tavik::Lintra::GameGrid>();
        grid->gridContainer = container;
        grid->gridCellTemplate = Tavik::Lintra::GridCell::MakeTemplate(100);
        for (const char* name : {"moves", "lines", "fill"}) {
            // The first letter picks the field: "moves" goes to moveAmountText, "lines" to
            // lineAmountText, and "fill" falls through to fillAmountText.
            auto* label = canvas->CreateChild(name)->AddComponent<Engine::Text>();
            (name[0] == 'm' ? grid->moveAmountText : name[0] == 'l' ? grid->lineAmountText
                                                                     : grid->fillAmountText) = label;
        }
        world.Frames(1);
        grid->Initialize();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    // Built on the first input and reused, so each run must leave the grid fit for the next one.
    static Board board;
    quiet.Clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    Tavik::Lintra::LevelData level(std::make_shared<Engine::InMemoryTextAsset>("fuzz", text), "p",
                                   0);
    level.Id();
    if (!level.LinePositions()) {
        return 0;
    }
    Tavik::Lintra::LevelSaveData save;
    board.grid->SetupLevel(&level, &save);
    board.grid->ShowHint();
    board.grid->ShowHint();
    board.grid->UndoLastMove();
    // The frame runs while level and save, both locals of this call, are still alive.
    board.world.Frames(1);
    // The board must not keep pointers into this level past the next setup.
    board.grid->SetupLevel(nullptr, nullptr);
    return 0;
}
