#!/usr/bin/env bash
# Builds the libFuzzer harnesses (preset fuzz: clang, ASan, UBSan) and runs each for SECONDS
# (default 15) from its committed seeds in fuzz/corpus/NAME/: scripts/fuzz.sh [SECONDS] [NAME...]
# Without NAMEs it runs FUZZ_HARNESSES (names separated by spaces) or else every harness built; a
# harness with no seed folder fails.
# New inputs go to build/fuzz/corpus/NAME/, crashes to build/fuzz/artifacts/NAME-*; the seeds are
# never written. Harnesses run side by side, one per core. Prints the executions of each harness;
# exits 1 when any harness failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
shift || true

# Installs what is missing (clang, libFuzzer) and builds the harnesses alone.
scripts/setup.sh fuzz

# The harnesses to run: those named, else FUZZ_HARNESSES, else every one the build made.
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ] && [ -n "${FUZZ_HARNESSES:-}" ]; then
    read -r -a harnesses <<<"$FUZZ_HARNESSES"
fi
if [ ${#harnesses[@]} -eq 0 ]; then
    for binary in build/fuzz/fuzz/fuzz_*; do
        if [ -f "$binary" ] && [ -x "$binary" ]; then
            harnesses+=("${binary##*/fuzz_}")
        fi
    done
fi
if [ ${#harnesses[@]} -eq 0 ]; then
    echo "fuzz: no harness was built (build/fuzz/fuzz/fuzz_* missing)" >&2
    exit 1
fi

# The longest input each harness is given: past the size limits its reader enforces, yet short
# enough that a 15 s run still makes tens of thousands of executions. FUZZ_MAX_LEN overrides.
max_len_of() {
    case "$1" in
        deep_links) echo 8192 ;;     # past the 4096-byte URL cap
        pictures) echo 8192 ;;       # past the tight limits' 4096-byte file cap
        backend_routes) echo 8192 ;;
        catalog | level_board | save_reader | settings | prefs) echo 16384 ;;
        *) echo 4096 ;;
    esac
}

# Leak checks after every input cost a full heap scan each time an input leaves memory behind.
# The backend keeps sessions, accounts and the sandbox's tokens, and a save-file start keeps what a
# fresh scene builds, so nearly every input looks like a leak there: those two are checked for
# leaks once, when the run ends (ASAN_OPTIONS detect_leaks=1), not after each input.
extra_flags_of() {
    case "$1" in
        backend_routes | save_reader) echo -detect_leaks=0 ;;
    esac
}
# The file-backed readers write a file per input; a memory file system keeps that cheap.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p build/fuzz/artifacts
# Each harness is one process on one core: as many run side by side as there are cores (FUZZ_JOBS
# overrides), each still for the full SECONDS.
jobs="${FUZZ_JOBS:-$(nproc)}"

# Runs one harness; its verdict goes to build/fuzz/artifacts/NAME.verdict for the summary below.
run_harness() {
    local name="$1" binary="build/fuzz/fuzz/fuzz_$1" log="build/fuzz/artifacts/$1.log"
    local verdict="build/fuzz/artifacts/$1.verdict"
    if [ ! -x "$binary" ]; then
        echo "fuzz $name: FAILED, no harness $binary" >"$verdict"
        return 0
    fi
    # A harness without seeds would start from nothing and find little: that is a fault to mend.
    if [ ! -d "fuzz/corpus/$name" ] || [ -z "$(ls -A "fuzz/corpus/$name")" ]; then
        echo "fuzz $name: FAILED, no seeds in fuzz/corpus/$name/" >"$verdict"
        return 0
    fi
    mkdir -p "build/fuzz/corpus/$name"
    local max_len="${FUZZ_MAX_LEN:-$(max_len_of "$name")}"
    if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
            -max_len="$max_len" $(extra_flags_of "$name") \
            -artifact_prefix="build/fuzz/artifacts/$name-" \
            "build/fuzz/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
        local runs
        runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
        echo "ok fuzz $name: ${runs:-?} executions in ${seconds} s (max_len $max_len), no crash" \
            >"$verdict"
    else
        { echo "fuzz $name: FAILED, see $log"
          grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5 || true; } >"$verdict"
    fi
}

running=0
for name in "${harnesses[@]}"; do
    rm -f "build/fuzz/artifacts/$name.verdict"
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_harness "$name" &
    running=$((running + 1))
done
wait

failed=()
for name in "${harnesses[@]}"; do
    verdict="build/fuzz/artifacts/$name.verdict"
    if [ -f "$verdict" ] && head -1 "$verdict" | grep -q '^ok '; then
        sed 's/^ok //' "$verdict"
    else
        cat "$verdict" >&2 2>/dev/null || echo "fuzz $name: FAILED, no verdict" >&2
        failed+=("$name")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failing harnesses: ${failed[*]}" >&2
    exit 1
fi
