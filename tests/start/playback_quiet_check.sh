#!/usr/bin/env bash
# Device playbacks that get nothing: the client against the sample world
# whose archive recorder (Netbridge), hybrid recorder (Hcbridge) and hybrid
# DVR (Modelbridge) have recorded an hour today on channel 1, logged in as
# admin. Channel 1 of each is searched and the three play by time in step.
# 1. With a clip running in pane 0, the three streams are held back through
#    the simulator's control port and the day line double-clicked (a seek,
#    which starts every device's session anew): nothing comes from there
#    on, and once the quiet time has passed since the seek a playback fails;
#    the panes in step stop together, the operator is told which device's
#    playback stopped them, and the clip is judged (kept, with its pictures
#    from before).
# 2. With the streams still held, a double click starts the three anew, and
#    a clip is begun: they fail the same way, and the clip, which caught no
#    picture, is removed and the operator told why.
# 3. With the streams still held, the archive recorder's recording is played
#    by file from the result list, a clip begun, and its stream let go for a
#    moment (the recording's first picture comes) and held again: the
#    playback ends within the quiet time, the clip is kept, and the
#    simulator runs no playback any more.
# 4. With the streams still held, the same recording is played by file again
#    and a clip begun: it gets nothing since its start and fails by the
#    quiet; the operator is told once, in one prompt, that the archive
#    recorder's playback failed and that the clip caught no picture.
# 5. The streams let go, the three play again with a clip in pane 0; held
#    again, a seek, and the archive recorder drops every connection: its
#    playback ends at once, by the drop, the panes in step with it, the
#    operator is told it was the archive recorder's, and the clip is judged.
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
quiet_fails() { count_lines "playback [0-9]* failed: nothing came for"; }
quiet_ends() { count_lines "playback [0-9]* ended: nothing more came for"; }
group_told() { count_lines "zorv.ui.record: the panes in step were stopped: the playback of"; }
single_told() { count_lines "zorv.ui.record: the playback in window 0 failed: the playback of"; }
prompts() { count_lines "zorv.ui.record: prompt:"; }
# close_prompts N SHOT: N prompts come one after another (a prompt raised
# while another is open waits until that one is answered), each answered
# with Return once it shows; the first is pictured as SHOT, the next as
# SHOT with "-2" before its ".png", and so on. Fails when one of them does
# not come within 10 s of the one before, or stays.
close_prompts() {
  local i w
  for i in $(seq 1 "$1"); do
    w=$(new_window "$A" '^Prompt$' 10) || return 1
    if [ "$i" = 1 ]; then shot "$2"; else shot "${2%.png}-$i.png"; fi
    answer_window "$w" Return
  done
}
# Closes the prompt that tells the panes in step stopped, leaving its
# screenshot as $1; the log names the device $2 (any when empty).
group_prompt() {
  wait_until '[ "$(group_told)" -gt "$told" ]' 10 || fail "nothing told why the panes in step stopped"
  close_prompt || fail "no prompt told why the panes in step stopped"
  cp "$T/prompt.png" "$1"
  [ "$(group_told)" -eq $((told + 1)) ] || fail "the stop of the panes in step was told $(($(group_told) - told)) times"
  [ -z "$2" ] || grep -q "the panes in step were stopped: the playback of $2 failed" "$LOG" ||
    fail "the prompt did not name $2: $(grep 'panes in step were stopped' "$LOG" | tail -n 1)"
}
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
search_first_channels "$NA" "$HV" "$MB"
start_three $((8 * 3600 + 30 * 60))
from=$(pictures)
wait_until '[ "$(pictures)" -gt $((from + 2)) ]' 20 || fail "pane 0 shows no pictures ($(pane_line))"
echo "ok: channel 1 of three families plays in step"

