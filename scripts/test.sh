#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds everything and runs all tests:
# - the normal build (the program, the libraries, the tools, the benchmarks
#   and the program's smoke test; no test runs on it, so it builds no other
#   test program; the benchmarks are not run);
# - the AddressSanitizer and UndefinedBehaviorSanitizer build, on which the
#   whole suite runs once, window tests included: each test program as one
#   process, so that state a test leaves behind fails the tests after it
#   (programs in parallel, window tests each on an X server of their own);
#   a sanitizer report fails the run;
# - the libFuzzer targets: each replays its seed corpus, then all are fuzzed
#   at once for VURO_FUZZ_SECONDS (60 unless set) with the fixed FUZZ_SEED.
# Ends with the time each stage took, where each build's compile time went
# (its 20 slowest translation units and the time per target, from ninja's
# log), the 20 slowest tests and the line "N passed, N failed" (test cases
# and fuzz targets); exits non-zero when anything failed.
# VURO_NO_FUZZ=1 skips the fuzz targets; VURO_NO_SANITIZE=1 runs the suite on
# the normal build instead.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
launcher=()
stage_names=()
stage_seconds=()
built_names=()
built_dirs=()
run_started=$SECONDS

# stage NAME COMMAND...: runs the command and keeps its time for the table.
# Answers the command's status.
stage() {
  local name=$1 started=$SECONDS result=0
  shift
  echo "== $name"
  "$@" || result=$?
  stage_names+=("$name")
  stage_seconds+=($((SECONDS - started)))
  return $result
}

# ninja_log_before NAME DIR: keeps ninja's log as it was before a build, so
# that the report after the run counts only what this run compiled.
ninja_log_before() {
  built_names+=("$1")
  built_dirs+=("$2")
  mkdir -p "$2"
  if [ -f "$2/.ninja_log" ]; then cp "$2/.ninja_log" "$2/.ninja_log.before"; else rm -f "$2/.ninja_log.before"; fi
}

# Called through stage, where set -e does not hold: chain the steps.
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" "${launcher[@]}" > /dev/null && cmake --build "$dir" -j "$jobs"
}

stage install bash scripts/install-deps.sh
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# The suite runs on the sanitizer build; the normal build then needs no test
# program but the program's smoke test.
all_tests=OFF
[ "${VURO_NO_SANITIZE:-0}" = 1 ] && all_tests=ON
ninja_log_before normal build
stage "build (normal)" configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVURO_ALL_TESTS=$all_tests
test_build=build
if [ "${VURO_NO_SANITIZE:-0}" != 1 ]; then
  ninja_log_before sanitizers build-asan
  stage "build (sanitizers)" configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVURO_SANITIZE=ON -DVURO_BENCH=OFF
  test_build=build-asan
fi
if [ "${VURO_NO_FUZZ:-0}" != 1 ]; then
  ninja_log_before fuzz build-fuzz
  stage "build (fuzz)" env VURO_FUZZ_BUILD_ONLY=1 bash scripts/fuzz.sh
fi

# The tests must not reach outside servers for debug information.
unset DEBUGINFOD_URLS
export SDL_VIDEODRIVER=x11
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
totals="$test_build/test-totals"
slowest="$test_build/test-slowest"
rm -f "$totals" "$slowest"
if [ "$test_build" = build-asan ]; then run_stage="sanitizer run"; else run_stage="test run"; fi
stage "$run_stage" dbus-run-session -- python3 scripts/run_test_programs.py "$test_build" "$jobs" "$totals" "$slowest" \
  || status=1

fuzz_targets=0
fuzz_failed=0
if [ "${VURO_NO_FUZZ:-0}" != 1 ]; then
  rm -f build-fuzz/fuzz-totals
  stage fuzz bash scripts/fuzz.sh "${VURO_FUZZ_SECONDS:-60}" || status=1
  if [ -f build-fuzz/fuzz-totals ]; then
    read -r fuzz_targets fuzz_failed < build-fuzz/fuzz-totals
  else
    fuzz_failed=1
  fi
fi

stage_names+=("full run")
stage_seconds+=($((SECONDS - run_started)))
echo
printf '%-22s %8s\n' stage seconds
for i in "${!stage_names[@]}"; do
  printf '%-22s %8d\n' "${stage_names[$i]}" "${stage_seconds[$i]}"
done
for i in "${!built_names[@]}"; do
  python3 scripts/build_times.py "${built_names[$i]}" "${built_dirs[$i]}" "${built_dirs[$i]}/.ninja_log.before" \
    || echo "no compile times for the ${built_names[$i]} build"
done

passed=0
failed=0
if [ -f "$totals" ]; then
  read -r passed failed skipped < "$totals"
  echo
  echo "$passed tests passed, $failed failed, $skipped skipped; slowest:"
  cat "$slowest"
else
  echo "the test run ended without its totals"
  failed=1
fi
[ "$failed" = 0 ] || status=1
echo
echo "$((passed + fuzz_targets - fuzz_failed)) passed, $((failed + fuzz_failed)) failed"
exit $status
