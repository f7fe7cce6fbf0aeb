#!/usr/bin/env bash
# Builds the benchmarks (optimised) and prints each binary's table of ratios.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
out=$(mktemp -d)
for b in "$root"/build-bench/bench/bench_*; do
    [ -x "$b" ] || continue
    name=$(basename "$b")
    echo "== $name"
    "$b" --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 \
         --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" >/dev/null
    python3 "$root/bench/ratios.py" "$out/$name.json"
done
