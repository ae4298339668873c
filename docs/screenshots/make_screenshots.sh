#!/usr/bin/env bash
# Renders docs/screenshots/*.png headless at 1080x1920 and shrinks them to 540x960.
# Usage: docs/screenshots/make_screenshots.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
game="$root/${1:-build/release}/src/app/orbelle"
out="$root/docs/screenshots"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

to_bundles='tap main/playButton
wait 1'
to_levels="$to_bundles
tap bundles/pack/0
wait 1"
to_board="$to_levels
tap pack_levels/level/0
wait 1"

declare -A scripts=(
    [home]='wait 1'
    [bundles]="$to_bundles"
    [level_list]="$to_levels"
    [board_mid_game]="$to_board
path 4 0 3 0 3 1
path 2 0 1 0 0 0 0 1
path 4 3 4 4 3 4 2 4 1 4
path 4 1 4 2 3 2
wait 0.5"
    [board_finished]="$to_board
path 4 0 3 0 3 1
path 4 1 4 2 3 2 2 2 2 1
path 2 0 1 0 0 0 0 1
path 1 1 1 2 0 2 0 3 0 4
path 4 3 4 4 3 4 2 4 1 4
path 3 3 2 3 1 3
wait 1"
)

for name in "${!scripts[@]}"; do
    printf '%s\n' "${scripts[$name]}" >"$work/$name.txt"
    "$game" --headless --script "$work/$name.txt" --screen 1080x1920 --seed 1 \
        --now 2026-01-01T10:00:00Z --screenshot "$work/$name.png" >/dev/null
    convert "$work/$name.png" -resize 540x960 -strip "PNG24:$out/$name.png"
    echo "wrote $out/$name.png"
done
