#!/usr/bin/env bash
# Recorded video in step under real use: the client against the sample world
# whose archive recorder (Netbridge), hybrid recorder (Hcbridge) and hybrid
# DVR (Modelbridge) have recorded today on channel 1, logged in as admin.
# Channel 1 of each family is searched and the three play by time in step
# from 08:03; then pause, play, faster, slower and seeks on the time line
# follow one another. After each step every pane still plays its channel,
# all three agree on the play flag and the speed, their pictures move (or
# stand still while paused), the thumb stays inside the day, and the
# window is still in synchronous play. Then slower, slower, faster, faster,
# faster: 20 s of play after each, the times the three panes show lie within
# 2 s of one another. Then the hybrid recorder drops its
# connections mid-play: the synchronous group stops, its panes are
# cleared, and one prompt tells that the hybrid recorder's playback stopped
# them; once the device is back, its channel searched again plays in step
# with the others.
# The panes' states come from the window's pane trace (zorv.ui.record).
# Usage: playback_steps_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
seed_check "$3" "$RUN"
NA=$(dev_id nb-archive) HV=$(dev_id hc-hvr) MB=$(dev_id mb-zud)
for v in "$NA" "$HV" "$MB"; do [ -n "$v" ] || fail "seed catalogue changed"; done

# Channel 1 of each family has recorded all day today, an hour a file.
record_world "$T/steps.world" <<PLAN
hourly nb-archive 0 1
hourly hc-hvr 0 1
hourly mb-zud 0 1
PLAN
start_world "$T/steps.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
online_count() { grep -c "^info zorv.ui.live: device $1 online\$" "$LOG" || true; }
for n in nb-archive hc-hvr mb-zud; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 30 || fail "$n not online"
done

source "$(dirname "$0")/recordpage.sh"
source "$(dirname "$0")/livepage.sh"
source "$(dirname "$0")/panes.sh"

# ---- Pane states (recordpage.sh reads the window's pane trace) -------------
thumb() { { grep -E "zorv.ui.record: thumb of window 0 at " "$LOG" || true; } | tail -n 1 | sed 's/.* at //'; }
# Succeeds when none of the panes given (indices into RECTS) changes between
# two grabs 2 s apart.
panes_still() {
  local rects=("${RECTS[@]}") changes i
  shot "$T/s1.png"; sleep 2; shot "$T/s2.png"
  convert "$T/s1.png" "$T/s2.png" -compose difference -composite -colorspace gray -threshold 8% "$T/sd.mpc"
  mapfile -t changes < <(per_pane "$T/sd.mpc" '%[fx:round(mean*w*h)]' "$@")
  for i in "${!changes[@]}"; do [ "${changes[$i]}" -lt 200 ] || return 1; done
}
STEP=0 LAST_STATES=
# expect_panes NAME PLAY SPEED MOVING: within 30 s every pane of PANES
# carries its device's playback (state 2) with play flag PLAY and speed
# SPEED, the window is in synchronous play, and the pictures of every pane
# move (MOVING 1) or stand still (0).
expect_panes() {
  local name=$1 play=$2 speed=$3 moving=$4 line first ok i p f0 f1 end=$((SECONDS + 30))
  STEP=$((STEP + 1))
  while :; do
    line=$(next_line)
    ok=1
    [[ $line == *"(sync 1)"* ]] || ok=0
    for i in "${!PANES[@]}"; do
      p=${PANES[$i]}
      [ "$(field_of "$p" 1 "$line")" = 2 ] && [ "$(field_of "$p" 2 "$line")" = "$play" ] &&
        [ "$(field_of "$p" 3 "$line")" = "$speed" ] && [ "$(field_of "$p" 5 "$line")" = "${DEVS[$i]}" ] || ok=0
    done
    [ "$ok" = 1 ] && break
    [ "$SECONDS" -lt "$end" ] || fail "step $STEP ($name): panes ${PANES[*]} do not all show play $play speed $speed: $line"
  done
  # Pictures: moving panes show several new ones between two beats (a
  # paused pane may be drawn again once a second); still panes change no
  # pixel between two grabs.
  if [ "$moving" = 1 ]; then
    first=$line
    while :; do
      sleep 1
      line=$(next_line)
      ok=1
      for p in "${PANES[@]}"; do
        f0=$(field_of "$p" 4 "$first") f1=$(field_of "$p" 4 "$line")
        [ $((f1 - f0)) -ge 3 ] || ok=0
      done
      [ "$ok" = 1 ] && break
      first=$line
      [ "$SECONDS" -lt "$end" ] || fail "step $STEP ($name): the pictures do not move in every pane: $first / $line"
    done
  else
    until panes_still "${PANES[@]}"; do
      [ "$SECONDS" -lt "$end" ] || { cp "$T/s2.png" "$OUT/step$STEP-failed.png"; fail "step $STEP ($name): the pictures still move"; }
    done
  fi
  # The states agree with the step's; nothing left its pane, and the thumb
  # stays inside the day.
  line=$(pane_line)
  for p in "${PANES[@]}"; do
    [ "$(field_of "$p" 1 "$line")" = 2 ] || fail "step $STEP ($name): pane $p emptied: $line"
  done
  local t
  t=$(thumb)
  case "$t" in ""|23:59:59) fail "step $STEP ($name): the thumb stands at '${t}'" ;; esac
  LAST_STATES=$line
  echo "ok: step $STEP $name: play $play speed $speed pictures $([ "$moving" = 1 ] && echo moving || echo still), thumb $t"
}

