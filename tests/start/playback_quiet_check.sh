#!/usr/bin/env bash
# Device playbacks that get nothing: the client against the sample world
# whose archive recorder (Netbridge), hybrid recorder (Hcbridge) and hybrid
# DVR (Modelbridge) have recorded an hour today on channel 1, logged in as
# admin. Channel 1 of each is searched and the three play by time in step.
# 1. With a clip running in pane 0, the three streams are held back through
#    the simulator's control port and the day line double-clicked (a seek,
#    which starts every device's session anew): nothing comes from there
#    on, and each playback ends once it has been quiet for the quiet time
#    from the seek; the clip is judged (kept, with its pictures from before).
# 2. With the streams still held, a double click starts the three anew, and
#    a clip is begun: they end the same way, and the clip, which caught no
#    picture, is removed and the operator told why.
# 3. The streams let go, the three play again with a clip in pane 0; held
#    again, a seek, and the archive recorder drops every connection: its
#    playback ends at once, by the drop, and the clip is judged.
# The panes' states come from the window's pane trace (zorv.ui.record), why a
# playback ended from the engine's trace.
# Usage: playback_quiet_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
NA=$(dev_id nb-archive) HV=$(dev_id hc-hvr) MB=$(dev_id mb-zud)
for v in "$NA" "$HV" "$MB"; do [ -n "$v" ] || fail "seed catalogue changed"; done
DEVICES=(nb-archive hc-hvr mb-zud)

# An hour of each, small pictures, one a second, each a key picture.
record_world "$T/quiet.world" <<PLAN
set world fps 1
set world gop 1
set nb-archive main-size 96x64
set hc-hvr main-size 96x64
set mb-zud main-size 96x64
record nb-archive 0 08:00:00 09:00:00 1
record hc-hvr 0 08:00:00 09:00:00 1
record mb-zud 0 08:00:00 09:00:00 1
PLAN
start_world "$T/quiet.world" --ephemeral
point_catalogue_at_world "$DATA"
printf '\n[Storyage]\nRecordType=1\n' >> "$T/User/Config.ini"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
for n in "${DEVICES[@]}"; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 30 || fail "$n not online"
done

source "$(dirname "$0")/recordpage.sh"

hold() { for n in "${DEVICES[@]}"; do ctl stall "$n" 0 all "$1"; done; }
# Frames pane 0 has shown, from the window's pane trace.
pictures() { field_of 0 4 "$(pane_line)"; }
press_clip() {
  local cx cy
  read -r cx cy < <(wait_where "clip button" 5) || fail "no clip button traced"
  click_at "$((cx + 8))" "$((cy + 8))"
}
# Begins a clip in pane 0; CLIP gets its path.
begin_clip() {
  local clips
  clips=$(count_lines "clip of window 0 started:")
  press_clip
  wait_until '[ "$(count_lines "clip of window 0 started:")" -gt "$clips" ]' 5 || fail "no clip started ($1)"
  CLIP=$({ grep "zorv.ui.record: clip of window 0 started: " "$LOG" || true; } | tail -n 1 | sed 's/.*started: //')
  [ -e "$CLIP" ] || fail "the clip $CLIP was not created ($1)"
}
# Succeeds when panes 0 to 2 all show state $1.
panes_are() {
  local line p
  line=$(next_line)
  for p in 0 1 2; do [ "$(field_of "$p" 1 "$line")" = "$1" ] || return 1; done
}
# The clip $CLIP is judged within $1 s: "saved" or "caught no picture, removed".
judged() {
  wait_until '[ "$(grep -cE "clip (saved|caught no picture, removed): $CLIP" "$LOG")" -ge 1 ]' "$1"
}
quiet_ends() { count_lines "playback [0-9]* ended: nothing came for"; }
start_three() {
  local before
  before=$(count_lines "synchronous playback of 3 channels")
  line_click "$1"
  wait_until '[ "$(count_lines "synchronous playback of 3 channels")" -gt "$before" ]' 10 ||
    fail "the double click started no synchronous playback of the three channels"
  wait_until 'panes_are 2' 20 || fail "the three panes do not play ($(pane_line))"
}
# A double click at second $1 seeks the three; waits for the three answers.
seek_three() {
  local answers
  answers=$(count_lines "seek of playback [0-9]* answered")
  line_click "$1"
  wait_until '[ "$(count_lines "seek of playback [0-9]* answered")" -ge $((answers + 3)) ]' 15 ||
    fail "the double click did not seek the three: $(grep -E 'seek' "$LOG" | tail -n 3)"
}

