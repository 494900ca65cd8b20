#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) into
# their own build folder and runs each for a bounded time. Not part of the
# normal build or CI.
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
$CXX $CXXFLAGS $INC "$SRC/tests/fuzz/make_seeds.cpp" "$SRC/tests/pixmill/testmedia.cpp" \
  "$SRC/standins/framing/zframe.cpp" -o "$OUT/make_seeds" $FFMPEG

mkdir -p "$OUT/corpus_pxdecoder" "$OUT/corpus_streaminput"
"$OUT/make_seeds" "$OUT/corpus_pxdecoder" "$OUT/corpus_streaminput"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
status=0
for target in pxdecoder streaminput; do
  echo "fuzzing $target for $SECONDS_PER_TARGET s"
  "$OUT/fuzz_$target" -max_total_time="$SECONDS_PER_TARGET" -max_len=65536 \
    -artifact_prefix="$OUT/crash_${target}_" "$OUT/corpus_$target" || status=1
done
exit $status
