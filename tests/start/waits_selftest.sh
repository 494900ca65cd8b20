#!/usr/bin/env bash
# The checks' waits on the client, without a display: a stand-in client (a
# process that answers SIGUSR1 with a layout trace, one that never does, one
# that has ended), stand-in traces of the playback window's search tree and
# stand-in grabs of the live page's tree. caught_up goes on once two traces
# came and fails when none comes or the client has ended; tree_top goes on
# when the search tree stands at its top or comes back there, and fails when
# it stays below its top; filter_tree settles on two grabs alike that show
# rows, never on grabs with no row, the first one included, and never
# before the client traced the filter typed as applied (a trace of the same
# filter from before the keys does not count). The waits' deadline is short
# here: what the cases prove does not hang on it.
# Usage: waits_selftest.sh (from any folder).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
W=$(mktemp -d)
STANDS=()
trap 'for p in "${STANDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$W"' EXIT
fails=0
bad() { echo "FAIL: $*"; fails=$((fails + 1)); }

# The helpers as a check has them (fail as there, but going on), with a
# short deadline.
export CLIENT_WAIT_SECONDS=1
T=$W
OUT=$W/out
mkdir -p "$OUT"
source "$HERE/checkrun.sh"
source "$HERE/xwindows.sh"
source "$HERE/recordpage.sh"
source "$HERE/livepage.sh"
fail() { echo "fail: $*"; return 1; }
# No display: the pointer's moves and clicks are only noted.
xdotool() { echo "xdotool $*" >> "$W/xdotool.log"; }
shot() { : > "$1"; }
LOG=$W/client.err
: > "$LOG"

# 1. caught_up. A client that traces its layout on SIGUSR1 is caught up.
# shellcheck disable=SC2016
bash -c 'trap "printf \"debug zorv.start.layout: layout trace begins\ndebug zorv.start.layout: layout trace ends\n\" >> $0" USR1
  while :; do sleep 0.05; done' "$LOG" &
A=$!
STANDS+=("$A")
sleep 0.3  # the stand-in's trap is set
caught_up > "$W/caught.out" 2>&1 || bad "a client that traces was not caught up: $(cat "$W/caught.out")"
[ "$(grep -c "layout trace ends" "$LOG")" = 2 ] || bad "caught_up did not wait for two traces"
# One that handles no events traces nothing: the wait fails, and says so.
bash -c 'trap "" USR1; while :; do sleep 0.05; done' &
A=$!
STANDS+=("$A")
sleep 0.3
if caught_up > "$W/deaf.out" 2>&1; then bad "caught_up went on without a trace"; fi
grep -q "traced no layout" "$W/deaf.out" || bad "no reason given for the missing trace: $(cat "$W/deaf.out")"
# One that has ended.
true &
A=$!
wait "$A"
if caught_up "the click" > "$W/ended.out" 2>&1; then bad "caught_up went on after the client ended"; fi
grep -q "the client ended (the click)" "$W/ended.out" || bad "the end was not told: $(cat "$W/ended.out")"

# 2. tree_top. search_trace ROWS FIRST: a trace of the playback window whose
# tree rows are ROWS and whose first row in view is FIRST ("tree row K ID").
search_trace() {
  { echo "debug zorv.ui.record: layout trace begins"
    echo "debug zorv.ui.record: $2 at 100 200"
    echo "debug zorv.ui.record: search tree rows: $1"; } >> "$LOG"
}
# At its top: nothing is scrolled.
: > "$LOG"
: > "$W/xdotool.log"
search_trace "g0+ d5 d7" "tree row 0 0"
tree_top > "$W/top.out" 2>&1 || bad "a tree at its top was not taken as at its top: $(cat "$W/top.out")"
[ ! -s "$W/xdotool.log" ] || bad "a tree at its top was scrolled: $(cat "$W/xdotool.log")"
# Below its top and scrolled back: the trace of the scroll shows its first row.
search_trace "g0+ d5 d7" "tree row 1 7"
xdotool() {
  echo "xdotool $*" >> "$W/xdotool.log"
  [ "$1" != click ] || search_trace "g0+ d5 d7" "tree row 0 0"
}
tree_top > "$W/back.out" 2>&1 || bad "a tree scrolled back to its top was not taken: $(cat "$W/back.out")"
grep -q "click --repeat 15 --delay 30 4" "$W/xdotool.log" || bad "the tree was not scrolled up"
# Below its top for good: the wait fails, and says so.
xdotool() { echo "xdotool $*" >> "$W/xdotool.log"; }
search_trace "g0+ d5 d7" "tree row 1 7"
wait_until() { eval "$1"; }  # the stand-in's trace does not change: no need to wait
if tree_top > "$W/stuck.out" 2>&1; then bad "tree_top went on with the tree below its top"; fi
grep -q "did not come back to its top row" "$W/stuck.out" || bad "no reason given: $(cat "$W/stuck.out")"
source "$HERE/checkrun.sh"  # wait_until as a check has it
fail() { echo "fail: $*"; return 1; }

# 3. filter_tree. GRABS holds the rows each grab shows, in turn ("" none).
# The stand-in client applies the filter typed, and traces it, unless DEAF.
: > "$LOG"
DEAF=
xdotool() {
  echo "xdotool $*" >> "$W/xdotool.log"
  [ "$1" != type ] || [ -n "$DEAF" ] || echo "info zorv.ui.live: tree filtered by '${*: -1}'" >> "$LOG"
}
press_in() { :; }
view_top() { VIEW_TOP=0; }
WM=0 SPX=0 SPY=0 SPW=300 FILTER_Y=10
tree_bands() {
  local n
  n=$(($(cat "$W/grabs" 2>/dev/null || echo 0) + 1))
  echo "$n" > "$W/grabs"
  [ "$n" -le "${#GRABS[@]}" ] || n=${#GRABS[@]}
  [ -z "${GRABS[$((n - 1))]}" ] || tr ' ' '\n' <<< "${GRABS[$((n - 1))]}"
}
settles() {
  rm -f "$W/grabs"
  GRABS=("$@")
  (filter_tree "nb-dvr") > "$W/filter.out" 2>&1
}
settles "30-40 50-60" "30-40 50-60" || bad "a tree drawn the same twice did not settle: $(cat "$W/filter.out")"
settles "" "30-40" "30-40 50-60" "30-40 50-60" ||
  bad "a tree drawn after an empty grab did not settle: $(cat "$W/filter.out")"
[ "$(cat "$W/grabs")" = 4 ] || bad "the tree settled on grab $(cat "$W/grabs") of 4"
if settles ""; then bad "grabs with no row were taken as a settled tree"; fi
grep -q "did not settle" "$W/filter.out" || bad "no reason given: $(cat "$W/filter.out")"
# A client that has not handled the keys yet shows the old tree standing
# still: its grabs alike do not count.
DEAF=yes
if settles "30-40 50-60" "30-40 50-60"; then bad "a tree was taken as filtered before the keys were handled"; fi
grep -q "did not apply the filter 'nb-dvr'" "$W/filter.out" || bad "no reason given: $(cat "$W/filter.out")"
# Nor does a trace of the same filter typed before.
echo "info zorv.ui.live: tree filtered by 'nb-dvr'" >> "$LOG"
if settles "30-40 50-60" "30-40 50-60"; then bad "an earlier filter's trace was taken for the keys typed"; fi
DEAF=
settles "30-40" "30-40" || bad "the filter typed again was not taken: $(cat "$W/filter.out")"

[ "$fails" -eq 0 ] || exit 1
echo "waits self-test passed"
