// Turning drawn boards into problems and level files.
#include "level_art.h"

#include <map>

namespace LevelTools {

LevelProblem ProblemFromArt(const std::vector<std::string>& rows) {
    LevelProblem problem;
    problem.rows = static_cast<int32_t>(rows.size());
    problem.cols = static_cast<int32_t>(rows[0].size());
    std::map<char, std::vector<CellPos>> ends;
    for (int32_t r = 0; r < problem.rows; ++r) {
        for (int32_t c = 0; c < problem.cols; ++c) {
            char ch = rows[r][c];
            problem.cells.push_back(ch == '#' ? 1 : ch == '_' ? 2 : 0);
            if (ch >= 'A' && ch <= 'Z') {
                ends[ch].emplace_back(r, c);
            }
        }
    }
    for (const auto& [letter, cells] : ends) {
        problem.endPoints.emplace_back(cells.at(0), cells.at(1));
    }
    return problem;
}

std::string LevelTextOf(const std::string& id, const LevelProblem& problem,
                        const LinePaths& paths) {
    return FormatLevelFile(id, problem.rows, problem.cols, CellRows(problem), paths);
}

}  // namespace LevelTools
