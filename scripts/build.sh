#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine and builds the project.
# The application shell does not exist yet, so there is no client to start:
# this builds every library, test and benchmark and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build
echo "Built everything under build/. The client executable comes with the application shell; until then there is nothing to start."
