#!/usr/bin/env bash
# The wall clock steps while the client records and plays: the client runs
# under libfaketime, whose offset file moves its wall clock alone (the
# monotonic clock and the simulated world stay on the real time), as a time
# sync or an operator setting the time does. Logged in as admin against the
# sample world whose archive recorder (Netbridge), hybrid recorder
# (Hcbridge) and hybrid DVR (Modelbridge) have recorded today on channel 1.
# 1. nb-dvr's Channel 1 records live; the clock steps a day forward, then
#    an hour back; the file grows on, and once stopped the record index
#    holds its row with an end after its start and about as long as it
#    recorded.
# 2. The three recorders play by time in step; the clock steps a day
#    forward, then an hour back: the three panes play on, no playback
#    ends or fails and no prompt comes.
# 3. The panes stopped, a recording of the result list is downloaded while
#    its device holds it back; the clock steps a day forward, then an hour
#    back, with the download on its way; let go, it completes, its row says
#    so, and nothing is told as stalled.
# Usage: clockstep_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
seed_check "$3" "$RUN"
NA=$(dev_id nb-archive) HV=$(dev_id hc-hvr) MB=$(dev_id mb-zud) NB=$(dev_id nb-dvr)
for v in "$NA" "$HV" "$MB" "$NB"; do [ -n "$v" ] || fail "seed catalogue changed"; done
LIBFAKETIME=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1 || true)
[ -f "$LIBFAKETIME" ] || fail "libfaketime.so.1 is not installed (package faketime)"
RECORDS=$T/records
printf '[Storage]\nHandleRecordPath=%s\n' "$RECORDS" > "$T/User/admin/Config.ini"

record_world "$T/clock.world" <<PLAN
hourly nb-archive 0 1
hourly hc-hvr 0 1
hourly mb-zud 0 1
PLAN
start_world "$T/clock.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
# The client alone runs on the stepped clock: its offset file is read at
# every reading of the time.
CLOCK_FILE=$T/clock-offset
echo "+0" > "$CLOCK_FILE"
export FAKETIME_TIMESTAMP_FILE=$CLOCK_FILE FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1
CLIENT_PRELOAD=$LIBFAKETIME start_client_and_login
for n in nb-archive hc-hvr mb-zud nb-dvr; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 30 || fail "$n not online"
done
source "$(dirname "$0")/livepage.sh"
source "$(dirname "$0")/recordpage.sh"
source "$(dirname "$0")/panes.sh"

# What ends a playback or tells a failure, as the client logs it.
ENDS='nothing more came for\|nothing came for\|stalled\|failed: the playback of'
ends_seen() { grep -c -- "$ENDS" "$LOG" || true; }
step_clock() { echo "$1" > "$CLOCK_FILE"; echo "ok: the client's wall clock set to $1"; }

# ---- 1. A live recording across two steps ------------------------------------
play_nb_dvr_channel_one
records() { find "$RECORDS" -type f -name '*.h264' 2>/dev/null | sort; }
REC_FROM=$SECONDS
tool_button "Record all"
wait_until '[ -n "$(records)" ]' 20 || fail "record all started no file"
FIRST=$(records | head -n 1)
grows "$FIRST" || fail "the recording $(basename "$FIRST") does not grow"
step_clock "+1d"
grows "$FIRST" || fail "the recording stopped growing after the forward step"
step_clock "-1h"
grows "$FIRST" || fail "the recording stopped growing after the backward step"
[ "$(records | wc -l)" = 1 ] || fail "the steps cut the recording: $(records | xargs -n1 basename)"
tool_button "Stop all"
REC_SECONDS=$((SECONDS - REC_FROM))
step_clock "+0"
# The row the close wrote: its end after its start, and no longer than the
# recording took (what it shows is what was recorded, not the clock's step).
INDEX=$T/User/StoryageInfo.db
rows() {
  python3 - "$INDEX" "$(basename "$FIRST")" <<'PY'
import sqlite3, sys
db = sqlite3.connect('file:%s?mode=ro' % sys.argv[1], uri=True)
for (table,) in db.execute("SELECT name FROM sqlite_master WHERE type='table'"):
    if table.startswith('sqlite_'):
        continue
    cols = [c[1] for c in db.execute('PRAGMA table_info("%s")' % table)]
    if 'filePath' not in cols:
        continue
    for start, end, path in db.execute('SELECT startTime, endTime, filePath FROM "%s"' % table):
        if path.endswith(sys.argv[2]):
            print(start, end)
PY
}
wait_until '[ -n "$(rows)" ]' 20 || fail "no record index row for $(basename "$FIRST")"
read -r RS RE < <(rows)
LEN=$((RE - RS))
[ "$LEN" -ge 3 ] && [ "$LEN" -le "$REC_SECONDS" ] ||
  fail "the row of $(basename "$FIRST") runs $RS -> $RE ($LEN s) for $REC_SECONDS s of recording"
echo "ok: one file across both steps, its row $(date -d "@$RS" +%T) -> $(date -d "@$RE" +%T) ($LEN s)"

