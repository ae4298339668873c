#!/usr/bin/env bash
# Builds the game and starts it; any arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/src/app/orbelle "$@"
