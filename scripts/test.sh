#!/usr/bin/env bash
# Builds and runs the whole test suite twice: the normal build and the sanitizer build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh python3-jsonschema xvfb xauth chromium clang libclang-rt-14-dev  # chromium: the timeline page test; clang: the fuzz targets
# The window tests run under Xvfb; without it they would fail one by one, so stop here and say why.
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing after scripts/deps.sh (package xvfb): the desktop tests cannot run" >&2
    exit 1
fi
jobs=$(nproc)
for variant in normal sanitize; do
    # Line tables only (-g1): full debug info costs a quarter of the build's time and the suite
    # needs no more for its failure reports; the sanitizer build at -O1, as is usual for it. The
    # sanitizer build uses clang, so its fuzz targets link libFuzzer (no third build for them).
    if [ "$variant" = normal ]; then
        dir=build; opts=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")
    else
        dir=build-asan
        opts=(-DQUILLO_SANITIZE=ON -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
              -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    fi
    echo "== $variant build"
    bash scripts/build.sh "$dir" "${opts[@]}"
    echo "== $variant tests"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
done
echo "== web build and browser test"
# The browser build needs Debian's emscripten and chromium; only where they cannot be installed
# is the test skipped, and it says so.
if bash scripts/deps.sh emscripten chromium; then
    bash scripts/web.sh build
    python3 tests/web/web_e2e.py --quillo build/app/quillo --content content --web build-web \
        --out build-web/e2e-artifacts
else
    echo "web test SKIPPED: emscripten or chromium cannot be installed on this machine"
fi
echo "== fuzzing (30 s per target)"
bash scripts/fuzz.sh 30
echo "== content mutation check (a seeded sample)"
python3 scripts/mutate_content.py --bin build/app --sample 150 --jobs "$jobs"
echo "== content check"
build/app/quillo-content check content/
if ! build/app/quillo-content schema | cmp -s - content/schema.json; then
    echo "content/schema.json is out of date: run build/app/quillo-content schema content/schema.json" >&2
    exit 1
fi
if ! build/app/quillo-content properties | cmp -s - docs/inspect.md; then
    echo "docs/inspect.md is out of date: run build/app/quillo-content properties docs/inspect.md" >&2
    exit 1
fi
python3 scripts/validate_content.py content/