# ---- 1. A seek onto streams that send nothing fails by the quiet -----------
begin_clip "before the seek"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -ge $((from + 2)) ]' 20 || fail "pane 0 stopped showing pictures during the clip"
hold on
held_pictures 0 20 || fail "pane 0 did not stop showing pictures with the streams held back ($(pane_line))"
quiet=$(quiet_fails) told=$(group_told)
seek_three $((8 * 3600 + 40 * 60))
shot "$OUT/sought-onto-nothing.png"
# The quiet time is 10 s; generous for busy machines, and still finite.
wait_until 'panes_are 0' 45 || fail "the playbacks sought onto held streams did not end ($(pane_line))"
judged 10 || fail "the clip of the playback sought onto a held stream was not judged"
grep -q "clip saved: $CLIP" "$LOG" || fail "the clip with pictures from before the seek was not kept"
[ "$(quiet_fails)" -gt "$quiet" ] ||
  fail "the three did not fail by the quiet: $(grep -E 'ended|failed' "$LOG" | tail -n 3)"
group_prompt "$OUT/sought-onto-nothing-prompt.png" ""
sleep 0.5
shot "$OUT/sought-onto-nothing-ended.png"
echo "ok: a seek onto streams that send nothing fails the three by the quiet, told once, the clip kept"

# ---- 2. A start onto streams that send nothing fails the same way ----------
quiet=$(quiet_fails) told=$(group_told)
start_three $((8 * 3600 + 30 * 60))
begin_clip "on the held start"
wait_until 'panes_are 0' 45 || fail "the playbacks started onto held streams did not end ($(pane_line))"
judged 10 || fail "the clip of the playback started onto a held stream was not judged"
grep -q "clip caught no picture, removed: $CLIP" "$LOG" || fail "the empty clip was said to be kept"
# Two prompts, one after the other: the empty clip, and why the panes stopped.
wait_until '[ "$(group_told)" -gt "$told" ]' 10 || fail "nothing told why the panes in step stopped"
close_prompts 2 "$OUT/started-onto-nothing-prompts.png" ||
  fail "not two prompts, of the empty clip and of the panes' stop, were shown and closed"
grep -q "prompt: The clip was not saved" "$LOG" || fail "no prompt told of the empty clip"
[ "$(group_told)" -eq $((told + 1)) ] || fail "the stop of the panes in step was told $(($(group_told) - told)) times"
[ ! -e "$CLIP" ] || fail "the empty clip $CLIP was left behind"
[ "$(quiet_fails)" -gt "$quiet" ] ||
  fail "the three did not fail by the quiet: $(grep -E 'ended|failed' "$LOG" | tail -n 3)"
echo "ok: a start onto streams that send nothing fails the three by the quiet, the empty clip told"

# ---- 3. A file with a moment of pictures, then nothing, ends by the quiet ---
quiet=$(quiet_ends)
open_result_list || fail "the Results button showed no result list"
read -r px py < <(result_link "play link 1") || fail "no Play link on the first row"
click_at "$px" "$py"
wait_for_line "$LOG" "file playback of 1 file(s) started in window 0" 10 ||
  fail "the Play link started no file playback in pane 1: $(grep 'file playback of' "$LOG" | tail -n 1)"
close_result_list || fail "the result list could not be closed"
wait_until '[ "$(field_of 0 1 "$(next_line)")" = 2 ]' 20 || fail "pane 0 does not play the file ($(pane_line))"
begin_clip "before the moment of pictures"
from=$(pictures)
# The stream sends a picture a second: let go this briefly, it sends the
# recording's first, stamped with the file's start, and no other.
ctl stall nb-archive 0 all off
sleep 0.3
ctl stall nb-archive 0 all on
wait_until '[ "$(pictures)" -gt "$from" ]' 10 || fail "the moment of pictures showed none ($(pane_line))"
shot "$OUT/file-moment.png"
wait_until '[ "$(field_of 0 1 "$(next_line)")" = 0 ]' 45 ||
  fail "the file playback with a moment of pictures did not end ($(pane_line))"
judged 10 || fail "the clip of the file playback with a moment of pictures was not judged"
grep -q "clip saved: $CLIP" "$LOG" || fail "the clip with the moment of pictures was not kept"
[ "$(quiet_ends)" -gt "$quiet" ] ||
  fail "the file playback did not end by the quiet: $(grep -E 'ended|failed' "$LOG" | tail -n 3)"
