#!/usr/bin/env bash
# Double click to first picture in the real client: the client against the
# sample world, logged in as admin; Channel 1 of each family's device
# (Netbridge, Hcbridge, Modelbridge) is opened OPENS times in turn by a
# double click in the device tree, always into the first pane, and closed
# again by a second double click. The time runs from just before the double
# click's second press is sent to the pane's own trace of the first picture
# it painted (zorv.panegrid: "first picture painted at MS", wall clock).
# Prints every open and the min, median and p95 per family and over all.
# Run by hand, not by ctest:
#   bench/live/first_picture_bench.sh [BUILD_DIR] [OPENS]
# It starts its own virtual display; screenshots go to
# BUILD_DIR/screenshots/first-picture.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
OPENS=${2:-20}
if [ -z "${ZORV_FIRST_PICTURE_DISPLAY:-}" ]; then
  exec env ZORV_FIRST_PICTURE_DISPLAY=1 xvfb-run -a -s "-screen 0 1600x900x24" \
    bash "$0" "$BUILD" "$OPENS"
fi
RUN=$BUILD/run
[ -x "$RUN/bin/Zorv3" ] || { echo "missing $RUN/bin/Zorv3 (build first)"; exit 1; }
source "$ROOT/tests/start/checkrun.sh"
source "$ROOT/tests/start/xwindows.sh"
source "$ROOT/tests/start/livepage.sh"
check_init "$BUILD/screenshots/first-picture"
LOG=$T/client.err
FAIL_LOGS=("$LOG:40" "$T/simdev.out:20")

copy_run_tree "$RUN" User
DATA=$T/User/admin/data.xml
start_world_for_catalogue "$ROOT/resources/worlds/sample.world" "$DATA"
CHECK_LOG_RULES="zorv.panegrid.debug=true"
start_client_and_login
for n in nb-dvr hc-dvr mb-zud; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 20 || fail "$n not online"
done
tree_geometry
mapfile -t P4 < <(panes 4)
[ "${#P4[@]}" = 4 ] || fail "expected 4 panes at start, saw ${#P4[@]}"
read -r px py pw ph <<< "${P4[0]}"

painted() { grep -c 'first picture painted at' "$LOG" || true; }
now_ms() { date +%s%3N; }
# Under the filter the rows are: Root, the family groups down to the
# device's own, the device, its channels.
declare -A ROW=([nb-dvr]=3 [hc-dvr]=4 [mb-zud]=5)
FAMILIES=(nb-dvr hc-dvr mb-zud)
declare -A TIMES
ALL=()
echo "first picture bench: $OPENS opens over ${FAMILIES[*]}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for f in "${!FAMILIES[@]}"; do
  n=${FAMILIES[$f]}
  opens=$(((OPENS + ${#FAMILIES[@]} - 1 - f) / ${#FAMILIES[@]}))
  [ "$opens" -gt 0 ] || continue
  filter_tree "$n"
  y=$(row_y "${ROW[$n]}")
  for _ in $(seq 1 "$opens"); do
    # The first pane takes the open.
    xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
    sleep 0.3
    xdotool mousemove $((SPX + SPW / 2)) "$y"
    sleep 0.2
    before=$(painted)
    # The open starts at the second press: the clock starts just before it
    # is sent, so the time counts the sending too.
    xdotool click 1
    sleep 0.05
    t0=$(now_ms)
    xdotool click 1
    for _ in $(seq 1 500); do
      [ "$(painted)" -gt "$before" ] && break
      sleep 0.01
    done
    [ "$(painted)" -gt "$before" ] || { shot "$OUT/$n-none.png"; fail "$n: no picture painted in 5 s"; }
    t1=$(grep 'first picture painted at' "$LOG" | tail -n 1 | awk '{ print $NF }')
    ms=$((t1 - t0))
    TIMES[$n]+="$ms "
    ALL+=("$ms")
    echo "  $n: $ms ms"
    sleep 1
    shot "$OUT/$n.png"
    # A double click on a channel that plays closes it.
    xdotool click --repeat 2 --delay 80 1
    sleep 1
  done
done

stats() {
  tr ' ' '\n' | awk 'NF' | sort -n | awk '{ v[NR] = $1 } END {
    p = int(0.95 * NR + 0.999); if (p < 1) p = 1
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%2d opens, min %d ms, median %.0f ms, p95 %d ms", NR, v[1], m, v[p] }'
}
for n in "${FAMILIES[@]}"; do
  [ -n "${TIMES[$n]:-}" ] && printf '%-7s: %s\n' "$n" "$(echo "${TIMES[$n]}" | stats)"
done
printf 'all    : %s (goal: p95 <= 100 ms)\n' "$(echo "${ALL[*]}" | stats)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg); screenshots: $OUT"
