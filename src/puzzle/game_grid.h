// The puzzle board of the game screen: the model of the level being played (cells, one placed
// line per line, the gesture in progress, the three counters), drawing by touch, the undo, reset
// and hint commands, the completion report and the drawing of lines into the cells.
//
// Behaviour is split by group: game_grid_setup.cpp (setup and restore, counters),
// game_grid_input.cpp (the gesture state machine), game_grid_commands.cpp (undo, reset, hints,
// completion, diagnostics), game_grid_render.cpp (drawing lines into cells),
// game_grid_lines.cpp (the line types).
//
// Decisions where the design leaves a choice:
//  - A pointer-up from a pointer other than the gesture's owner is ignored in every state but
//    Idle: the gesture goes on and is committed, cuts cleared, only at the owner's release.
//  - A level whose solution paths are all bare end points (no interior cells) shows a fill of
//    100%: there is nothing left to cover.
//  - A saved in-progress record that does not fit the level (a wrong number of lines; a path
//    shorter than two cells, not starting at one of its line's end points or not ending at the
//    other; a cell outside the grid, on a cell that is not open, on an end point, or taken twice;
//    consecutive cells up to the head that are not orthogonal neighbours) is logged as an error
//    and the level starts fresh, as if never played: bare end points, no hints, no moves and no
//    undo step. Hint indices outside the level's lines are logged and dropped from the record,
//    so a reset charges only the hints it can lay.
//  - A level whose board could not be read, or a cell template that builds no object or one
//    without size, is logged and leaves the board empty; pointer events and commands then do
//    nothing.
//  - Without a random source a hint shows the first candidate line and logs an error.
//  - End points never leave their line, whatever a level holds: a hint through another line's
//    end point does not cut it, and a cut asked for at an end point does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/input/pointer_handlers.h"
#include "engine/math_types.h"
#include "engine/scene.h"
#include "framework/object_pool.h"
#include "puzzle/cell_pos.h"
#include "puzzle/level_data.h"
#include "puzzle/level_save_data.h"

namespace Engine {
class Button;
class Image;
class Text;
}  // namespace Engine

