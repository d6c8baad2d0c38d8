#!/usr/bin/env bash
# Installs what is missing, builds the normal, sanitizer (ASan + UBSan) and ThreadSanitizer
# trees, and runs every test in them. Prints how long each stage took.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

stage() {
  local name=$1; shift
  local start=$SECONDS
  echo "=== $name"
  "$@"
  echo "=== $name: $((SECONDS - start)) s"
}

configure() {  # tree sanitizer
  cmake -S "$root" -B "$root/build/$1" -DZENDRIK_SANITIZER="$2" -DCMAKE_BUILD_TYPE="$3" > /dev/null
}

stage "dependencies" scripts/install-deps.sh
stage "build (normal)" bash -c "$(declare -f configure); root=$root; configure normal '' RelWithDebInfo && cmake --build build/normal -j$jobs"
stage "tests (normal)" ctest --test-dir build/normal -j$jobs -LE bench
stage "benchmarks (smoke)" ctest --test-dir build/normal -L bench
stage "build (asan+ubsan)" bash -c "$(declare -f configure); root=$root; configure asan asan Debug && cmake --build build/asan -j$jobs"
stage "tests (asan+ubsan)" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j$jobs -LE bench
stage "build (tsan)" bash -c "$(declare -f configure); root=$root; configure tsan tsan Debug && cmake --build build/tsan -j$jobs --target tsan_tests"
stage "tests (tsan)" env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan -j$jobs -L tsan --no-tests=ignore
echo "all stages passed in $SECONDS s"