wait_until 'ctl playbacks nb-archive; [[ $CTL_ANSWER == "OK 0" ]]' 10 ||
  fail "the simulator still plays nb-archive: $CTL_ANSWER"
sleep 0.5
shot "$OUT/file-moment-ended.png"
echo "ok: a file with a moment of pictures and then nothing ends by the quiet, the clip kept"

# ---- 4. A file that gets nothing fails, told once naming its device -------
quiet=$(quiet_fails) told=$(single_told) shown=$(prompts)
started=$(count_lines "file playback of 1 file(s) started in window 0")
open_result_list || fail "the Results button showed no result list"
read -r px py < <(result_link "play link 1") || fail "no Play link on the first row"
click_at "$px" "$py"
wait_until '[ "$(count_lines "file playback of 1 file(s) started in window 0")" -gt "$started" ]' 10 ||
  fail "the Play link started no file playback in pane 1 again"
close_result_list || fail "the result list could not be closed"
wait_until '[ "$(field_of 0 1 "$(next_line)")" = 2 ]' 20 || fail "pane 0 does not play the file ($(pane_line))"
begin_clip "on the held file"
wait_until '[ "$(field_of 0 1 "$(next_line)")" = 0 ]' 45 ||
  fail "the file playback that got nothing did not end ($(pane_line))"
judged 10 || fail "the clip of the file playback that got nothing was not judged"
grep -q "clip caught no picture, removed: $CLIP" "$LOG" || fail "the empty clip was said to be kept"
[ "$(quiet_fails)" -gt "$quiet" ] ||
  fail "the file playback did not fail by the quiet: $(grep -E 'ended|failed' "$LOG" | tail -n 3)"
wait_until '[ "$(single_told)" -gt "$told" ]' 10 || fail "nothing told that the file playback failed"
close_prompt || fail "no prompt told that the file playback failed"
cp "$T/prompt.png" "$OUT/file-failed-prompt.png"
grep -q "the playback in window 0 failed: the playback of nb-archive was told" "$LOG" ||
  fail "the failure did not name nb-archive: $(grep 'the playback in window' "$LOG" | tail -n 1)"
said=$(grep -A3 "zorv.ui.record: prompt:" "$LOG" | tail -n 4)
grep -q "prompt: The playback of this device failed" <<< "$said" && grep -qx "nb-archive" <<< "$said" &&
  grep -q "^The clip was not saved" <<< "$said" ||
  fail "the failure and the empty clip were not told in one prompt: $said"
# Told once: none more has come by the time the simulator closed the session.
wait_until 'ctl playbacks nb-archive; [[ $CTL_ANSWER == "OK 0" ]]' 10 ||
  fail "the simulator still plays nb-archive: $CTL_ANSWER"
[ "$(single_told)" -eq $((told + 1)) ] || fail "the failure was told $(($(single_told) - told)) times"
[ "$(prompts)" -eq $((shown + 1)) ] || fail "$(($(prompts) - shown)) prompts for one failed file playback"
sleep 0.5
shot "$OUT/file-failed-ended.png"
echo "ok: a file that gets nothing fails by the quiet, told once in one prompt naming nb-archive with the empty clip"

# ---- 5. A seek onto a device that drops ends by the drop -------------------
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
lost=$(count_lines "playback [0-9]* ended: its device is lost") told=$(group_told)
ctl drop nb-archive
judged 30 || fail "the clip of the playback whose device dropped was not judged ($(pane_line))"
[ "$(count_lines "playback [0-9]* ended: its device is lost")" -gt "$lost" ] ||
  fail "the playback ended by itself, not by the drop: $(grep -E 'ended|clip' "$LOG" | tail -n 3)"
grep -q "clip saved: $CLIP" "$LOG" || fail "the clip with pictures from before the seek was not kept"
wait_until 'panes_are 0' 45 || fail "the panes were not freed ($(pane_line))"
group_prompt "$OUT/dropped-prompt.png" nb-archive
hold off
sleep 0.5
shot "$OUT/dropped-ended.png"
echo "ok: a seek onto a device that drops ends by the drop, the panes in step with it, told once, the clip kept"
echo "ok: playbacks that get nothing end (screenshots in $OUT)"
