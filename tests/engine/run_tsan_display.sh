#!/usr/bin/env bash
# Builds the display-cycle test, the engine and the player stand-in with
# ThreadSanitizer in a build folder of their own, then runs it; any report
# fails the run. Usage: run_tsan_display.sh [source dir] [build dir]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
build=${2:-$src/build-tsan}
cmake -S "$src" -B "$build" -G Ninja -DZORV_TSAN=ON -DZORV_PCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-4}" --target engine_displaycycles Fenwyx Pixmill zorv_stage

here=$(cd "$(dirname "$0")" && pwd)
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 suppressions=$src/tests/core/tsan.supp"
export QT_QPA_PLATFORM=offscreen
"$build/tests/bin/engine_displaycycles" -silent
