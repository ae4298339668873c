#!/usr/bin/env bash
# Plays a script against a separately started orbelle-backend: run_remote.sh ORBELLE BACKEND SCRIPT
# (ORBELLE and SCRIPT as absolute paths; the game runs in the script's folder).
# The server gets a fresh SQLite file and an ephemeral loopback port; SCRIPT.expected, when present,
# must equal the game's standard output byte for byte.
set -euo pipefail
orbelle="$1"
backend="$2"
script="$3"
work=$(mktemp -d)
server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
"$backend" serve --listen 127.0.0.1:0 --db "$work/backend.sqlite" >"$work/server.out" 2>"$work/server.log" &
server_pid=$!
source "$(dirname "$0")/server_url.sh"
url=$(url_in "$work/server.out" "$work/server.log")
args=()
if line=$(grep -m1 '^#! args:' "$script"); then
    read -r -a args <<< "${line#\#! args:}"
fi
set +e
# In the script's folder, as run_scenario.sh does: paths in its options are relative to it.
(cd "$(dirname "$script")" && "$orbelle" --headless --script "$(basename "$script")" --backend "$url" \
    "${args[@]}") >"$work/out"
code=$?
set -e
cat "$work/out"
if [ "$code" -ne 0 ]; then
    echo "scenario exited with $code" >&2
    exit "$code"
fi
if [ -f "$script.expected" ]; then
    diff -u "$script.expected" "$work/out"
fi
