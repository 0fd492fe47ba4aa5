#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs all tests:
# the whole suite (GUI tests under Xvfb) on the normal build, then the
# non-GUI tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
# Then every fuzz target runs briefly on its corpus.
# Set VURO_NO_SANITIZE=1 or VURO_NO_FUZZ=1 to skip those runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
cmake --build build -j "$jobs"

# The tests must not reach outside servers for debug information.
unset DEBUGINFOD_URLS
export SDL_VIDEODRIVER=x11

status=0
if [ "${VURO_NO_SANITIZE:-0}" != 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVURO_SANITIZE=ON -DVURO_BENCH=OFF "${launcher[@]}"
  cmake --build build-asan -j "$jobs"
  echo "== sanitizer run (non-GUI tests) =="
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -j "$jobs" -L unit --output-on-failure || status=1
fi

if [ "${VURO_NO_FUZZ:-0}" != 1 ]; then
  echo "== fuzz targets =="
  bash scripts/fuzz.sh 20 || status=1
fi

echo "== full run =="
dbus-run-session -- xvfb-run -a -s '-screen 0 1280x1024x24' \
  ctest --test-dir build -j "$jobs" --output-on-failure || status=1
exit $status
