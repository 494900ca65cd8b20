#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) into
# their own build folder and runs each for a bounded time. Not part of the
# normal build or CI. The store target needs the core library: it is built
# by CMake in "$OUT/cmake" with the same sanitizers.
#   tests/fuzz/run_fuzz.sh [SECONDS_PER_TARGET] [BUILD_DIR]
set -eu
SECONDS_PER_TARGET=${1:-60}
SRC=$(cd "$(dirname "$0")/../.." && pwd)
OUT=${2:-$SRC/build-fuzz}
CXX=${CXX:-clang++}
mkdir -p "$OUT"

SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CXXFLAGS="-std=c++17 -g -O1 -fPIC $SAN"
FFMPEG=$(pkg-config --cflags --libs libavcodec libavformat libavutil libswscale)
QT=$(pkg-config --cflags --libs Qt5Core)
INC="-I$SRC/pixmill -I$SRC/standins/player -I$SRC/standins/framing -I$SRC/platform -I$SRC/tests/pixmill"
PIXMILL="$SRC/pixmill/cpxdecoder.cpp $SRC/pixmill/cquavcodec.cpp $SRC/pixmill/pxtiming.cpp"

echo "building in $OUT"
# The plug-in the stream target loads from its own folder.
$CXX $CXXFLAGS -shared -fvisibility=hidden $INC $PIXMILL "$SRC/pixmill/cpximage.cpp" \
  "$SRC/pixmill/pxexports.cpp" -o "$OUT/libPixmill.so" $FFMPEG
$CXX $CXXFLAGS -fsanitize=fuzzer $INC $PIXMILL "$SRC/tests/fuzz/fuzz_pxdecoder.cpp" \
  -o "$OUT/fuzz_pxdecoder" $FFMPEG
$CXX $CXXFLAGS -fsanitize=fuzzer $INC "$SRC/tests/fuzz/fuzz_streaminput.cpp" \
  "$SRC/standins/player/cpixmillhost.cpp" "$SRC/standins/framing/zframe.cpp" \
  "$SRC/platform/zdynlib.cpp" "$SRC/platform/ztrace.cpp" \
  -o "$OUT/fuzz_streaminput" $FFMPEG $QT -ldl
$CXX $CXXFLAGS -fsanitize=fuzzer -I$SRC/standins/player "$SRC/tests/fuzz/fuzz_mediafile.cpp" \
  "$SRC/standins/player/cmediafile.cpp" "$SRC/standins/player/h264units.cpp" \
  -o "$OUT/fuzz_mediafile" $FFMPEG $QT
cmake -S "$SRC" -B "$OUT/cmake" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZORV_ASAN=ON -DZORV_FUZZ=ON -DZORV_PCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=-fsanitize=undefined,fuzzer-no-link -fno-sanitize-recover=undefined" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=undefined" >/dev/null
cmake --build "$OUT/cmake" -j6 --target fuzz_stores
cp "$OUT/cmake/run/bin/fuzz_stores" "$OUT/fuzz_stores"
$CXX $CXXFLAGS $INC "$SRC/tests/fuzz/make_seeds.cpp" "$SRC/tests/pixmill/testmedia.cpp" \
  "$SRC/standins/framing/zframe.cpp" -o "$OUT/make_seeds" $FFMPEG

mkdir -p "$OUT/corpus_pxdecoder" "$OUT/corpus_streaminput" "$OUT/corpus_mediafile" \
  "$OUT/corpus_stores"
"$OUT/make_seeds" "$OUT/corpus_pxdecoder" "$OUT/corpus_streaminput" "$OUT/corpus_mediafile"
# Store seeds: each good fixture behind the byte that picks its store (the
# order of the store kinds in tests/core/storekinds.h).
kind=0
for f in datastore/user_data.xml users/userlist_good.xml users/userinfo_good.xml \
  monitorscheme/good.xml backup/good_backup.xml backup/good_backupPeriod.xml \
  drives/good_drives.xml; do
  { printf "\\$(printf %03o $kind)"; cat "$SRC/tests/fixtures/core/$f"; } \
    >"$OUT/corpus_stores/seed$kind"
  kind=$((kind + 1))
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
status=0
for target in pxdecoder streaminput mediafile stores; do
  echo "fuzzing $target for $SECONDS_PER_TARGET s"
  "$OUT/fuzz_$target" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 \
    -artifact_prefix="$OUT/crash_${target}_" "$OUT/corpus_$target" || status=1
done
exit $status
