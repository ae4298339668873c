// The level checks: the id line, what the level data reads, then the paths against the grid.
#include "level_validator.h"

#include <memory>
#include <unordered_map>

#include "engine/log.h"
#include "engine/text_asset.h"
#include "level_problem.h"
#include "puzzle/level_data.h"

namespace LevelTools {
namespace {

// Past this many uncovered cells one summary line stands for the rest.
constexpr int kUncoveredReportLimit = 10;

std::string At(const CellPos& p) {
    return "row " + std::to_string(p.row) + ", column " + std::to_string(p.col);
}

std::string CellKind(int32_t value) {
    switch (value) {
        case Tavik::Lintra::kBlockCell:
            return "a block";
        case Tavik::Lintra::kBlankCell:
            return "a blank cell";
        default:
            return "a cell of unknown value " + std::to_string(value);
    }
}

void CheckIdLine(const std::string& text, Tavik::Lintra::LevelData& level, LevelCheck& check) {
    check.id = level.Id();
    if (text.find('\n') == std::string::npos) {
        check.issues.push_back({true, "no line feed: the file needs an id line, then the board"});
    } else if (!check.id || check.id->empty()) {
        check.issues.push_back({true, "the id line is empty"});
        check.id.reset();
    }
}

void CheckCellValues(const LevelProblem& grid, LevelCheck& check) {
    for (int32_t r = 0; r < grid.rows; ++r) {
        for (int32_t c = 0; c < grid.cols; ++c) {
            int32_t value = grid.cells[grid.Index(r, c)];
            if (value < Tavik::Lintra::kOpenCell || value > Tavik::Lintra::kBlankCell) {
                check.issues.push_back({true, "cell at " + At({r, c}) + " has value " +
                                                  std::to_string(value) +
                                                  "; cell values are 0 open, 1 block, 2 blank"});
            }
        }
    }
}

// Each line on its own: open cells and neighbouring steps; then cells shared with other lines.
// (End points the level data already checked: distinct, open, never run over.)
void CheckPaths(const LevelProblem& grid, const LinePaths& paths, std::vector<int32_t>& owner,
                LevelCheck& check) {
    owner.assign(grid.cells.size(), -1);
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto& path = paths[i];
        std::string line = "line " + std::to_string(i) + ": ";
        for (size_t k = 0; k < path.size(); ++k) {
            const CellPos& p = path[k];
            int32_t value = grid.cells[grid.Index(p.row, p.col)];
            if (value != Tavik::Lintra::kOpenCell) {
                check.issues.push_back({true, line + "cell " + std::to_string(k) + " at " + At(p) +
                                                  " is " + CellKind(value) + ", not an open cell"});
            }
            if (k > 0 && !path[k - 1].IsOrthogonalNeighbour(p)) {
                check.issues.push_back({true, line + "cells " + std::to_string(k - 1) + " and " +
                                                  std::to_string(k) + " (" + At(path[k - 1]) +
                                                  " and " + At(p) + ") are not neighbours"});
            }
            int32_t& cellOwner = owner[grid.Index(p.row, p.col)];
            if (cellOwner == static_cast<int32_t>(i)) {
                check.issues.push_back({true, line + "passes " + At(p) + " twice"});
            } else if (cellOwner >= 0) {
                check.issues.push_back({true, "lines " + std::to_string(cellOwner) + " and " +
                                                  std::to_string(i) + " both pass " + At(p)});
            } else {
                cellOwner = static_cast<int32_t>(i);
            }
        }
    }
}

void CheckCoverage(const LevelProblem& grid, const std::vector<int32_t>& owner, LevelCheck& check) {
    int uncovered = 0;
    for (int32_t r = 0; r < grid.rows; ++r) {
        for (int32_t c = 0; c < grid.cols; ++c) {
            if (grid.IsOpen(r, c) && owner[grid.Index(r, c)] < 0) {
                if (++uncovered <= kUncoveredReportLimit) {
                    check.issues.push_back({true, "open cell at " + At({r, c}) + " is on no line"});
                }
            }
        }
    }
    if (uncovered > kUncoveredReportLimit) {
        check.issues.push_back({true, std::to_string(uncovered - kUncoveredReportLimit) +
                                          " more open cells are on no line"});
    }
}

}  // namespace

bool LevelCheck::HasErrors() const {
    for (const LevelIssue& issue : issues) {
        if (issue.isError) {
            return true;
        }
    }
    return false;
}

LevelCheck CheckLevelText(const std::string& name, const std::string& text) {
    LevelCheck check;
    // The level data logs what it cannot read; the check reports it as an issue instead.
    Engine::CapturingLog quiet;
    Tavik::Lintra::LevelData level(std::make_shared<Engine::InMemoryTextAsset>(name, text), "", 0);
    CheckIdLine(text, level, check);
    if (text.find('\n') == std::string::npos) {
        return check;
    }
    const auto& cells = level.GridCells();
    const auto& paths = level.LinePositions();
    if (!cells || !paths) {
        check.issues.push_back({true, level.BoardError()});
        return check;
    }
    LevelProblem grid;
    grid.rows = level.GridRows();
    grid.cols = level.GridCols();
    for (int32_t r = 0; r < grid.rows; ++r) {
        grid.cells.insert(grid.cells.end(), (*cells)[r].begin(), (*cells)[r].begin() + grid.cols);
    }
    CheckCellValues(grid, check);
    std::vector<int32_t> owner;
    CheckPaths(grid, *paths, owner, check);
    CheckCoverage(grid, owner, check);
    if (paths->size() > static_cast<size_t>(kLineColourCount)) {
        check.issues.push_back({false, std::to_string(paths->size()) + " lines: the game has " +
                                           std::to_string(kLineColourCount) +
                                           " line colours, so colours repeat"});
    }
    return check;
}

void CheckUniqueIds(const std::vector<std::string>& names, std::vector<LevelCheck>& checks) {
    std::unordered_map<std::string, size_t> firstUse;
    for (size_t i = 0; i < checks.size(); ++i) {
        if (!checks[i].id) {
            continue;
        }
        auto [it, added] = firstUse.emplace(*checks[i].id, i);
        if (!added) {
            checks[i].issues.push_back(
                {true, "id \"" + *checks[i].id + "\" is already used by " + names[it->second]});
        }
    }
}

}  // namespace LevelTools
