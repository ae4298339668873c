// The orbelle-levels command line: validate, solve, generate and render level files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace LevelTools {

// Exit codes shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;     // a file is invalid (validate), no solution (solve)
inline constexpr int kExitUsage = 2;      // bad arguments or a file that cannot be used
inline constexpr int kExitUndecided = 3;  // solve: the limit came before any answer

// Runs the command in `words` (without the program name). Results go to `out`, errors and
// progress to `err`, so tests can run it in-process.
int RunLevelTool(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace LevelTools
