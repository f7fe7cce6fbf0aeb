#!/usr/bin/env bash
# Builds the game and opens its window; with no display it plays headless with the autoplay bot.
# Arguments go to the game (see build/app/quillo --help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
bash scripts/build.sh build >/dev/null
exec build/app/quillo "$@"
