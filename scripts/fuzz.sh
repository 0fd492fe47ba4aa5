#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each target's seed corpus
# (fuzz/corpus/<name>), then fuzzes all targets at once, one process each on
# a scratch copy of its corpus, for a fixed time: the stage takes that long
# whatever the number of targets, and the targets share every core.
# Usage: scripts/fuzz.sh [seconds of fuzzing, 60 unless given]
# The random seed is fixed (FUZZ_SEED, 1 unless set) so that each target
# starts the same search every run; set another seed, or a longer time, to
# search further. Inputs that fail are kept in build-fuzz/failures/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
seed="${FUZZ_SEED:-1}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVURO_FUZZ=ON -DVURO_TESTS=OFF -DVURO_BENCH=OFF "${launcher[@]}" > /dev/null
cmake --build build-fuzz -j "$(nproc)"
[ "${VURO_FUZZ_BUILD_ONLY:-0}" = 1 ] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf build-fuzz/failures build-fuzz/fuzz-totals
fuzzers=(build-fuzz/fuzz/*_fuzz)

# Runs one target in the background; its exit status lands in $work/<name>.<phase>.status.
start() {
  local fuzzer=$1 phase=$2
  shift 2
  local name
  name=$(basename "$fuzzer")
  mkdir -p "build-fuzz/failures/$name"
  ( status=0
    "$fuzzer" -seed="$seed" -print_final_stats=0 -artifact_prefix="build-fuzz/failures/$name/" "$@" \
      > "$work/$name.$phase.log" 2>&1 || status=$?
    echo "$status" > "$work/$name.$phase.status" ) &
}

# Reports the targets whose phase failed; answers 1 when one did.
report() {
  local phase=$1 what=$2 failed=0 fuzzer name
  for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer")
    if [ "$(cat "$work/$name.$phase.status")" != 0 ]; then
      tail -40 "$work/$name.$phase.log"
      echo "fuzz: $name $what (a failing input, when there is one, is kept in build-fuzz/failures/$name/)"
      echo "$name" >> "$work/failed"
      failed=1
    fi
  done
  return $failed
}

status=0
echo "== replaying the seed corpora of ${#fuzzers[@]} targets"
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  corpus="fuzz/corpus/${name%_fuzz}"
  mkdir -p "$work/$name"
  [ -d "$corpus" ] && cp -r "$corpus/." "$work/$name/"
  start "$fuzzer" replay -runs=0 "$work/$name"
done
wait
report replay "fails on its seed corpus" || status=1

echo "== fuzzing ${#fuzzers[@]} targets at once for ${seconds}s (seed $seed)"
for fuzzer in "${fuzzers[@]}"; do
  start "$fuzzer" fuzz -max_total_time="$seconds" "$work/$(basename "$fuzzer")"
done
wait
report fuzz "found a failure" || status=1

# Keep only the folders of targets that failed.
find build-fuzz/failures -mindepth 1 -type d -empty -delete
failed=0
[ -f "$work/failed" ] && failed=$(sort -u "$work/failed" | wc -l)
# "targets failed", for the summary of scripts/test.sh.
echo "${#fuzzers[@]} $failed" > build-fuzz/fuzz-totals
echo "fuzz: ${#fuzzers[@]} targets, $failed failed"
exit $status
