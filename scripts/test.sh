#!/usr/bin/env bash
# Builds everything and runs every test: scripts/test.sh [PRESET] (default release).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
scripts/setup.sh "$preset"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
extra=()
# The sanitizer build runs the same tests but for the two slowest contest puzzles, which the
# optimised build already solves.
if [ "$preset" = "asan" ]; then
    extra+=(--label-exclude slow)
fi
ctest --preset "$preset" -j"$(nproc)" "${extra[@]}"
