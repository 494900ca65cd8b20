#!/usr/bin/env bash
# Builds the core library and the hostile-store tests with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their
# own, then runs them; any report fails the run.
# Usage: run_asan.sh [source dir] [build dir]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${2:-$src/build-asan}
tests=(core_tst_hostilestores core_tst_saveleftovers)

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DZORV_ASAN=ON -DZORV_PCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      "-DCMAKE_CXX_FLAGS=-fsanitize=undefined -fno-sanitize-recover=undefined" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined" > /dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-6}" --target "${tests[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
for t in "${tests[@]}"; do
  echo "== $t"
  "$build/tests/bin/$t" -silent
done
