#!/usr/bin/env bash
# Builds and runs the whole test suite twice: the normal build and the sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh python3-jsonschema xvfb xauth
jobs=$(nproc)
for variant in normal sanitize; do
    if [ "$variant" = normal ]; then dir=build; opts=(); else dir=build-asan; opts=(-DQUILLO_SANITIZE=ON); fi
    echo "== $variant build"
    bash scripts/build.sh "$dir" "${opts[@]}"
    echo "== $variant tests"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
done
