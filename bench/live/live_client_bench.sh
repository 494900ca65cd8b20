#!/usr/bin/env bash
# The real client process showing 16 main streams at split 16, 75 sub
# streams at split 75 and one 3840x2160 stream in a single pane of the whole
# screen from simulated devices, against bench_live_decode decoding the same
# streams without drawing, and against the idle client's memory, all
# measured in one run. CPU is utime+stime from /proc/PID/stat
# over the same wall window for each process; memory is its peak VmRSS.
# Prints the ratios and their goals (CPU <= 1.15x for 16 main, <= 1.25x for
# 75 sub and <= 1.3x for the 4K stream of the decoding alone; <= 200 MB
# above the idle client for 75), and the load average: the machine may be
# shared, so compare runs only with that in mind.
# The windows come back from a preview.xml at start, so nothing is clicked
# but the login dialog's default button. Run by hand, not by ctest:
#   bench/live/live_client_bench.sh [BUILD_DIR] [WINDOW_SECONDS] [PICTURES]
# PICTURES is "plain" (default: the simulator's quick synthetic pictures,
# which decode far more cheaply than a camera's) or "camera" (sensor noise,
# encoded as a camera would: decoding costs what a camera stream costs).
# It starts its own virtual display; screenshots go to
# BUILD_DIR/screenshots/live-bench. With ZORV_LIVE_BENCH_PERF=1 the client
# is also profiled (perf, from the linux-perf package, installed when
# missing) over each window: NAME.perf.txt there holds the shares by
# library and the hottest functions. NAME.smaps.txt there holds the
# client's memory map at the end of each window.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
WINDOW=${2:-10}
PICTURES=${3:-plain}
case "$PICTURES" in plain|camera) ;; *) echo "PICTURES is plain or camera"; exit 2 ;; esac
if [ -z "${ZORV_LIVE_BENCH_DISPLAY:-}" ]; then
  exec env ZORV_LIVE_BENCH_DISPLAY=1 xvfb-run -a -s "-screen 0 1920x1080x24" \
    bash "$0" "$BUILD" "$WINDOW" "$PICTURES"
fi

RUN=$BUILD/run
DECODE=$BUILD/bench/bin/bench_live_decode
OUT=$BUILD/screenshots/live-bench
DEVICES=5           # Netbridge recorders of 16 channels: 80 channels
CHANNELS=16
BIG=$((DEVICES + 2))  # the catalogue ID of a one-channel 3840x2160 camera
SETTLE=5            # seconds between the last stream opened and the window
# The engine decodes at most 64 live streams at once (its live decode
# channels 0-63), and a split of 75 is shown as 64 (8 x 8 cells): windows
# 64-74 are restored but get "no decode channel". The 75-window run is
# therefore compared with the 64 streams it really decodes.
LIVE_DECODERS=64
HZ=$(getconf CLK_TCK)
PERF=${ZORV_LIVE_BENCH_PERF:-0}
BENCH_PACKAGES=(linux-perf)  # only for the profile
if [ "$PERF" = 1 ] && ! command -v perf > /dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${BENCH_PACKAGES[@]}"
fi
for f in "$RUN/bin/Zorv3" "$RUN/bin/simdev" "$DECODE"; do
  [ -x "$f" ] || { echo "missing $f (build first)"; exit 1; }
