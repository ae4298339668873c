// A board on a canvas in a test scene, driven by cell: press, drag and release at cell centres,
// then read the board as text (the letters of `print board`), the lines (as `print lines`), the
// counters, the completion events and the sounds. Every gesture is followed by a check that each
// line is well formed; a broken line fails the running test.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/test_world.h"
#include "engine/math_types.h"
#include "platform/headless/headless_audio.h"
#include "puzzle/game_grid.h"
#include "puzzle/level_data.h"
#include "puzzle/level_save_data.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Testing {

// A level file's text from a picture of its cells ('.' open, '#' block, '_' blank, a digit for
// any other value) and one solution path per line, each as "r_c r_c ...".
std::string MakeLevelText(const std::string& id, const std::vector<std::string>& cells,
                          const std::vector<std::string>& paths);
// Positions from "r_c r_c ..." text.
std::vector<Tavik::Lintra::CellPos> ParsePath(const std::string& path);

// The 3x3 demo level: a block in the middle; line 0 along the top row and down the right column,
// line 1 from the middle row's left to the bottom middle cell.
const std::string& DemoLevelText();

struct BoardHarnessOptions {
    Engine::Vector2 screen{1080, 1920};
    Engine::Vector2 containerSize{1000, 1000};
    Engine::Vector2 containerPivot{0.5f, 0.5f};
    Engine::Vector2 containerPosition{0, 0};
    float containerScale = 1;
    // The cell template's own size (cells are scaled to fit).
    float templateSize = 100;
    std::vector<Engine::Color> lineColors{};
    // The cell template; empty: GridCell's own of `templateSize`.
    Engine::Template cellTemplate{};
    // The cursor beside the container under a board area of its own (moved and scaled), as the
    // game screen has it; otherwise the cursor is a child of the container.
    bool cursorBesideContainer = false;
};

class BoardHarness {
  public:
    explicit BoardHarness(BoardHarnessOptions options = {});
    ~BoardHarness();

    // Sets the level up with `save` as its in-progress record (a new record when omitted). The
    // level data is kept across calls when `levelText` is unchanged, like a pack keeps it.
    void Load(const std::string& levelText, Tavik::Lintra::LevelSaveData save = {});
    // Sets the same level up again with the record the board has been changing (leave and
    // re-enter).
    void Reenter();

    // Gestures at cell centres; each checks the lines afterwards.
    void Press(int row, int col, int pointerId = 0);
    void Drag(int row, int col, int pointerId = 0);
    void Release(int row, int col, int pointerId = 0);
    // Gestures at a screen point.
    void PressAt(Engine::Vector2 screen, int pointerId = 0);
    void DragAt(Engine::Vector2 screen, int pointerId = 0);
    void ReleaseAt(Engine::Vector2 screen, int pointerId = 0);
    // Press at the first cell of "r_c r_c ...", drag to each following one, release at the last.
    void Path(const std::string& cells);
    // Press at the first cell, drag through the rest, and release at the last.
    void Gesture(const std::vector<Tavik::Lintra::CellPos>& cells);

    // One row per line, a character per cell: '#' block, '_' blank, '.' nothing drawn, 'A'...
    // an end point of line 0..., 'a'... an interior cell (as the cells show them).
    std::string Board() const;
    // One "line I E1 E2 : r_c r_c ..." row per placed line, joined by '\n'.
    std::string Lines() const;
    // The names of the images of a cell that are shown, joined by spaces.
    std::string CellImages(int row, int col) const;
    std::string Moves() const;
    std::string LinesText() const;
    std::string FillText() const;
    bool UndoInteractable() const;
    bool CursorShown() const;
    // Moves of every "ActiveLevelCompleted" since the last call.
    std::vector<int32_t> TakeCompletedEvents();
    // How many "tile-placed" sounds were asked for since the last call.
    int TakeTilePlacedCount();
    // Problems with any line's shape; empty when every line is well formed.
    std::string CheckLines() const;

    Tavik::Lintra::GameGrid& Grid() { return *grid; }
    Tavik::Lintra::LevelData& Level() { return *levelData; }
    Tavik::Lintra::LevelSaveData& Save() { return *saveData; }
    TestWorld& World() { return world; }
    Engine::Image& Cursor() { return *cursor; }

  private:
    void AfterGesture(const std::string& what);
    Engine::Vector2 CellCentre(int row, int col) const;

    // Declared before the world: voices of the scene's sounds must not outlive it.
    Engine::HeadlessAudio audio;
    TestWorld world;
    Tavik::Lintra::GameGrid* grid = nullptr;
    Engine::Text* moves = nullptr;
    Engine::Text* lines = nullptr;
    Engine::Text* fill = nullptr;
    Engine::Button* undo = nullptr;
    Engine::Image* cursor = nullptr;
    std::string loadedText;
    std::unique_ptr<Tavik::Lintra::LevelData> levelData;
    std::unique_ptr<Tavik::Lintra::LevelSaveData> saveData;
    std::vector<int32_t> completed;
    bool initialized = false;
};

}  // namespace Testing
