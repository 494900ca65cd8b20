#!/usr/bin/env bash
# Builds the adapters' hostile-device tests with the adapters, the device
# SDK stand-ins and the simulator under AddressSanitizer in a build folder of
# their own, then runs them; any report fails the run (callbacks that log a
# session out from the session's own thread are among what it checks).
# Usage: run_asan.sh [source dir] [build dir]
set -euo pipefail
src=${1:-$(cd "$(dirname "$0")/../../.." && pwd)}
build=${2:-$src/build-asan}
tests=(adapters_hostile_netbridge adapters_hostile_hcbridge adapters_hostile_modelbridge)
cmake -S "$src" -B "$build" -G Ninja -DZORV_ASAN=ON -DZORV_PCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" -j4 --target "${tests[@]}" zorv_netbridge zorv_hcbridge zorv_modelbridge

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
for t in "${tests[@]}"; do
  echo "== $t"
  "$build/tests/bin/$t" -silent
done
