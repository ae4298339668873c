// A test check shared by the solver tests: that paths really solve a problem.
#pragma once

#include <gtest/gtest.h>

#include "level_art.h"
#include "level_solver.h"
#include "level_validator.h"

namespace LevelTools {

// The paths join each line's end points through neighbouring open cells, share no cell, cover
// every open cell and, when `strict`, never run beside themselves.
inline void ExpectSolves(const LevelProblem& problem, const LinePaths& paths, bool strict) {
    LevelCheck check = CheckLevelText("solution", LevelTextOf("solution", problem, paths));
    for (const LevelIssue& issue : check.issues) {
        if (issue.isError) {
            ADD_FAILURE() << issue.text;
        }
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(paths[i].front(), problem.endPoints[i].first);
        EXPECT_EQ(paths[i].back(), problem.endPoints[i].second);
        for (size_t a = 0; strict && a < paths[i].size(); ++a) {
            for (size_t b = a + 2; b < paths[i].size(); ++b) {
                EXPECT_FALSE(paths[i][a].IsOrthogonalNeighbour(paths[i][b]))
                    << "line " << i << " runs beside itself at " << paths[i][a].ToString();
            }
        }
    }
}

}  // namespace LevelTools