done
# The private run tree, clean-up and failure report of the real-process
# checks; FAIL_LOGS grows with each process started.
source "$ROOT/tests/start/checkrun.sh"
source "$ROOT/tests/start/xwindows.sh"
check_init "$OUT"
FAIL_LOGS=("$T/simdev.out:20")
stop_pid() { kill -9 "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
# The client, which must still run, and the backup program it may have
# started.
stop_client_and_backup() {
  stop_client
  pkill -9 -f "^$T/bin/Archivist3" 2>/dev/null || true
}

# --- the simulated devices, on ports the system chooses ---------------------
{
  printf '[world]\ndirectory = 127.0.0.1:8888\ncontrol = 127.0.0.1:8890\n'
  printf 'main-size = 1280x720\nsub-size = 640x360\nfps = 25\ngop = 50\n'
  printf 'channel-pictures = no\n'
  [ "$PICTURES" = camera ] && printf 'camera-pictures = yes\n'
  for i in $(seq 1 $DEVICES); do
    printf '\n[device bench%d]\nfamily = Netbridge\naddress = 127.0.0.1\n' "$i"
    printf 'type = DVR\nchannels = %d\naudio-channels = %d\n' $CHANNELS $CHANNELS
  done
  printf '\n[device bench4k]\nfamily = Netbridge\naddress = 127.0.0.1\n'
  printf 'type = DVR\nchannels = 1\nmain-size = 3840x2160\n'
} > "$T/bench.world"
copy_run_tree "$RUN"
start_world "$T/bench.world" --ephemeral
mapfile -t PORTS < <(awk '$1 == "device" { print $5 }' "$T/simdev.out")
[ "${#PORTS[@]}" = $((DEVICES + 1)) ] || fail "expected $((DEVICES + 1)) devices"
ENDPOINTS=()
for p in "${PORTS[@]:0:$DEVICES}"; do ENDPOINTS+=("127.0.0.1:$p"); done
BIG_ENDPOINT=127.0.0.1:${PORTS[$DEVICES]}

# --- the private run tree's admin has the bench devices ----------------------
mkdir -p "$T/User/admin"
cp "$RUN/User/admin/userinfo.xml" "$RUN/User/admin/userlist.xml" "$T/User/admin/"
{
  printf '<?xml version="1.0" encoding="UTF-8" ?>\n<GlobalID ID="%d" />\n' $((BIG + 1))
  printf '<OrgInfo>\n    <Org ID="1" OrgID="0" OrgName="Root" OrgType="0" />\n</OrgInfo>\n'
  printf '<DeviceInfo>\n'
  for i in $(seq 1 $DEVICES); do
    printf '    <Device ID="%d" bIp="0" MAC="" DevName="bench%d" Adress="127.0.0.1" Port="%s" ' \
      $((i + 1)) "$i" "${PORTS[$((i - 1))]}"
    printf 'UserName="admin" PassWord="" TotalChannel="%d" DigitChannel="0" AlarmChannel="0" ' $CHANNELS
    printf 'DevFac="0" DevType="0" OrgID="1" />\n'
  done
  printf '    <Device ID="%d" bIp="0" MAC="" DevName="bench4k" Adress="127.0.0.1" Port="%s" ' \
    $BIG "${PORTS[$DEVICES]}"
  printf 'UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" '
  printf 'DevFac="0" DevType="0" OrgID="1" />\n'
  printf '</DeviceInfo>\n'
} > "$T/User/admin/data.xml"
printf '[Basic]\nTitle=Zorv3 Bench\nLanguage=English\n[Login]\nUser=admin\n' > "$T/User/Config.ini"
printf '[Basic]\nRecoverPreview=true\n' > "$T/User/admin/Config.ini"
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 20000))
export QT_LOGGING_RULES="zorv.engine.live.channel.debug=true;zorv.ui.main.info=true;zorv.ui.live.info=true"

# preview.xml with COUNT windows of stream STREAM (1 main, 2 sub) at split
# COUNT, channels taken device by device (or all of device ID DEVICE).
write_preview() {
  local count=$1 stream=$2 device=${3:-} w
  {
    printf '<?xml version="1.0" encoding="UTF-8" ?>\n<preview>\n'
    printf '    <monitor ScreenNumber="%d" bProj="0" ProjName="">\n' "$count"
    for ((w = 0; w < count; ++w)); do
      printf '        <Wnd WndNo="%d" RealPlayType="%d" DevID="%d" ChannelNo="%d" ' \
        "$w" "$stream" "${device:-$((w / CHANNELS + 2))}" $((w % CHANNELS))
      printf 'PlayStatus="1" ShowType="0" NerverFocus="0" />\n'
    done
    printf '    </monitor>\n</preview>\n'
  } > "$T/User/admin/preview.xml"
}

cpu_ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
last_count() { awk '$1 == "pictures" { n = $2; t = $3 } END { print n + 0, t + 0 }' "$1"; }
now() { date +%s.%N; }
# measure PID [LOG]: CPU seconds per wall second over WINDOW seconds (CORES),
# peak VmRSS in KiB (RSS) and, with the reference's LOG, pictures a second.
measure() {
  local pid=$1 log=${2:-} c0 c1 w0 w1 p0="0 0" p1="0 1" r
  RSS=0
  [ -n "$log" ] && p0=$(last_count "$log")
  c0=$(cpu_ticks "$pid"); w0=$(now)
  for _ in $(seq 1 "$WINDOW"); do
    sleep 1
    r=$(rss_kib "$pid") || fail "process $pid ended during the window"
    [ "$r" -gt "$RSS" ] && RSS=$r
  done
  c1=$(cpu_ticks "$pid"); w1=$(now)
  [ -n "$log" ] && p1=$(last_count "$log")
  CORES=$(awk -v c=$((c1 - c0)) -v hz="$HZ" -v a="$w0" -v b="$w1" 'BEGIN { printf "%.3f", c / hz / (b - a) }')
  RATE=$(echo "$p0 $p1" | awk '{ printf "%.0f", ($3 - $1) / ($4 - $2) }')
}

