#include <chrono>
#include <iostream>
#include <memory>
#include "engine/files.h"
#include "engine/log.h"
#include "level_solver.h"
using namespace LevelTools;
int main(int argc, char** argv) {
    bool touch = false, findOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-t") { touch = true; continue; } if (a == "-f") { findOnly = true; continue; }
        auto text = Engine::ReadWholeFile(a);
        Tavik::Lintra::LevelData level(std::make_shared<Engine::InMemoryTextAsset>(a, *text), "", 0);
        std::string err;
        auto p = MakeProblem(level, err);
        if (!p) { std::cout << a << " " << err << "\n"; continue; }
        auto t0 = std::chrono::steady_clock::now();
        SolveOptions o; o.allowSelfTouch = touch; o.proveUnique = !findOnly;
        auto r = SolveLevel(*p, o);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::cout << a << " " << VerdictName(r.verdict) << " " << ms << " ms dec " << r.effort.decisions << " conf " << r.effort.conflicts << " cuts " << r.effort.loopCuts << std::endl;
    }
}
