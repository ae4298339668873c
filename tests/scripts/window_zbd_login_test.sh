#!/usr/bin/env bash
# The ZBD login in the window under Xvfb: the withdraw panel's button opens the authorize page
# through xdg-open (a stand-in on PATH records the URL), the sandbox's redirect goes back through
# `orbelle --deep-link URL` to the game running on the same data folder, and the game logs in.
# Hidden, the game still takes links; a second game on its data folder refuses to start.
# Usage: window_zbd_login_test.sh ORBELLE  (ORBELLE_TEST_SHOT=FILE keeps a screenshot)
set -euo pipefail
orbelle="$1"
work=$(mktemp -d)
game_pid=""
cleanup() {
    if [ -n "$game_pid" ]; then
        kill "$game_pid" 2>/dev/null || true
        wait "$game_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- game log" >&2
    cat "$work/game.log" >&2 || true
    exit 1
}
mkdir -p "$work/bin" "$work/data"
cat > "$work/bin/xdg-open" <<STUB
#!/usr/bin/env bash
printf '%s\n' "\$1" >> "$work/opened"
STUB
chmod +x "$work/bin/xdg-open"

export SDL_AUDIODRIVER=dummy
# The real window on the virtual display, whatever driver the caller asked for.
unset SDL_VIDEODRIVER
# The game and the commands below share one virtual display.
cat > "$work/session.sh" <<SESSION
#!/usr/bin/env bash
set -euo pipefail
PATH="$work/bin:\$PATH" "$orbelle" --data "$work/data" 2>"$work/game.log" &
echo \$! > "$work/game.pid"
window=\$(xdotool search --sync --onlyvisible --name Orbelle | head -1)
# The window is 540x960 for a 1080x1920 canvas: canvas points halve.
sleep 2
xdotool mousemove --window "\$window" --sync 435 820 click 1
sleep 0.5
xdotool mousemove --window "\$window" --sync 90 515 click 1
for _ in \$(seq 1 100); do
    [ -s "$work/opened" ] && break
    sleep 0.05
done
[ -s "$work/opened" ] || { echo "no page was opened" > "$work/result"; exit 0; }
page=\$(head -1 "$work/opened")
redirect=\$(curl -s -o /dev/null -w '%{redirect_url}' "\$page&decision=approve")
"$orbelle" --data "$work/data" --deep-link "\$redirect"
echo "\$?" > "$work/sent"
for _ in \$(seq 1 100); do
    grep -q "logged in to ZBD as" "$work/game.log" && break
    sleep 0.05
done
import -window root "$work/shot.png" 2>/dev/null || true
# A hidden window still takes links, and a second game on the same data folder never starts.
xdotool windowunmap --sync "\$window"
sleep 0.3
"$orbelle" --data "$work/data" --deep-link "orbelle://zbd?while=hidden" && echo 0 > "$work/hidden" || echo "\$?" > "$work/hidden"
"$orbelle" --data "$work/data" 2>"$work/second.log" && echo 0 > "$work/second" || echo "\$?" > "$work/second"
echo done > "$work/result"
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1080x1920x24" "$work/session.sh"
game_pid=$(cat "$work/game.pid" 2>/dev/null || true)
[ "$(cat "$work/result" 2>/dev/null)" = "done" ] || fail "$(cat "$work/result" 2>/dev/null || echo 'the session did not finish')"
page=$(head -1 "$work/opened")
case "$page" in
    http://127.0.0.1:*/zbd/v0/oauth2/authorize\?redirect_uri=orbelle%3A%2F%2Fzbd\&scope=user\&client_id=orbelle-game\&*) ;;
    *) fail "unexpected authorize URL: $page" ;;
esac
[ "$(cat "$work/sent")" = "0" ] || fail "--deep-link did not hand the link to the running game"
grep -q "logged in to ZBD as orbelle-player" "$work/game.log" || fail "the game did not log in"
if grep -q "state=" "$work/game.log"; then
    fail "the log shows a state"
fi
[ "$(cat "$work/hidden")" = "0" ] || fail "a hidden game did not take the deep link"
[ "$(cat "$work/second")" = "1" ] || fail "a second game started on the same data folder"
grep -q "a game already runs on the data folder" "$work/second.log" ||
    fail "the second game said: $(cat "$work/second.log")"
# ORBELLE_TEST_SHOT=FILE keeps the screen as it was after the login, to look at.
if [ -n "${ORBELLE_TEST_SHOT:-}" ] && [ -f "$work/shot.png" ]; then
    cp "$work/shot.png" "$ORBELLE_TEST_SHOT"
fi
echo "window ZBD login: ok"
