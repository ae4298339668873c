#!/usr/bin/env bash
# Builds the libFuzzer harnesses (preset fuzz: clang, ASan, UBSan) and runs each for SECONDS
# (default 15) from its committed seeds in fuzz/corpus/NAME/: scripts/fuzz.sh [SECONDS] [NAME...]
# New inputs go to build/fuzz/corpus/NAME/, crashes to build/fuzz/artifacts/NAME-*; the seeds are
# never written. Prints the executions of each harness; exits 1 when any harness failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
shift || true

# Installs what is missing (clang, libFuzzer) and builds the harnesses alone.
scripts/setup.sh fuzz

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    for seeds in fuzz/corpus/*/; do
        harnesses+=("$(basename "$seeds")")
    done
fi
# The file-backed readers write a file per input; a memory file system keeps that cheap.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p build/fuzz/artifacts
failed=()
for name in "${harnesses[@]}"; do
    binary="build/fuzz/fuzz/fuzz_$name"
    if [ ! -x "$binary" ]; then
        echo "fuzz: no harness $name" >&2
        failed+=("$name")
        continue
    fi
    mkdir -p "build/fuzz/corpus/$name"
    log="build/fuzz/artifacts/$name.log"
    if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="build/fuzz/artifacts/$name-" \
            "build/fuzz/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
        runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
        echo "fuzz $name: ${runs:-?} executions in ${seconds} s, no crash"
    else
        echo "fuzz $name: FAILED, see $log" >&2
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 >&2 || true
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failing harnesses: ${failed[*]}" >&2
    exit 1
fi