# client NAME COUNT: starts the client (with the current preview.xml), logs
# in, waits for COUNT live streams to open and measures it; leaves it
# running in A.
client() {
  local name=$1 count=$2 log=$T/client-$1.log wl wm
  FAIL_LOGS+=("$log:20")
  (cd "$T" && exec "$T/bin/Zorv3") > /dev/null 2> "$log" &
  A=$!; PIDS+=("$A")
  wl=$(window_of "$A" 30) || fail "$name: no login dialog"
  xdotool windowfocus --sync "$wl" 2>/dev/null || xdotool windowfocus "$wl"
  sleep 0.3
  xdotool key --clearmodifiers Return
  wm=$(main_window "$A" "$wl" 30) || fail "$name: no main window"
  # The whole screen, as an operator watching 75 panes would have it.
  xdotool windowmove "$wm" 0 0 windowsize "$wm" 1920 1080
  for _ in $(seq 1 900); do
    [ "$(grep -c 'OpenVideo' "$log")" -ge "$count" ] && break
    sleep 0.1
  done
  [ "$(grep -c 'OpenVideo' "$log")" -ge "$count" ] ||
    { import -window root "$OUT/$name-failed.png"
      fail "$name: $(grep -c 'OpenVideo' "$log") of $count streams opened"; }
  sleep $SETTLE
  local profiler=
  if [ "$PERF" = 1 ]; then
    perf record -q -F 499 -g -p "$A" -o "$T/$name.perf" -- sleep "$WINDOW" 2> /dev/null &
    profiler=$!
  fi
  measure "$A"
  # Where the memory sits: the client's mappings at the window's end.
  cp "/proc/$A/smaps" "$OUT/$name.smaps.txt" 2> /dev/null || true
  import -window root "$OUT/$name.png"
  if [ -n "$profiler" ]; then
    wait "$profiler" || true
    { perf report -i "$T/$name.perf" --no-children --sort dso --stdio -g none 2> /dev/null |
        grep -v '^#' | head -20 || true
      perf report -i "$T/$name.perf" --no-children --sort dso,sym --stdio -g none 2> /dev/null |
        grep -v '^#' | head -60 || true; } > "$OUT/$name.perf.txt"
  fi
}

# reference NAME STREAM COUNT [CHANNELS ENDPOINT...]: the same streams
# decoded alone (by default from the recorders).
reference() {
  local log=$T/decode-$1.log stream=$2 count=$3 channels=${4:-$CHANNELS}
  local endpoints=("${ENDPOINTS[@]}")
  [ $# -gt 4 ] && endpoints=("${@:5}")
  FAIL_LOGS+=("$log:20")
  "$DECODE" "$stream" "$count" "$channels" "${endpoints[@]}" > "$log" 2>&1 & PIDS+=($!)
  local pid=$!
  wait_ready "$pid" "$log" "$1: the reference" 60
  SIZE=$(awk '/^ready/ { print $NF }' "$log")
  sleep $SETTLE
  measure "$pid" "$log"
  REF_RSS=$RSS
  stop_pid "$pid"
}

echo "live client bench: $DEVICES simulated recorders of $CHANNELS channels and a 4K camera, $PICTURES pictures, window ${WINDOW} s"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
rm -f "$T/User/admin/preview.xml"
client idle 0
IDLE_CORES=$CORES IDLE_RSS=$RSS
stop_client_and_backup

write_preview 16 1
client main16 16
C16=$CORES R16=$RSS
stop_client_and_backup
reference main16 1 16
D16=$CORES F16=$RATE S16=$SIZE

write_preview 75 2
client sub75 $LIVE_DECODERS
C75=$CORES R75=$RSS
stop_client_and_backup
reference sub75 2 $LIVE_DECODERS
D75=$CORES F75=$RATE S75=$SIZE M75=$REF_RSS

write_preview 1 1 $BIG
client big 1
CB=$CORES
stop_client_and_backup
reference big 1 1 1 "$BIG_ENDPOINT"
DB=$CORES FB=$RATE SB=$SIZE

awk -v cb="$CB" -v db="$DB" -v fb="$FB" -v sb="$SB" -v ic="$IDLE_CORES" -v ir="$IDLE_RSS" -v c16="$C16" -v r16="$R16" -v d16="$D16" \
    -v f16="$F16" -v s16="$S16" -v s75="$S75" -v m75="$M75" -v c75="$C75" -v r75="$R75" -v d75="$D75" -v f75="$F75" 'BEGIN {
  printf "idle client        : %.2f cores, %.0f MB resident\n", ic, ir / 1024
  printf "16 main (1280x720) : client %.2f cores, %.0f MB; decoding alone %.2f cores (%s, %d pictures/s)\n", c16, r16 / 1024, d16, s16, f16
  printf "75 sub (640x360)   : 75 windows, 64 streams decoded (all live decode channels of the engine)\n"
  printf "                     client %.2f cores, %.0f MB; decoding alone %.2f cores, %.0f MB (%s, %d pictures/s)\n", c75, r75 / 1024, d75, m75 / 1024, s75, f75
  printf "one 4K in one pane : client %.2f cores; decoding alone %.2f cores (%s, %d pictures/s)\n", cb, db, sb, fb
  printf "ratio 16 main      : %.2fx of decoding alone (goal <= 1.15x)\n", c16 / d16
  printf "ratio 75 sub       : %.2fx of decoding alone (goal <= 1.25x)\n", c75 / d75
  printf "ratio one 4K       : %.2fx of decoding alone (goal <= 1.3x)\n", cb / db
  printf "memory 75 panes    : %.0f MB above the idle client (goal <= 200 MB)\n", (r75 - ir) / 1024
}'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "screenshots: $OUT"
