#!/usr/bin/env bash
# Builds the release preset and runs the backend load benchmark; arguments go to it
# (--seconds S, --repetitions N, --pgbench-seconds S, --postgres-no-fsync).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target backend_load
exec build/release/bench/backend_load "$@"