# ---- 0. Channel 1 of the three is searched and plays in step --------------
open_playback
for dev in "$NA" "$HV" "$MB"; do
  tick_first_channel "$dev"
  sleep 0.3
done
read -r sx sy < <(wait_where "search button" 5) || fail "no search button"
click_at "$sx" "$sy"
wait_until '[ "$(count_lines "record query [0-9]* answered: result 0")" -ge 3 ]' 30 ||
  fail "the three queries were not all answered"
start_three $((8 * 3600 + 30 * 60))
from=$(pictures)
wait_until '[ "$(pictures)" -gt $((from + 2)) ]' 20 || fail "pane 0 shows no pictures ($(pane_line))"
echo "ok: channel 1 of three families plays in step"

# ---- 1. A seek onto streams that send nothing ends by the quiet ------------
begin_clip "before the seek"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -ge $((from + 2)) ]' 20 || fail "pane 0 stopped showing pictures during the clip"
hold on
held_pictures 0 20 || fail "pane 0 did not stop showing pictures with the streams held back ($(pane_line))"
quiet=$(quiet_ends)
seek_three $((8 * 3600 + 40 * 60))
shot "$OUT/sought-onto-nothing.png"
# The quiet time is 10 s; generous for busy machines, and still finite.
wait_until 'panes_are 0' 45 || fail "the playbacks sought onto held streams did not end ($(pane_line))"
judged 10 || fail "the clip of the playback sought onto a held stream was not judged"
grep -q "clip saved: $CLIP" "$LOG" || fail "the clip with pictures from before the seek was not kept"
[ "$(quiet_ends)" -ge $((quiet + 3)) ] ||
  fail "the three did not end by the quiet: $(grep -E 'ended' "$LOG" | tail -n 3)"
sleep 0.5
shot "$OUT/sought-onto-nothing-ended.png"
echo "ok: a seek onto streams that send nothing ends the three by the quiet, the clip kept"

# ---- 2. A start onto streams that send nothing ends the same way -----------
quiet=$(quiet_ends)
start_three $((8 * 3600 + 30 * 60))
begin_clip "on the held start"
wait_until 'panes_are 0' 45 || fail "the playbacks started onto held streams did not end ($(pane_line))"
judged 10 || fail "the clip of the playback started onto a held stream was not judged"
grep -q "clip caught no picture, removed: $CLIP" "$LOG" || fail "the empty clip was said to be kept"
close_prompt || fail "no prompt told of the empty clip"
cp "$T/prompt.png" "$OUT/started-onto-nothing-prompt.png"
[ ! -e "$CLIP" ] || fail "the empty clip $CLIP was left behind"
[ "$(quiet_ends)" -ge $((quiet + 3)) ] ||
  fail "the three did not end by the quiet: $(grep -E 'ended' "$LOG" | tail -n 3)"
echo "ok: a start onto streams that send nothing ends the three by the quiet, the empty clip told"

# ---- 3. A seek onto a device that drops ends by the drop -------------------
hold off
start_three $((8 * 3600 + 30 * 60))
from=$(pictures)
wait_until '[ "$(pictures)" -gt $((from + 2)) ]' 20 || fail "pane 0 shows no pictures again ($(pane_line))"
begin_clip "before the drop"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -ge $((from + 2)) ]' 20 || fail "pane 0 stopped showing pictures during the clip"
hold on
held_pictures 0 20 || fail "pane 0 did not stop showing pictures with the streams held back ($(pane_line))"
seek_three $((8 * 3600 + 45 * 60))
lost=$(count_lines "playback [0-9]* ended: its device is lost")
ctl drop nb-archive
judged 30 || fail "the clip of the playback whose device dropped was not judged ($(pane_line))"
[ "$(count_lines "playback [0-9]* ended: its device is lost")" -gt "$lost" ] ||
  fail "the playback ended by itself, not by the drop: $(grep -E 'ended|clip' "$LOG" | tail -n 3)"
grep -q "clip saved: $CLIP" "$LOG" || fail "the clip with pictures from before the seek was not kept"
wait_until 'panes_are 0' 45 || fail "the panes were not freed ($(pane_line))"
hold off
sleep 0.5
shot "$OUT/dropped-ended.png"
echo "ok: a seek onto a device that drops ends by the drop, the clip kept"
echo "ok: playbacks that get nothing end (screenshots in $OUT)"