# ---- 2. Three recorders in step across two steps -----------------------------
open_playback
search_first_channels "$NA" "$HV" "$MB"
before=$(count_lines "synchronous playback of 3 channels")
line_click $((8 * 3600 + 3 * 60))
wait_until '[ "$(count_lines "synchronous playback of 3 channels")" -gt "$before" ]' 10 ||
  fail "the double click started no synchronous playback of the three channels"
# play_on NAME: within 30 s panes 0-2 play (state 2, play 1) in step and
# their pictures move by 3 or more over four beats of the pane trace.
play_on() {
  local line first ok p end=$((SECONDS + 30)) beats=0
  while :; do
    line=$(next_line)
    ok=1
    [[ $line == *"(sync 1)"* ]] || ok=0
    for p in 0 1 2; do
      [ "$(field_of "$p" 1 "$line")" = 2 ] && [ "$(field_of "$p" 2 "$line")" = 1 ] || ok=0
    done
    [ "$ok" = 1 ] && break
    [ "$SECONDS" -lt "$end" ] || { shot "$OUT/$1-failed.png"; fail "$1: the three panes do not play in step: $line"; }
  done
  first=$line
  while [ "$beats" -lt 4 ]; do
    line=$(next_line)
    beats=$((beats + 1))
  done
  for p in 0 1 2; do
    [ "$(field_of "$p" 1 "$line")" = 2 ] || { shot "$OUT/$1-failed.png"; fail "$1: pane $p emptied: $line"; }
    [ $(($(field_of "$p" 4 "$line") - $(field_of "$p" 4 "$first"))) -ge 3 ] ||
      { shot "$OUT/$1-failed.png"; fail "$1: pane $p stands still: $first / $line"; }
  done
  echo "ok: $1: the three panes play in step"
}
play_on start
ENDS_BEFORE=$(ends_seen)
step_clock "+1d"
# The quiet that ends a playback is 10 s: a step read as a quiet ends it
# at the channel's next pass, a second on.
play_on "a day forward"
play_on "a day forward, later"
shot "$T/forward.png"
step_clock "-1h"
play_on "an hour back"
play_on "an hour back, later"
shot "$T/back.png"
[ "$(ends_seen)" = "$ENDS_BEFORE" ] ||
  fail "a playback ended or failed with the clock's step: $(grep -- "$ENDS" "$LOG" | tail -n 3)"
if w=$(new_window "$A" '^Prompt$' 1); then
  shot "$OUT/prompt.png"
  fail "a prompt came with the clock's step"
fi
PW=$(named_window "$A" '^Playback$') || fail "no playback window found"
crop_window() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  convert "$2" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$3"
}
crop_window "$PW" "$T/forward.png" "$OUT/forward-a-day.png"
crop_window "$PW" "$T/back.png" "$OUT/back-an-hour.png"
step_clock "+0"
echo "ok: nothing ended, failed or was told across both steps"

# ---- 3. A download across two steps ------------------------------------------
read -r bx by < <(where "stop button")
[ -n "${by:-}" ] || fail "no stop button traced"
click_at "$((bx + 8))" "$((by + 8))"
panes_free() {
  local line p
  line=$(next_line)
  for p in 0 1 2; do [ "$(field_of "$p" 1 "$line")" = 0 ] || return 1; done
}
wait_until panes_free 15 || fail "the stop left panes playing: $(pane_line)"
# beats N: N beats of the window's pane trace (half a second each) pass.
beats() { for _ in $(seq 1 "$1"); do next_line > /dev/null; done; }
ENDS_BEFORE=$(ends_seen)
# Every recorder holds its frames back, so that the download stays on its
# way across both steps: well inside the stall time, as the client measures
# it.
for n in nb-archive hc-hvr mb-zud; do ctl stall "$n" 0 all on; done
queue_recording 1
wait_for_line "$LOG" "download [0-9]* of row 0 started into " 15 || fail "the download did not start"
DL=$(grep -E "download [0-9]* of row 0 started into " "$LOG" | head -n 1 | sed -E 's/.*download ([0-9]*) of.*/\1/')
step_clock "+1d"
beats 6
step_clock "-1h"
beats 6
grep -q "download $DL \(complete\|failed\)\|download $DL of row 0 now in state 4" "$LOG" &&
  fail "download $DL ended while held: $(grep -E "download $DL " "$LOG" | tail -n 3)"
for n in nb-archive hc-hvr mb-zud; do ctl stall "$n" 0 all off; done
wait_for_line "$LOG" "zorv.ui.record: download $DL complete" 120 ||
  fail "download $DL did not complete across the steps: $(grep -E "download $DL " "$LOG" | tail -n 3)"
caught_up
shot "$T/download.png"
crop_window "$PW" "$T/download.png" "$OUT/download-across-steps.png"
[ "$(ends_seen)" = "$ENDS_BEFORE" ] ||
  fail "something ended, failed or stalled with the clock's steps: $(grep -- "$ENDS" "$LOG" | tail -n 3)"
if w=$(new_window "$A" '^Prompt$' 1); then
  shot "$OUT/download-prompt.png"
  fail "a prompt came with the clock's steps during the download"
fi
step_clock "+0"
echo "ok: download $DL completed across both steps, nothing told"
