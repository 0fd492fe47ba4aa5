#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a short time
# on a scratch copy of its seed corpus. Usage: scripts/fuzz.sh [seconds per target]
# The random seed is fixed (FUZZ_SEED, 1 unless set) so that a run replays the
# same inputs; set another seed, or a longer time, to search further.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVURO_FUZZ=ON -DVURO_TESTS=OFF -DVURO_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build build-fuzz -j "$(nproc)"

status=0
for fuzzer in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/${name%_fuzz}" ] && cp -r "fuzz/corpus/${name%_fuzz}/." "$work/"
  echo "== fuzzing $name for ${seconds}s"
  if ! "$fuzzer" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -print_final_stats=0 "$work" > "$work.log" 2>&1; then
    tail -40 "$work.log"
    echo "fuzz: $name found a failure"
    status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
