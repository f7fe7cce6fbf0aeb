#!/usr/bin/env bash
# Installs the Debian packages the build needs (and the window tests: Xvfb, xdotool, Mesa's
# software GL); run by the other scripts.
# Usage: deps.sh [extra-package...]
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsqlite3-dev nlohmann-json3-dev libstb-dev
          libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libsigc++-3.0-dev python3
          fonts-dejavu-core fonts-wqy-microhei
          xvfb xauth xdotool libgl1-mesa-dri libegl-mesa0 libgles-dev libegl-dev "$@")
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages; run: sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
