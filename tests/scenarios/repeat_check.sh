#!/usr/bin/env bash
# Runs a scenario twice with the same seed and fails unless both outputs match byte for byte.
set -euo pipefail
first=$(mktemp)
second=$(mktemp)
trap 'rm -f "$first" "$second"' EXIT
"$(dirname "$0")/run_scenario.sh" "$1" "$2" >"$first"
"$(dirname "$0")/run_scenario.sh" "$1" "$2" >"$second"
cmp "$first" "$second"
