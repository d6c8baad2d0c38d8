#!/usr/bin/env bash
# Installs what is missing, builds the normal, sanitizer (ASan + UBSan) and ThreadSanitizer
# trees and runs every test in them, builds the library and programs as a packager would
# (Release with GCC, without the tests), and builds and runs everything Release with Clang.
# Every one of these trees treats warnings as errors.
# Last, each fuzzing harness runs briefly in a clang tree of its own.
# Prints how long each stage took.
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

configure() {  # tree sanitizer build-type [more cmake arguments]
  local tree=$1 sanitizer=$2 type=$3; shift 3
  cmake -S "$root" -B "$root/build/$tree" -DZENDRIK_SANITIZER="$sanitizer" -DCMAKE_BUILD_TYPE="$type" \
    -DZENDRIK_WERROR=ON "$@" > /dev/null
}

stage "dependencies" scripts/install-deps.sh
# The normal tree has the Debian layout, so its tests also build and check the package.
stage "build (normal)" bash -c "$(declare -f configure); root=$root; configure normal '' RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr && cmake --build build/normal -j$jobs"
stage "tests (normal)" ctest --test-dir build/normal -j$jobs -LE bench
stage "benchmarks (smoke)" ctest --test-dir build/normal -L bench
stage "build (asan+ubsan)" bash -c "$(declare -f configure); root=$root; configure asan asan Debug && cmake --build build/asan -j$jobs"
stage "tests (asan+ubsan)" env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j$jobs -LE bench
stage "build (tsan)" bash -c "$(declare -f configure); root=$root; configure tsan tsan Debug && cmake --build build/tsan -j$jobs --target tsan_tests"
stage "tests (tsan)" env TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan -j$jobs -L tsan --no-tests=ignore
# What a packager builds: optimised as far as Release goes, and GoogleTest and Benchmark made
# unfindable, as on a machine without them.
stage "build (release, gcc, no tests)" bash -c "$(declare -f configure); root=$root; configure release-gcc '' Release -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ && cmake --build build/release-gcc -j$jobs"
# Clang builds the tests as well and runs them: the other trees compile them with GCC only.
stage "build (release, clang)" bash -c "$(declare -f configure); root=$root; configure release-clang '' Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ && cmake --build build/release-clang -j$jobs"
stage "tests (release, clang)" ctest --test-dir build/release-clang -j$jobs -LE bench
# libFuzzer harnesses (tests/fuzz): a clang tree of their own, each harness a short run.
stage "build (fuzz)" bash -c "cd '$root' && CC=clang CXX=clang++ cmake -S . -B build/fuzz -DZENDRIK_SANITIZER=fuzz \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENDRIK_BENCHMARKS=OFF > /dev/null && cmake --build build/fuzz -j$jobs --target fuzz_targets"
stage "fuzzing (short runs)" ctest --test-dir build/fuzz -j$jobs -L fuzz
echo "all stages passed in $SECONDS s"
