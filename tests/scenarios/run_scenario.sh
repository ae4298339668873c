#!/usr/bin/env bash
# Runs one scenario script through the automation driver: run_scenario.sh ORBELLE SCRIPT
# A line "#! args: …" in the script adds command-line options; the game runs in the script's
# folder, so paths in them are relative to it. A file SCRIPT.expected, when present, must equal
# standard output byte for byte.
set -euo pipefail
orbelle="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
script="$2"
folder="$(cd "$(dirname "$script")" && pwd)"
args=()
if line=$(grep -m1 '^#! args:' "$script"); then
    read -r -a args <<< "${line#\#! args:}"
fi
output=$(mktemp)
trap 'rm -f "$output"' EXIT
set +e
(cd "$folder" && "$orbelle" --headless --script "$(basename "$script")" "${args[@]}") >"$output"
code=$?
set -e
cat "$output"
if [ "$code" -ne 0 ]; then
    echo "scenario exited with $code" >&2
    exit "$code"
fi
if [ -f "$script.expected" ]; then
    diff -u "$script.expected" "$output"
fi
