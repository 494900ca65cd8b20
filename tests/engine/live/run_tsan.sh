#!/usr/bin/env bash
# Builds the live module's tests with the engine, the adapters, the device
# SDK stand-ins and the player stand-in under ThreadSanitizer in a build
# folder of their own, then runs them; any report fails the run (Qt's own
# mutexes are uninstrumented: tests/core/tsan.supp names what that explains).
# Usage: run_tsan.sh [source dir] [build dir]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../../.." && pwd)}
build=${2:-$src/build-tsan}
cmake -S "$src" -B "$build" -G Ninja -DZORV_TSAN=ON -DZORV_PCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j4 --target engine_realplaymdl_sim engine_livefilenames zorv_stage

export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$src/tests/core/tsan.supp"
export QT_QPA_PLATFORM=offscreen
for t in engine_livefilenames engine_realplaymdl_sim; do
  echo "== $t"
  "$build/tests/bin/$t" -silent
done
