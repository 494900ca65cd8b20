#!/usr/bin/env bash
# Builds the core library and its threaded tests with ThreadSanitizer in a
# build folder of their own, then runs them; any report fails the run.
# Usage: run_tsan.sh [source dir] [build dir]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${2:-$src/build-tsan}
tests=(core_tst_devicethreads core_tst_xmldeviceinfo core_tst_datamanager core_tst_settingsthreads)

cmake -S "$src" -B "$build" -G Ninja -DZORV_TSAN=ON -DZORV_PCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-8}" --target "${tests[@]}"

here=$(cd "$(dirname "$0")" && pwd)
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$here/tsan.supp"
export QT_QPA_PLATFORM=offscreen
for t in "${tests[@]}"; do
  echo "== $t"
  "$build/tests/bin/$t" -silent
done