namespace Tavik::Lintra {

class GridCell;

class GameGrid : public Engine::Component,
                 public Engine::IPointerDownHandler,
                 public Engine::IPointerUpHandler,
                 public Engine::IDragHandler {
  public:
    enum class DrawState : int32_t { None = 0, Active = 1, Disabled = 2 };
    enum class ConnectedDirection : int32_t { None = 0, Top = 1, Right = 2, Bottom = 3, Left = 4 };

    // One cell of a placed line. Shared by the line's segment list, its map and the board cell
    // that shows it, so a cell removed from its line stays valid while a stale reference remains.
    class LineCell {
      public:
        LineCell(int32_t row, int32_t col, int32_t index) : cellPos(row, col), lineIndex(index) {}

        CellPos cellPos;
        int32_t lineIndex;
        bool isEnd = false;
        // End points only: EndCell1 — the path starts here; EndCell2 — the path has reached it.
        bool isEndConnected = false;
        // Interior cells only: provisionally cut away by the line being drawn.
        bool isCut = false;
    };
    using LineCellRef = std::shared_ptr<LineCell>;

    // The player's path for one line: element 0 is EndCell1, the last EndCell2, the interior
    // cells between them in path order. The map holds exactly the interior cells.
    class PlacedLine {
      public:
        explicit PlacedLine(int32_t index) : lineIndex(index) {}

        int32_t lineIndex;
        std::vector<LineCellRef> lineSegments;
        std::unordered_map<CellPos, LineCellRef, CellPosHash> lineSegmentMapping;
        bool hasChanged = false;

        LineCell& EndCell1() const { return *lineSegments.front(); }
        LineCell& EndCell2() const { return *lineSegments.back(); }
        int32_t Count() const { return static_cast<int32_t>(lineSegments.size()); }
        // Both end points joined.
        bool IsConnected() const { return EndCell1().isEndConnected && EndCell2().isEndConnected; }

        void InsertLineSegment(int32_t index, LineCellRef lineCell);
        void RemoveLineSegmentAt(int32_t index);
        // Removes `length` elements at startIndex, stopping early at the end of the list.
        void RemoveLineSegmentRange(int32_t startIndex, int32_t length);
        // Leaves only the two end points, both unjoined.
        void Clear();
        // Read-and-clear: whether a segment was inserted or removed since the last call.
        bool HasChanged();
        // Position of `lineCell` in lineSegments (by identity); -1 when it is not in the line.
        int32_t IndexOf(const LineCell* lineCell) const;
        void Reverse();
    };

    struct Cell {
        GridCell* gridCell = nullptr;
        // The line cell the last drawing pass placed here (null: none).
        LineCellRef lineCell;
    };

    // Settings, filled by the scene.
    // Holds the cell objects; its centre is the origin for placing cells and hit-testing.
    Engine::GameObject* gridContainer = nullptr;
    // Builds one cell object carrying a GridCell.
    Engine::Template gridCellTemplate;
    // Colour of line i is entry i mod count.
    std::vector<Engine::Color> lineColors{{0.5f, 0.5f, 0.5f, 1}};
    // The marker that follows the finger while drawing; its object is shown and hidden.
    Engine::Image* cursorImage = nullptr;
    Engine::Text* moveAmountText = nullptr;
    Engine::Text* lineAmountText = nullptr;
    Engine::Text* fillAmountText = nullptr;
    // Interactable exactly while an undo step exists; its click calls UndoLastMove (scene).
    Engine::Button* undoButton = nullptr;

    GameGrid();
    ~GameGrid() override;

    // Creates the cell pool (9 cells under gridContainer). Once, while the board is in a scene.
    void Initialize();
    // Lays out and restores a level. Both objects must outlive the board's use of them (until the
    // next SetupLevel); the save state is changed in place.
    void SetupLevel(LevelData* levelData, LevelSaveData* levelSaveData);
    // False (logged) when the cell template gives no object or one without size.
    bool SetupGrid(LevelData& levelData);
    void SetupLines(LevelData& levelData);
    // Rebuilds every line from whole paths (one per line, each from either end point) and
    // recomputes the connection flags.
    void CreateLineCells(const LinePaths& lineSegmentPositions);
    // Per line, the positions of its whole path, end points included.
    LinePaths GetPlacedLineSegmentCellPositions() const;
    void SetNumMoves(int32_t amount);
    void UpdateLinesText();
    // Fill: the shown interior cells over the solution's interior cells. During a gesture the
    // cells it cuts count for the line being drawn only, so the value never passes 100% on a
    // level whose solution covers the board.
    void UpdateFillText();

    // Pointer events (positions in screen pixels, origin top left, y down).
    void OnPointerDown(const Engine::PointerEventData& eventData) override;
    void OnDrag(const Engine::PointerEventData& eventData) override;
    void OnPointerUp(const Engine::PointerEventData& eventData) override;
    // The board cell under a screen point; none off the board (or with the board in no canvas).
    // The exact inverse of the cell placement.
    std::optional<CellPos> GetCellPos(Engine::Vector2 screenPosition) const;
    // The screen point of a cell's centre (for tests and the automation driver).
    Engine::Vector2 CellCenterOnScreen(CellPos cellPos) const;

    // Commands; each does nothing while a gesture is in progress.
    void UndoLastMove();
    void ResetBoard();
    void ShowHint();
    // Lays the line along its solution path, cutting lines in its way.
    void ShowLineForHint(PlacedLine& lineToShow);
    // Cuts lineCell's line back to lineCell (keeping it unless clearLineCellAlso); a joined line
    // keeps its longer side. Never removes an end point: at one it does nothing, except that
    // keeping EndCell1 clears the whole interior (retracing onto the start).
    void ClearUnconnectedOrShortestPath(const LineCellRef& lineCell, bool clearLineCellAlso);
    // Joins lines whose head touches their target end point; never unjoins.
    void CheckForLineConnections();
    // Every line joined and every open cell covered, as last drawn.
    bool CheckLevelComplete() const;
    void ClearAllLineSegments();
    void ResetGridCells();
    void ClearLineSegment(Cell& cell);
    // Diagnostics: one log entry listing the paths ("Cell positions" / "placed Lines").
    void PrintLines(const LinePaths* cellPositions) const;
    void PrintPlacedLines() const;
    static std::string PrintLine(const std::vector<CellPos>& line);
    static std::string PrintPlacedLine(const PlacedLine& line);

    // The colour-blind aid "Show symbols on dots": each line's end points carry its glyph (line
    // index mod GridCell::kGlyphCount) and its stroke a small one on every third cell. Off by
    // default; follows the scene's DisplaySettings from the board's first frame. Redraws on a
    // change.
    void SetShowSymbols(bool shown);
    bool ShowSymbols() const { return showSymbols; }

    // Drawing into the cells.
    void DrawLines();
    void DrawLine(const PlacedLine& placedLine);
    void DrawLineEndPoint(const PlacedLine& placedLine, const LineCellRef& endCell,
                          const LineCell* lineSegmentCell, bool drawPlacedImages);
    void DrawLineSegment(const PlacedLine& placedLine, int32_t segmentIndex, bool drawPlacedImages);
    // Where cellPos2 lies as seen from cellPos1; None unless they are orthogonal neighbours.
    static ConnectedDirection GetConnectionDirection(CellPos cellPos1, CellPos cellPos2);
    // Direction from lineCell to the line's element at adjacentIndex (None for a cut interior
    // cell, or an unjoined EndCell2).
    static ConnectedDirection GetConnectionDirection(const PlacedLine& placedLine,
                                                     const LineCell& lineCell,
                                                     int32_t adjacentIndex);
    Engine::Color GetLineColor(int32_t lineIndex) const;

    static bool AreCellsAdjacent(CellPos cellPos1, CellPos cellPos2);
    // True when the two paths differ other than by direction.
    static bool CheckLineChanged(const std::vector<CellPos>& linePositions1,
                                 const std::vector<CellPos>& linePositions2);

    // The model, read-only.
    const std::vector<std::vector<Cell>>& Grid() const { return grid; }
    const std::vector<PlacedLine>& PlacedLines() const { return placedLines; }
    // The line being drawn, or null.
    const PlacedLine* ActivePlacedLine() const;
    DrawState GetDrawState() const { return drawState; }
    bool IsPointerActive() const { return isPointerActive; }
    int32_t ActiveLineIndex() const { return activeLineIndex; }
    int32_t LastChangedLineIndex() const { return lastChangedLineIndex; }
    int32_t TotalBlankCells() const { return totalBlankCells; }
    float CurrentCellSize() const { return currentCellSize; }
    int32_t GridRows() const { return gridRows; }
    int32_t GridCols() const { return gridCols; }
    // The cell value at p (open, block, blank or other), as the level file gives it.
    int32_t CellValueAt(CellPos p) const { return (*cellValues)[p.row][p.col]; }
    LevelData* CurrentLevelData() const { return currentLevelData; }
    LevelSaveData* CurrentLevelSaveData() const { return currentLevelSaveData; }
    // The shown fill value for S covered interior cells of `total` (exact: round up, but round
    // down above 99; 100 when total is 0).
    static int32_t FillPercent(int64_t covered, int64_t total);

  protected:
    // Takes the display settings' symbol choice and follows its changes.
    void Start() override;

  private:
    PlacedLine* MutableActiveLine();
    Cell& CellAt(CellPos p) { return grid[p.row][p.col]; }
    bool IsBoardReady() const { return currentLevelData && currentLevelSaveData && !grid.empty(); }
    void ClearBoardModel();
    // The reason a saved record does not fit the level; empty when it fits.
    std::string CheckSavedPaths(const LinePaths& saved) const;
    // Removes (logged) the record's hint indices that name no line of the level.
    void DropUnknownHints(LevelData& levelData, size_t lineCount);
    void ShowMoves();
    void SetUndoInteractable(bool interactable);
    void SendLevelCompleted();
    void PlayTilePlaced();

    void HandleNewMousePosition(Engine::Vector2 screenPosition);
    void PositionCursor(Engine::Vector2 screenPosition);
    void ShowCursor(bool shown);
    void HandleNoneDrawState(CellPos p);
    void HandleActiveDrawState(CellPos p);
    void MoveToNextCellPos(CellPos fromPos, CellPos toPos, int32_t lineIndex);
    bool CanMove(CellPos fromPos, int32_t rowInc, int32_t colInc) const;
    void UpdateActiveLineCuts();
    void ClearLineCuts();
    void CommitGesture();
    void ResetGestureToIdle();

    std::unique_ptr<ObjectPool> gridCellPool;
    LevelData* currentLevelData = nullptr;
    LevelSaveData* currentLevelSaveData = nullptr;
    float currentCellSize = 0;
    std::vector<std::vector<Cell>> grid;
    std::vector<PlacedLine> placedLines;
    int32_t totalBlankCells = 0;
    bool isPointerActive = false;
    int32_t activePointerId = 0;
    DrawState drawState = DrawState::None;
    int32_t lastChangedLineIndex = -1;
    int32_t activeLineIndex = -1;
    std::optional<CellPos> lastCellPos;
    bool showSymbols = false;

    // Cached from the level at setup.
    int32_t gridRows = 0;
    int32_t gridCols = 0;
    const GridCellValues* cellValues = nullptr;
};

}  // namespace Tavik::Lintra
