#!/usr/bin/env bash
# Shots of the real window under Xvfb, driven with xdotool: a full-screen test ad over the board
# (counting down, ended, closed) and the spin wheel turning and stopped on the piece it pays.
# Usage: docs/screenshots/make_window_screenshots.sh [BUILD_DIR]   (default build/release)
# Needs xvfb-run, xdotool and ImageMagick's import; re-runs itself under xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
game="$root/${1:-build/release}/src/app/orbelle"
out="$root/docs/screenshots"
if [[ -z "${ORBELLE_UNDER_XVFB:-}" ]]; then
    exec env ORBELLE_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1080x1920x24" "$0" "$@"
fi
export SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# The window is 540x960: half the canvas's 1080x1920, so a canvas point (x, y) is (x/2, y/2).
start_game() {
    "$game" --seed 1 --data "$work/data-$1" "${@:2}" >"$work/$1.log" 2>&1 &
    pid=$!
    win="$(xdotool search --sync --onlyvisible --name Orbelle | head -1)"
    # Start-up: login, network time, and the ads' initialisation and first loads.
    sleep 3
}
stop_game() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=""
}
press() {
    xdotool mousemove --window "$win" --sync "$(($1 / 2))" "$(($2 / 2))" mousedown 1
    sleep 0.1
    xdotool mouseup 1
}
shot() {
    import -window "$win" "PNG24:$out/$1.png"
    echo "wrote $out/$1.png"
}

# The hint-for-ad button under the board shows a rewarded test ad over it.
start_game ad --level "$root/content/levels/dawn/001.txt"
press 540 1685
sleep 2.2
shot ad_over_board
sleep 4
shot ad_reward_earned
press 540 1460
sleep 1
shot ad_closed
stop_game

# The paying wheel: a spin shows a rewarded ad, then the wheel turns and stops with the piece it
# pays under the pointer, and the prize popup names the amount.
start_game wheel
press 760 393
sleep 1
press 540 1365
sleep 5.5
press 540 1460
sleep 1.2
shot wheel_spinning
sleep 3.6
shot wheel_stopped
stop_game
