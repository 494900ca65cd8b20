#!/bin/sh
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan in a
# build folder of their own (CMake, -DZORV_FUZZ=ON: the targets link the
# project's libraries, so include paths follow the tree) and runs each for a
# bounded time. Not part of the normal build or CI.
#   tests/fuzz/run_fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR] [TARGET...]
# TARGET is pxdecoder, streaminput, mediafile or stores (default: all, one
# after the other). Each run's log, with libFuzzer's final statistics, is
# BUILD_DIR/fuzz/fuzz_TARGET.log; a finding is BUILD_DIR/fuzz/crash_TARGET_*.
# PARALLEL=1 runs the given targets at the same time (one core each).
set -eu
SECONDS_PER_TARGET=${1:-60}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-$SRC/build-fuzz}
[ $# -ge 2 ] && shift 2 || shift $#
TARGETS=${*:-pxdecoder streaminput mediafile stores}
JOBS=${JOBS:-4}

if ! command -v clang++ >/dev/null || ! command -v clang >/dev/null; then
  echo "clang is missing: apt-get install -y clang libclang-rt-14-dev" >&2
  exit 2
fi

echo "building in $OUT"
cmake -S "$SRC" -B "$OUT" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZORV_ASAN=ON -DZORV_FUZZ=ON -DZORV_PCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=undefined,fuzzer-no-link -fno-sanitize-recover=undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined" \
  "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=undefined" >/dev/null
cmake --build "$OUT" -j"$JOBS" --target fuzz_all
BIN=$OUT/fuzz

mkdir -p "$BIN/corpus_pxdecoder" "$BIN/corpus_streaminput" "$BIN/corpus_mediafile" \
  "$BIN/corpus_stores"
"$BIN/fuzz_make_seeds" "$BIN/corpus_pxdecoder" "$BIN/corpus_streaminput" "$BIN/corpus_mediafile"
# Store seeds: each good fixture behind the byte that picks its store (the
# order of the store kinds in tests/core/storekinds.h).
kind=0
for f in datastore/user_data.xml users/userlist_good.xml users/userinfo_good.xml \
  monitorscheme/good.xml backup/good_backup.xml backup/good_backupPeriod.xml \
  drives/good_drives.xml; do
  { printf "\\$(printf %03o $kind)"; cat "$SRC/tests/fixtures/core/$f"; } \
    >"$BIN/corpus_stores/seed$kind"
  kind=$((kind + 1))
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fuzz() {
  "$BIN/fuzz_$1" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$BIN/crash_$1_" \
    "$BIN/corpus_$1" >"$BIN/fuzz_$1.log" 2>&1
}
status=0
pids=
for target in $TARGETS; do
  echo "fuzzing $target for $SECONDS_PER_TARGET s"
  if [ "${PARALLEL:-0}" = 1 ]; then
    fuzz "$target" &
    pids="$pids $!"
  else
    fuzz "$target" || status=1
  fi
done
for pid in $pids; do
  wait "$pid" || status=1
done
for target in $TARGETS; do
  echo "== $target"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)|^==[0-9]+==ERROR|^SUMMARY' \
    "$BIN/fuzz_$target.log" || true
done
exit $status
