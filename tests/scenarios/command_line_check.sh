#!/usr/bin/env bash
# Command-line input the game must refuse with exit 2 (never run on, hang or wrap), and the
# temporary data folder's life: command_line_check.sh ORBELLE
set -uo pipefail
orbelle="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work/tmp"
mkdir -p "$TMPDIR" "$work/data" "$work/folder"
echo "frames 1" >"$work/one.txt"
mkfifo "$work/fifo"
failures=0

# expect_refusal NAME WANTED_TEXT ARGS...: exit 2 within 20 s, the reason on standard error.
expect_refusal() {
    local name="$1" wanted="$2"
    shift 2
    timeout 20 "$orbelle" --headless "$@" >"$work/out" 2>"$work/err" </dev/null
    local code=$?
    if [ "$code" -ne 2 ] || ! grep -qF -- "$wanted" "$work/err"; then
        echo "FAIL $name: exit $code (want 2), stderr: $(head -c 300 "$work/err")"
        failures=$((failures + 1))
    fi
}

expect_refusal "script is a folder" "not a regular file" --script "$work/folder"
expect_refusal "script is a FIFO" "not a regular file" --script "$work/fifo"
expect_refusal "--now before 1970" "--now wants an ISO 8601 instant in the years 1970 to 2199" \
    --script "$work/one.txt" --now 1600-01-01T00:00:00Z
expect_refusal "--now past 2262" "--now wants" --script "$work/one.txt" --now 9999-01-01T00:00:00Z
expect_refusal "--frame-dt huge" "--frame-dt wants seconds above 0 and at most 60" \
    --script "$work/one.txt" --frame-dt 1e18
expect_refusal "--screen too wide" "--screen wants WxH with sides from 10 to 16384 pixels" \
    --script "$work/one.txt" --screen 99999x1920
expect_refusal "--screen too tall" "--screen wants" --script "$work/one.txt" --screen 1080x16385
expect_refusal "--frame-dt zero" "--frame-dt wants" --script "$work/one.txt" --frame-dt 0
expect_refusal "--frame-dt nan" "--frame-dt wants" --script "$work/one.txt" --frame-dt nan

# With --data no temporary folder is made.
if ! "$orbelle" --headless --script "$work/one.txt" --data "$work/data" >/dev/null 2>&1; then
    echo "FAIL: a run with --data failed"
    failures=$((failures + 1))
fi
if [ -n "$(ls -A "$TMPDIR")" ]; then
    echo "FAIL: a run with --data left $(ls "$TMPDIR") in the temporary folder"
    failures=$((failures + 1))
fi

# A killed run's folder goes at the next start without --data; a live process's stays.
sleep 0.1 & gone=$!
wait "$gone"
mkdir -p "$TMPDIR/orbelle-$gone-Ab12Cd/inner" "$TMPDIR/orbelle-$$-Ab12Cd"
"$orbelle" --headless --script "$work/one.txt" >/dev/null 2>&1
if [ -e "$TMPDIR/orbelle-$gone-Ab12Cd" ] || [ ! -e "$TMPDIR/orbelle-$$-Ab12Cd" ]; then
    echo "FAIL: leftover folders: $(ls "$TMPDIR")"
    failures=$((failures + 1))
fi
rmdir "$TMPDIR/orbelle-$$-Ab12Cd"
if [ -n "$(ls -A "$TMPDIR")" ]; then
    echo "FAIL: the run's own temporary folder was not removed: $(ls "$TMPDIR")"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "command line: every refusal and folder check held"
exit $((failures > 0))
