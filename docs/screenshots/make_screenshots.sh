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

# The board shots draw a level's stored solution, so they follow the content: all of it for the
# finished board, all but the last line mid-game.
# solution FILE: one "path R C R C ..." line per line of the level, in the file's order.
solution() {
    local lines
    mapfile -t lines < <(sed -n 's/.*"line_coords":\[\[\(.*\)\]\]}.*/\1/p' "$1" \
        | sed 's/\],\[/\n/g' | tr ',' ' ' | sed 's/^/path /')
    [[ ${#lines[@]} -ge 2 ]] || { echo "no line paths in $1" >&2; exit 1; }
    printf '%s\n' "${lines[@]}"
}
mapfile -t first < <(solution "$root/content/levels/dawn/001.txt")
mid_game="$(printf '%s\n' "${first[@]:0:${#first[@]}-1}")"
finished="$(printf '%s\n' "${first[@]}")"
# One move too many: the first line begun (its first three cells), every other line drawn, then
# the first line finished from where it stopped.
read -r -a first_line <<< "${first[0]#path }"
over_moves="path ${first_line[*]:0:6}
$(printf '%s\n' "${first[@]:1}")
path ${first_line[*]:4}"

declare -A scripts=(
    [home]='wait 1'
    [bundles]="$to_bundles"
    [level_list]="$to_levels"
    [board_mid_game]="$to_board
$mid_game
wait 0.5"
    [board_finished]="$to_board
$finished
wait 1
key back
wait 3"
    [level_complete_star]="start dawn 0
$finished
settle
wait 2"
    [level_complete_no_star]="start dawn 0
$over_moves
settle
wait 2"
    [level_complete_gift]="start dawn 24
$(solution "$root/content/levels/dawn/025.txt")
settle
wait 4.5"
    [level_complete_last]="start dawn 79
$(solution "$root/content/levels/dawn/080.txt")
settle
wait 2"
    [login_failed]="net off
restart
wait 1"
    [settings]="tap main/settingsButton
wait 1"
    # The right half of the "Show symbols on dots" switch turns it on.
    [board_symbols]="tap main/settingsButton
wait 1
down 880 1350
up 880 1350
tap settings/closeButton
wait 1
$to_board
$mid_game
wait 0.5"
    [cashout]='server grant LC 1250
tap main/cashOutButton
type cashout/emailField "player@example.com"
wait 1'
    [cashout_success]='server grant LC 1250
tap main/cashOutButton
type cashout/emailField "player@example.com"
tap cashOutTimer/timerButton
settle
wait 1'
    [referral]='tap main/referralButton
type referral/codeField "0000000000000000"
tap referral/button
settle
wait 1'
    [offers]='tap main/offersButton
wait 1'
)

for name in "${!scripts[@]}"; do
    printf '%s\n' "${scripts[$name]}" >"$work/$name.txt"
    "$game" --headless --script "$work/$name.txt" --screen 1080x1920 --seed 1 \
        --now 2026-01-01T10:00:00Z --screenshot "$work/$name.png" >/dev/null
    convert "$work/$name.png" -resize 540x960 -strip "PNG24:$out/$name.png"
    echo "wrote $out/$name.png"
done
