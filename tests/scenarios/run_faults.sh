#!/usr/bin/env bash
# Plays the game against a misbehaving front of a separately started orbelle-backend, then again
# once the front relays: run_faults.sh ORBELLE BACKEND FAULT_SERVER MODE FOLDER
# - FOLDER/broken.txt runs while the front fails in MODE (its output must equal
#   FOLDER/broken.txt.MODE.expected); then the front is told to relay (SIGUSR1) and
#   FOLDER/recovered.txt runs on the same data folder (output: FOLDER/recovered.txt.expected, the
#   same for every mode).
# - Every mode but down and slow also plays FOLDER/retry.txt on a fresh data folder and backend,
#   behind a second front that relays after the number of faulty answers its "#! recover-after:"
#   line names (output: FOLDER/retry.txt.MODE.expected). Not down: a refused connection is never
#   seen, so nothing counts; not slow: its short timeout would cut relayed answers short on a busy
#   machine.
# All run with the content overlay FOLDER/content, the slow mode's broken run with
# FOLDER/content_slow (a short request timeout). Ports and durations in the game's log show as N,
# the backend's own address as <upstream>.
set -euo pipefail
orbelle="$1"
backend="$2"
fault_server="$3"
mode="$4"
folder="$5"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/server_url.sh"

"$backend" serve --listen 127.0.0.1:0 --db "$work/backend.sqlite" --account-id-seed faults \
    >"$work/backend.out" 2>"$work/backend.log" &
pids+=($!)
backend_url=$(url_in "$work/backend.out" "$work/backend.log")
"$fault_server" --mode "$mode" --upstream "$backend_url" >"$work/front.out" 2>"$work/front.log" &
front_pid=$!
pids+=("$front_pid")
front_url=$(url_in "$work/front.out" "$work/front.log")

# Runs SCRIPT against the front at URL on the data folder DATA with the content overlay CONTENT
# and compares its output with EXPECTED.
play() {
    local script="$1" expected="$2" content="$3" url="$4" data="$5" line args=() code
    if line=$(grep -m1 '^#! args:' "$script"); then
        read -r -a args <<< "${line#\#! args:}"
    fi
    set +e
    (cd "$folder" && "$orbelle" --headless --script "$(basename "$script")" \
        --backend "$url" --data "$data" --content "$content" "${args[@]}") \
        >"$work/raw" 2>"$work/err"
    code=$?
    set -e
    sed -E -e "s|$backend_url|<upstream>|g" -e "s|${retry_backend_url:-$backend_url}|<upstream>|g" \
        -e 's/127\.0\.0\.1 port [0-9]+/127.0.0.1 port N/g' \
        -e 's/after [0-9]+ (ms|milliseconds)/after N \1/g' \
        -e 's/with [0-9]+ (out of [0-9]+ )?bytes received/with N bytes received/g' \
        "$work/raw" >"$work/out"
    cat "$work/out"
    if [ "$code" -ne 0 ]; then
        cat "$work/err" >&2
        echo "$(basename "$script") exited with $code" >&2
        exit "$code"
    fi
    diff -u "$expected" "$work/out"
}

mkdir -p "$work/data" "$work/retry-data"
broken_content=content
if [ "$mode" = slow ]; then
    broken_content=content_slow
fi
if [ "$mode" != down ] && [ "$mode" != slow ]; then
    # A backend of its own: the same device must not find the other runs' account.
    "$backend" serve --listen 127.0.0.1:0 --db "$work/retry-backend.sqlite" \
        --account-id-seed faults >"$work/retry-backend.out" 2>"$work/retry-backend.log" &
    pids+=($!)
    retry_backend_url=$(url_in "$work/retry-backend.out" "$work/retry-backend.log")
    count=$(grep -m1 '^#! recover-after:' "$folder/retry.txt" | tr -dc '0-9')
    "$fault_server" --mode "$mode" --upstream "$retry_backend_url" --recover-after "$count" \
        >"$work/retry-front.out" 2>"$work/retry-front.log" &
    pids+=($!)
    retry_url=$(url_in "$work/retry-front.out" "$work/retry-front.log")
    play "$folder/retry.txt" "$folder/retry.txt.$mode.expected" "$broken_content" "$retry_url" \
        "$work/retry-data"
fi
play "$folder/broken.txt" "$folder/broken.txt.$mode.expected" "$broken_content" "$front_url" \
    "$work/data"
kill -USR1 "$front_pid"
# The switch is logged once made; a request sent before it would still fail.
for _ in $(seq 1 100); do
    grep -q 'relaying' "$work/front.log" && break
    sleep 0.02
done
play "$folder/recovered.txt" "$folder/recovered.txt.expected" content "$front_url" "$work/data"
