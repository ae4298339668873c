// orbelle-levels: the level tools' command line; everything but the arguments lives in the library.
#include <iostream>
#include <string>
#include <vector>

#include "level_tool.h"

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    return LevelTools::RunLevelTool(words, std::cout, std::cerr);
}