# ---- 1. The Playback tab and a search of three families ---------------------
open_playback
search_first_channels "$NA" "$HV" "$MB"
echo "ok: channel 1 of three families searched"

# ---- 2. The three play in step from 08:03 -------------------------------------
# The thumb comes to within [$1 - 10 min, $1 + 15 min) of the day (a click
# on the line hits a pixel's worth of seconds; pictures start at a key frame).
thumb_near() {
  local t s
  for _ in $(seq 1 200); do
    t=$(thumb)
    [[ $t =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] || { sleep 0.1; continue; }
    s=$((10#${t:0:2} * 3600 + 10#${t:3:2} * 60 + 10#${t:6:2}))
    [ "$s" -ge $(($1 - 600)) ] && [ "$s" -lt $(($1 + 900)) ] && return 0
    sleep 0.1
  done
  fail "after the seek to $1 s the thumb stands at $t"
}
start_sync() {
  local before
  before=$(count_lines "synchronous playback of 3 channels")
  line_click $((8 * 3600 + 3 * 60))
  for _ in $(seq 1 100); do
    [ "$(count_lines "synchronous playback of 3 channels")" -gt "$before" ] && return 0; sleep 0.1
  done
  fail "the double click started no synchronous playback of the three channels"
}
start_sync
PANES=(0 1 2) DEVS=("$NA" "$HV" "$MB")
PW=$(named_window "$A" '^Playback$') || fail "no playback window found"
PANES_ROOT="-id $PW"
mapfile -t RECTS < <(panes 4)
[ "${#RECTS[@]}" = 4 ] || fail "expected 4 playback panes, saw ${#RECTS[@]}"
# Which pane shows which device is the search's order; read it once.
first=$(next_line)
for i in 0 1 2; do DEVS[$i]=$(field_of "$i" 5 "$first"); done
for d in "$NA" "$HV" "$MB"; do [[ " ${DEVS[*]} " == *" $d "* ]] || fail "device $d plays in no pane: $first"; done
expect_panes start 1 1024 1
thumb_near $((8 * 3600 + 3 * 60))

for b in "play button" "fast button" "slow button" "stop button"; do
  [ -n "$(where "$b")" ] || fail "no $b traced"
done
press() {
  local bx by
  read -r bx by < <(where "$1 button")
  click_at "$((bx + 8))" "$((by + 8))"
}
seek_to() {  # $1 second of the day; waits for the window's seek
  local before
  before=$(count_lines "seek to [0-9:]* from window")
  line_click "$1"
  for _ in $(seq 1 100); do [ "$(count_lines "seek to [0-9:]* from window")" -gt "$before" ] && break; sleep 0.1; done
  [ "$(count_lines "seek to [0-9:]* from window")" -gt "$before" ] || fail "a double click on the time line did not seek"
  # The time the window sought (a click hits a pixel's worth of seconds).
  local t
  t=$(grep -o 'seek to [0-9:]*' "$LOG" | tail -n 1 | sed 's/seek to //')
  SOUGHT=$((10#${t:0:2} * 3600 + 10#${t:3:2} * 60 + 10#${t:6:2}))
  [ "$SOUGHT" -ge $(($1 - 3600)) ] && [ "$SOUGHT" -le $(($1 + 3600)) ] || fail "a click at $1 s sought $t"
}

# ---- 3. Twenty-four steps ------------------------------------------------------
press play; expect_panes pause 2 1024 0
press play; expect_panes play 1 1024 1
press fast; expect_panes fast 1 2048 1
press fast; expect_panes "fast again" 1 4096 1
press slow; expect_panes slow 1 2048 1
press slow; expect_panes "slow again" 1 1024 1
press slow; expect_panes "slower than normal" 1 512 1
press fast; expect_panes "back to normal" 1 1024 1
press play; expect_panes "pause before a seek" 2 1024 0
shot "$OUT/paused.png"
seek_to $((10 * 3600))
# The engine starts every channel anew at the sought time: all play.
expect_panes "seek while paused" 1 1024 1
thumb_near "$SOUGHT"
shot "$OUT/paused-then-sought.png"
press play; expect_panes "pause after the seek" 2 1024 0
press play; expect_panes "play after the seek" 1 1024 1
press fast; expect_panes "fast after the seek" 1 2048 1
seek_to $((12 * 3600))
expect_panes "seek while fast" 1 1024 1
thumb_near "$SOUGHT"
press play; expect_panes "pause again" 2 1024 0
# A long pause: the device sends nothing meanwhile, and the resume must not
# take the quiet for the end of the records.
sleep 14
press play; expect_panes "play after a long pause" 1 1024 1
press fast; expect_panes "fast after a long pause" 1 2048 1
press play; expect_panes "pause while fast" 2 2048 0
seek_to $((15 * 3600))
expect_panes "seek while paused and fast" 1 1024 1
thumb_near "$SOUGHT"
shot "$OUT/paused-fast-then-sought.png"
press slow; expect_panes "slow after the seek" 1 512 1
press fast; expect_panes "normal after slow" 1 1024 1
seek_to $((9 * 3600))
expect_panes "seek back" 1 1024 1
thumb_near "$SOUGHT"
[ "$STEP" -ge 20 ] || fail "only $STEP steps"
echo "ok: $STEP steps, the three panes in step after each"

# ---- 3b. Speed in step --------------------------------------------------------
# Each family reaches the asked speed from where its playback stands, so the
# three panes keep showing the same time: 20 s of play after each press
# (measured on the shown times: every pane's time moved on by 20 s at its
# speed) their times lie within 2 s of one another.
secs_of() { echo $((10#${1:0:2} * 3600 + 10#${1:3:2} * 60 + 10#${1:6:2})); }
# The panes' shown times (field 6) of trace line $1 in seconds, one a line;
# nothing for a pane that shows no picture yet.
shown_secs() {
  local p t
  for p in "${PANES[@]}"; do
    t=$(field_of "$p" 6 "$1")
    [[ $t =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] && secs_of "$t"
  done
}
spread() { sort -n | sed -n '1p;$p' | paste -sd' ' | awk '{print $2 - $1}'; }
# in_step NAME SPEED: waits (with a deadline) until every pane plays at SPEED
# and its shown time moved 20 s of play on from where it stood then; the
# three shown times of that beat lie within 2 s.
in_step() {
  local name=$1 speed=$2 line ok p end=$((SECONDS + 40)) from=() now=() i gap
  STEP=$((STEP + 1))
  while :; do
    line=$(next_line)
    ok=1
    for p in "${PANES[@]}"; do
      [ "$(field_of "$p" 1 "$line")" = 2 ] && [ "$(field_of "$p" 2 "$line")" = 1 ] &&
        [ "$(field_of "$p" 3 "$line")" = "$speed" ] || ok=0
    done
    mapfile -t from < <(shown_secs "$line")
    [ "$ok" = 1 ] && [ "${#from[@]}" = "${#PANES[@]}" ] && break
    [ "$SECONDS" -lt "$end" ] || fail "step $STEP ($name): the panes do not all play at speed $speed: $line"
  done
  # 20 s of play at SPEED moves the shown time on by 20 * SPEED / 1024 s.
  local want=$((20 * speed / 1024)) moved
  end=$((SECONDS + 20 + 60))
  while :; do
    line=$(next_line)
    mapfile -t now < <(shown_secs "$line")
    moved=1
    if [ "${#now[@]}" = "${#PANES[@]}" ]; then
      for i in "${!now[@]}"; do [ $((now[i] - from[i])) -ge "$want" ] || moved=0; done
    else
      moved=0
    fi
    [ "$moved" = 1 ] && break
    [ "$SECONDS" -lt "$end" ] || fail "step $STEP ($name): the shown times did not all move on by $want s: $line"
  done
  gap=$(printf '%s\n' "${now[@]}" | spread)
  [ "$gap" -le 2 ] || { shot "$OUT/speed-step$STEP-failed.png"; fail "step $STEP ($name): at speed $speed the shown times lie $gap s apart: $line"; }
  echo "ok: step $STEP $name: speed $speed, shown times $(for i in "${now[@]}"; do printf '%02d:%02d:%02d ' $((i / 3600)) $((i / 60 % 60)) $((i % 60)); done)within $gap s"
}
# The three start together from the seek: in step at normal speed first.
in_step "in step at normal speed" 1024
press slow; in_step "slower" 512
press slow; in_step "slower again" 256
shot "$OUT/quarter-speed.png"
press fast; in_step "faster" 512
press fast; in_step "faster again" 1024
press fast; in_step "faster than normal" 2048
echo "ok: the three panes keep the same time through slower, slower, faster, faster, faster"

# ---- 4. A device dropped mid-play ------------------------------------------
# A device that goes offline leaves the search tree; a synchronous group
# that plays one of its channels stops as a whole, and every pane is
# cleared. Once the device is back, its row stands open with its channel
# still ticked, and the three play in step again with no new tick or search.
before=$(online_count hc-hvr)
ctl misbehave hc-hvr garbage
ctl drop hc-hvr
end=$((SECONDS + 40))
while :; do
  line=$(next_line)
  cleared=1
  for p in 0 1 2; do [ "$(field_of "$p" 1 "$line")" = 0 ] || cleared=0; done
  [ "$cleared" = 1 ] && [[ $line == *"(sync 0)"* ]] && break
  [ "$SECONDS" -lt "$end" ] || fail "hc-hvr dropped: the panes were not cleared: $line"
done
wait_for_line "$LOG" "^info zorv.ui.live: device hc-hvr offline\$" 10 || fail "hc-hvr not seen offline"
told="the panes in step were stopped: the playback of"
wait_until '[ "$(count_lines "$told")" -ge 1 ]' 10 || fail "nothing told why the panes in step stopped"
shot "$OUT/dropped.png"
close_prompt || fail "no prompt told why the panes in step stopped"
cp "$T/prompt.png" "$OUT/dropped-prompt.png"
grep -q "$told hc-hvr failed" "$LOG" || fail "the prompt did not name hc-hvr: $(grep "$told" "$LOG" | tail -n 1)"
[ "$(count_lines "$told")" = 1 ] || fail "the stop of the panes in step was told $(count_lines "$told") times"
echo "ok: hc-hvr dropped mid-play: the group stopped, every pane was cleared, and hc-hvr was named once"
ctl misbehave hc-hvr none
for _ in $(seq 1 120); do [ "$(online_count hc-hvr)" -gt "$before" ] && break; sleep 0.5; done
[ "$(online_count hc-hvr)" -gt "$before" ] || fail "hc-hvr did not log in again"
wait_until '[[ " $(search_tree_rows) " == *" d$HV+ c$HV.0v"* ]]' 30 ||
  fail "hc-hvr did not come back open with its channel 1 ticked: $(search_tree_rows)"
queries=$(count_lines "record query [0-9]*: device")
start_sync
[ "$(count_lines "record query [0-9]*: device")" = "$queries" ] || fail "the play after hc-hvr's return searched again"
first=$(next_line)
for i in 0 1 2; do DEVS[$i]=$(field_of "$i" 5 "$first"); done
for d in "$NA" "$HV" "$MB"; do [[ " ${DEVS[*]} " == *" $d "* ]] || fail "device $d plays in no pane: $first"; done
expect_panes "the three again after hc-hvr returned" 1 1024 1
shot "$OUT/returned.png"
echo "ok: hc-hvr is back and its channel plays again in step with the others"
echo "ok: recorded video in step (screenshots in $OUT)"
