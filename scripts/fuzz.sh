#!/usr/bin/env bash
# Runs every fuzz target under libFuzzer for SECONDS each (default 30) from its seed corpus in
# reliability/corpus/, and fails on any crash, leak or timeout. The targets come from the clang
# sanitizer build (build-asan, or $QUILLO_FUZZ_BUILD); new inputs go to <build>/fuzz-work/, and a
# failing input is kept there as crash-*/leak-*/timeout-* for adding to the seed corpus.
# Up to $QUILLO_JOBS (default: the core count) targets run at a time.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${QUILLO_FUZZ_BUILD:-$root/build-asan}
jobs=${QUILLO_JOBS:-$(nproc)}
targets=(content input_script sdk_config settings_store damaged_db)
# The store syncs every write: on a memory file system that costs nothing, so far more runs fit.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

for t in "${targets[@]}"; do
    bin=$build/reliability/fuzz_$t
    # A libFuzzer binary answers -help=1; the replaying driver of a gcc build does not.
    if [ ! -x "$bin" ] || ! "$bin" -help=1 >/dev/null 2>&1; then
        echo "fuzz.sh: $bin is not a libFuzzer target: build $build with clang and -DQUILLO_SANITIZE=ON" >&2
        echo "  (CC=clang CXX=clang++ bash scripts/build.sh $build -DQUILLO_SANITIZE=ON)" >&2
        exit 1
    fi
done

run() {
    local t=$1 work=$build/fuzz-work/$1
    mkdir -p "$work/corpus"
    local log=$work/log.txt
    if ASAN_OPTIONS=detect_leaks=1 "$build/reliability/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" \
        "$root/reliability/corpus/$t" >"$log" 2>&1; then
        local execs
        execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        echo "fuzz $t: ${execs:-?} runs in ${seconds} s, no failure"
    else
        echo "fuzz $t: FAILED (log: $log)"
        grep -E "ERROR|SUMMARY|fuzz:|Test unit written" "$log" | head -8 | sed 's/^/  /'
        return 1
    fi
}

failed=0
pids=()
names=()
for t in "${targets[@]}"; do
    run "$t" &
    pids+=($!)
    names+=("$t")
    if [ "${#pids[@]}" -ge "$jobs" ]; then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
