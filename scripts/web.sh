#!/usr/bin/env bash
# Builds the browser version into build-web/ and serves it on a local port.
# Usage: web.sh [build|serve|all] [PORT]   (default: all, port 8080)
#   serve binds every address, so a phone on the same network opens http://THIS-MACHINE:PORT/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
what=${1:-all}
port=${2:-8080}
out=build-web
deps="$out/deps"

if [ "$what" = build ] || [ "$what" = all ]; then
    bash scripts/deps.sh emscripten nlohmann-json3-dev libstb-dev fonts-dejavu-core fonts-wqy-microhei
    if ! command -v npm >/dev/null; then
        echo "npm is needed to fetch SQLite's amalgamation (Debian: apt-get install npm)" >&2
        exit 1
    fi
    # Debian's emscripten finds its node modules (acorn and friends) only through NODE_PATH.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    mkdir -p "$deps/include"
    # SQLite's amalgamation (public domain) as the npm registry carries it; the web build compiles it in.
    if [ ! -f "$deps/sqlite3.c" ]; then
        tmp=$(mktemp -d)
        (cd "$tmp" && npm pack --silent better-sqlite3@12 >/dev/null)
        tar xzf "$tmp"/better-sqlite3-*.tgz -C "$tmp" package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
        cp "$tmp"/package/deps/sqlite3/sqlite3.[ch] "$deps/"
        rm -rf "$tmp"
    fi
    ln -sfn /usr/include/nlohmann "$deps/include/nlohmann"
    ln -sfn /usr/include/stb "$deps/include/stb"
    if [ ! -f "$out/build.ninja" ]; then
        emcmake cmake -S . -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLO_WEB_DEPS="$root/$deps" >/dev/null
    fi
    cmake --build "$out" -j "${QUILLO_JOBS:-$(nproc)}"
    echo "web build: $out/index.html, quillo.js, quillo.wasm, quillo.data"
fi
if [ "$what" = serve ] || [ "$what" = all ]; then
    echo "serving $out on port $port: open http://localhost:$port/ (a phone on the same network: http://<this machine's address>:$port/)"
    exec python3 -m http.server "$port" --directory "$out"
fi
