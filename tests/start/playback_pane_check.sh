#!/usr/bin/env bash
# A playback by time in a pane other than the first, as an operator starts
# it: the client against the sample world whose archive recorder
# (Netbridge, sixteen channels, so that its channels overflow the search
# tree; the only device of the catalogue) has recorded all day today on
# channel 1, logged in as admin. On the Playback tab at nine panes, pane 6
# is clicked; the archive recorder is opened in the tree (the tree gains
# its scroll bar) and channel 1 ticked where the trace puts its box;
# Search; a double click on the day line at 12:00. The grid then shows one
# pane, and it is pane 6 that shows the recording: its pictures are drawn
# and move on the screen, the day line keeps the channel's day, the thumb
# follows the play time, and the bar's pause and stop reach the playback.
# Then four panes, as the window lays them out for two channels played in
# step; pane 4 plays a listed recording of channel 1 by file while pane 1
# plays channel 2 by time: the grid keeps its four panes, so pane 4 plays
# on in sight and the bar stops it. With pane 4 playing channel 2 by file,
# pane 1 cannot play channel 2 by time as well: the operator is told where
# it plays. Before all that, at nine panes, pane 9 plays channel 1 by file
# while channels 1 and 2 are started in step from pane 1: the grid keeps
# nine panes, so pane 9, which the refusal of channel 1 in pane 1 names,
# stays in sight, and with the empty pane 1 selected the bar pauses, plays
# and stops pane 2 and pane 9. Last, the client is started again over the
# archive recorder, the hybrid recorder (Hcbridge) and the hybrid DVR
# (Modelbridge), each recorded all day on channel 1: channel 1 of the
# hybrid DVR, the archive recorder and the hybrid recorder, ticked in that
# order, is started in step from the empty pane 4 at nine panes; the three
# play in panes 1 to 3 at four panes a page, pane 4 stays selected, and
# its bar pauses, plays and stops them. Then pane 3 plays the hybrid DVR's
# channel 1 by file and the same start is made from pane 4: it plays the
# three in panes 1 to 3, the hybrid DVR's channel in pane 1, which the
# device streams, and no one is told of a busy channel. The panes' states
# come from the window's pane trace (zorv.ui.record).
# Usage: playback_pane_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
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

record_world "$T/pane.world" <<PLAN
channels nb-archive 16
hourly nb-archive 0 1
hourly nb-archive 1 1
hourly hc-hvr 0 1
hourly mb-zud 0 1
PLAN
cp "$DATA" "$T/seed-data.xml"
# catalogue NAMES: the seed catalogue with the devices whose names match
# NAMES (a sed alternation) alone, the archive recorder at sixteen channels.
catalogue() {
  cp "$T/seed-data.xml" "$DATA"
  sed -i "/<Device /{/DevName=\"\\($1\\)\"/!d}" "$DATA"
  sed -i '/DevName="nb-archive"/s/TotalChannel="[0-9]*"/TotalChannel="16"/' "$DATA"
  point_catalogue_at_world "$DATA"
}
start_world "$T/pane.world" --ephemeral
# The archive recorder alone in the catalogue: its group fits the search
# tree until the recorder is opened.
catalogue nb-archive
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-archive online\$" 30 || fail "nb-archive not online"

source "$(dirname "$0")/recordpage.sh"
source "$(dirname "$0")/panes.sh"

# Waits up to 30 s for pane $1 to carry state $2 and play flag $3.
wait_pane() {
  local line end=$((SECONDS + 30))
  while :; do
    line=$(next_line)
    [ "$(field_of "$1" 1 "$line")" = "$2" ] && [ "$(field_of "$1" 2 "$line")" = "$3" ] && return 0
    [ "$SECONDS" -lt "$end" ] || fail "$4: pane $1 is not at state $2, play $3: $line"
  done
}
active_pane() { { grep -o "zorv.ui.record: active pane [0-9-]*" "$LOG" || true; } | tail -n 1 | sed 's/.* //'; }
thumb() { { grep -E "zorv.ui.record: thumb of window $1 at " "$LOG" || true; } | tail -n 1 | sed 's/.* at //'; }
seconds_of() { echo $((10#${1:0:2} * 3600 + 10#${1:3:2} * 60 + 10#${1:6:2})); }
press() {
  local x y
  read -r x y < <(where "$1 button")
  [ -n "${x:-}" ] || fail "no $1 button traced"
  click_at "$((x + 8))" "$((y + 8))"
}
# Pane $1's centre and rectangle in a grid of $COLS columns whose pane 0 is
# the rectangle px py pw ph.
cell() { echo "$((px + ($1 % COLS) * (pw + 1) + pw / 2)) $((py + ($1 / COLS) * (ph + 1) + ph / 2))"; }
rect() { echo "$((px + ($1 % COLS) * (pw + 1))) $((py + ($1 / COLS) * (ph + 1))) $pw $ph"; }
activate() {
  local x y
  read -r x y < <(cell "$1")
  click_at "$x" "$y"
  for _ in $(seq 1 50); do [ "$(active_pane)" = "$1" ] && break; sleep 0.1; done
  [ "$(active_pane)" = "$1" ] || fail "clicking pane $(($1 + 1)) made pane '$(active_pane)' active"
}
# Pane $1 plays the first listed recording by file.
play_row_in_pane() {
  local x y
  activate "$1"
  open_result_list || fail "the result list did not show"
  read -r x y < <(result_link "play link 1") || fail "no Play link on the first row"
  click_at "$x" "$y"
  wait_for_line "$LOG" "file playback of 1 file(s) started in window $1" 10 || fail "the Play link started no playback in pane $(($1 + 1))"
  wait_pane "$1" 2 1 "the file in pane $(($1 + 1))"
}

# ---- 1. The Playback tab at nine panes; pane 6 clicked ------------------------
open_playback
read -r dx dy < <(wait_where "tree row 1 $NA" 25) || fail "the archive recorder is not in the search tree"
# Nine panes a page: three rows of three cells, pane 0 (traced) in the
# first, each pane a cell less a pixel.
read -r px py pw ph < <(where_rect "pane 0")
[ -n "${pw:-}" ] || fail "pane 0 not traced"
click_at $((px + 2 * (pw + 1) + pw / 2)) $((py + (ph + 1) + ph / 2))
for _ in $(seq 1 50); do [ "$(active_pane)" = 5 ] && break; sleep 0.1; done
[ "$(active_pane)" = 5 ] || fail "clicking pane 6 made pane '$(active_pane)' active"
echo "ok: pane 6 of nine is active"

# ---- 2. Channel 1 ticked right after the tree gains its scroll bar ------------
[ -z "$(where "search tree scroll bar")" ] || fail "the search tree scrolls before the recorder is opened"
xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
read -r bx by < <(wait_where "channel box $NA 0" 10) || fail "channel 1 of the archive recorder not shown"
click_at "$bx" "$by"
shot "$OUT/ticked.png"
read -r sx sy < <(wait_where "search button" 5) || fail "no search button"
click_at "$sx" "$sy"
# The click ticked the box it aimed at: channel 1 alone is searched.
wait_for_line "$LOG" "record query [0-9]* answered: result 0" 20 || fail "no search was answered: the click at the traced box did not tick channel 1"
[ "$(count_lines "record query [0-9]*: device $NA channel 1\$")" = 1 ] || fail "channel 1 was not searched"
[ "$(count_lines "record query [0-9]*: device")" = 1 ] || fail "other channels were searched"
# (The sixteen channels did give the tree its scroll bar.)
[ -n "$(where "search tree scroll bar")" ] || fail "the tree has no scroll bar with the recorder open"
echo "ok: the channel box traced after the scroll bar came is where the click ticks it"

# ---- 2b. Two channels in step while pane 9 plays channel 1 by file -----------
COLS=3
play_row_in_pane 8
read -r bx by < <(wait_where "channel box $NA 1" 10) || fail "channel 2 of the archive recorder not shown"
click_at "$bx" "$by"
search_now 2
activate 0
line_click $((12 * 3600))
wait_for_line "$LOG" "synchronous playback of 2 channels" 10 || fail "the double click played no two channels in step"
wait_for_line "$LOG" "time playback in window 0 refused: its channel plays in window 8" 10 ||
  fail "the refused start of channel 1 in pane 1 is not logged"
close_prompt || fail "the operator is not told why pane 1 plays nothing"
cp "$T/prompt.png" "$OUT/step-busy-prompt.png"
grep -q "prompt: This channel is already playing in window 9" "$LOG" || fail "the prompt does not name window 9"
wait_pane 1 2 1 "channel 2 in step in pane 2"
line=$(next_line)
[ "$(field_of 0 1 "$line")" = 0 ] || fail "pane 1 is not free after the refusal: $line"
[ "$(field_of 8 1 "$line")/$(field_of 8 2 "$line")" = 2/1 ] || fail "pane 9's playback did not go on: $line"
[ "$(active_pane)" = 0 ] || fail "pane '$(active_pane)' is active, not the refused pane 1"
# Nine panes a page still: pane 9, which the prompt names, is in sight and
# drawn into.
NINE="$px $py $pw $ph"
wait_until '[ "$(where_rect "pane 0")" = "$NINE" ]' 5 ||
  fail "pane 1 is at $(where_rect "pane 0"), not $NINE: the grid left nine panes a page"
picture_moves step-nine "$(rect 1)" "$(rect 8)" || fail "no moving picture in $MISSING of pane 2 and pane 9"
echo "ok: pane 1 refused channel 1 naming pane 9, which plays on in sight beside pane 2"
# The bar, with the empty pane 1 selected, reaches both playbacks.
press play
wait_pane 1 2 2 "pause from the empty pane 1"
wait_pane 8 2 2 "pause from the empty pane 1"
shot "$OUT/step-paused.png"
# The day line keeps the searched day: at 12:30 its bar is not grey.
read -r lbx lby lbw lbh < <(where_rect "day bar")
colour=$(convert "$OUT/step-paused.png" -format "%[pixel:p{$((lbx + lbw * 45000 / 86400)),$((lby + lbh / 2))}]" info:)
case "$colour" in *"128,128,128"*|*gray*|*grey*) fail "after the pause from the empty pane 1 the day line is grey at 12:30 ($colour)" ;; esac
press play
wait_pane 1 2 1 "play from the empty pane 1"
wait_pane 8 2 1 "play from the empty pane 1"
press stop
wait_pane 1 0 0 "stop from the empty pane 1"
wait_pane 8 0 0 "stop from the empty pane 1"
echo "ok: pause, play and stop on the bar of the empty pane 1 reach pane 2 and pane 9"
# Channel 1 alone again, pane 6 selected, for what follows.
click_at "$bx" "$by"
search_now 1
activate 5

# ---- 3. A double click on the day line at 12:00 -----------------------------
line_click $((12 * 3600))
wait_for_line "$LOG" "time playback from [0-9:]* in window 5" 10 || fail "the double click started no playback in window 5"
from=$(grep -o "time playback from [0-9:]* in window 5" "$LOG" | tail -n 1 | awk '{print $4}')
# A pixel of the bar holds about a minute and a half of the day.
[ "$(seconds_of "$from")" -ge $((12 * 3600)) ] && [ "$(seconds_of "$from")" -lt $((12 * 3600 + 180)) ] ||
  fail "a double click aimed at 12:00:00 played from $from"
echo "ok: the double click at 12:00 plays from $from in window 5"

# ---- 4. Pane 6 is the one shown, active, drawn and followed -----------------
wait_pane 5 2 1 "the playback"
for _ in $(seq 1 50); do [ "$(active_pane)" = 5 ] && break; sleep 0.1; done
[ "$(active_pane)" = 5 ] || fail "after the start pane '$(active_pane)' is active, not pane 6"
# The one pane takes the whole grid: the area of the nine panes before.
GRID="$px $py $((3 * (pw + 1) - 1)) $((3 * (ph + 1) - 1))"
picture_moves one-pane "$GRID" || fail "the grid shows no moving picture"
first=$(pane_line)
pictures_drawn 5 "$first" || fail "pane 6 draws no pictures: $first / $LINE"
line=$LINE
[ "$(field_of 0 4 "$line")" = 0 ] || fail "pane 1 was drawn into: $line"
# The thumb follows pane 6's play time, from about noon.
wait_for_line "$LOG" "thumb of window 5 at" 10 || fail "the thumb does not follow pane 6"
t1=$(thumb 5)
[ "$(seconds_of "$t1")" -ge $((12 * 3600)) ] && [ "$(seconds_of "$t1")" -lt $((12 * 3600 + 900)) ] ||
  fail "the thumb stands at $t1"
for _ in $(seq 1 100); do [ "$(thumb 5)" != "$t1" ] && break; sleep 0.1; done
[ "$(thumb 5)" != "$t1" ] || fail "the thumb stays at $t1"
# The day line keeps the channel's recording: at 12:30 its bar is coloured,
# not the grey of an unrecorded second.
shot "$OUT/one-pane.png"
read -r lbx lby lbw lbh < <(where_rect "day bar")
colour=$(convert "$OUT/one-pane.png" -format "%[pixel:p{$((lbx + lbw * 45000 / 86400)),$((lby + lbh / 2))}]" info:)
case "$colour" in *"128,128,128"*|*gray*|*grey*) fail "the day line is grey at 12:30 ($colour)" ;; esac
echo "ok: the grid shows pane 6 playing: pictures drawn and moving, thumb from $t1 to $(thumb 5), day line $colour"

# ---- 5. The bar's pause, play and stop reach pane 6 --------------------------
press play
wait_pane 5 2 2 "pause"
shot "$OUT/paused.png"
press play
wait_pane 5 2 1 "play"
press stop
wait_pane 5 0 0 "stop"
sleep 1
shot "$OUT/stopped.png"
echo "ok: pause, play and stop on the bar reach pane 6"

# ---- 6. Four panes: two channels played in step, then stopped -----------------
# The bar offers no pane counts: two channels played by time lay out four.
read -r bx by < <(wait_where "channel box $NA 1" 10) || fail "channel 2 of the archive recorder not shown"
click_at "$bx" "$by"
search_now 2
steps=$(count_lines "synchronous playback of 2 channels")
line_click $((12 * 3600))
wait_until '[ "$(count_lines "synchronous playback of 2 channels")" -gt "$steps" ]' 10 ||
  fail "the double click played no two channels in step"
wait_pane 1 2 1 "the second channel in step"
press stop
wait_pane 0 0 0 "the stop of the two channels"
wait_pane 1 0 0 "the stop of the two channels"
# Four panes a page: two rows of two cells.
NINE_W=$pw
four_a_page() {
  read -r px py pw ph < <(where_rect "pane 0") || return 1
  [ $((2 * pw)) -le $((3 * (NINE_W + 1))) ]
}
wait_until four_a_page 10 || fail "pane 1 is $pw wide: not four panes a page"
COLS=2
echo "ok: two channels in step lay out four panes; the stop ends both"

# ---- 7. Pane 4 plays a listed recording by file -------------------------------
play_row_in_pane 3
echo "ok: pane 4 plays channel 1 by file"

# ---- 8. Pane 1 plays channel 2 by time: pane 4 stays in sight -----------------
read -r bx by < <(wait_where "channel box $NA 0" 10) || fail "channel 1 no longer shown"
click_at "$bx" "$by"  # channel 2 alone stays ticked
search_now 1
[ "$(count_lines "record query [0-9]*: device $NA channel 2\$")" -ge 2 ] || fail "channel 2 was not searched alone"
activate 0
starts=$(count_lines "time playback from")
line_click $((15 * 3600))
for _ in $(seq 1 100); do [ "$(count_lines "time playback from")" -gt "$starts" ] && break; sleep 0.1; done
[ "$(count_lines "time playback from")" -gt "$starts" ] || fail "the double click started no playback in pane 1"
wait_pane 0 2 1 "channel 2 in pane 1"
line=$(next_line)
[ "$(field_of 3 1 "$line")/$(field_of 3 2 "$line")" = 2/1 ] || fail "pane 4's playback did not go on: $line"
first=$line
pictures_drawn 3 "$first" || fail "pane 4 plays out of sight (no pictures drawn): $first / $LINE"
picture_moves four-panes "$(rect 0)" "$(rect 3)" || fail "the four panes show no moving picture in $MISSING"
echo "ok: pane 1 plays channel 2 by time beside pane 4's file, both in sight"
activate 3
press stop
wait_pane 3 0 0 "the stop of pane 4"
line=$(next_line)
[ "$(field_of 0 1 "$line")" = 2 ] || fail "the stop of pane 4 reached pane 1: $line"
echo "ok: the bar's stop reaches pane 4"

# ---- 9. A channel already playing in pane 4 is not played in pane 1 -----------
activate 0
press stop
wait_pane 0 0 0 "the stop of pane 1"
play_row_in_pane 3  # the list shows channel 2 now
echo "ok: pane 4 plays channel 2 by file"
activate 0
line_click $((15 * 3600))
wait_for_line "$LOG" "time playback in window 0 refused: its channel plays in window 3" 10 ||
  fail "the refused start in pane 1 is not logged"
close_prompt || fail "the operator is not told why pane 1 plays nothing"
cp "$T/prompt.png" "$OUT/busy-prompt.png"
grep -q "prompt: This channel is already playing in window 4" "$LOG" || fail "the prompt does not name window 4"
line=$(next_line)
[ "$(field_of 0 1 "$line")" = 0 ] || fail "pane 1 is not free after the refusal: $line"
[ "$(field_of 3 1 "$line")/$(field_of 3 2 "$line")" = 2/1 ] || fail "pane 4's playback did not go on: $line"
# The day line still shows channel 2's day, to pick another time from.
read -r lbx lby lbw lbh < <(where_rect "day bar")
day_coloured() {
  shot "$OUT/refused.png"
  colour=$(convert "$OUT/refused.png" -format "%[pixel:p{$((lbx + lbw * 55800 / 86400)),$((lby + lbh / 2))}]" info:)
  case "$colour" in *"128,128,128"*|*gray*|*grey*) return 1 ;; esac
}
wait_until day_coloured 10 || fail "after the refusal the day line is grey at 15:30 ($colour)"
activate 3
press stop
wait_pane 3 0 0 "the last stop"
echo "ok: pane 1 does not play channel 2 while pane 4 does, and the operator is told why"

# ---- 10. Three families in step from the empty pane 4 --------------------------
# The client again, over a recorder of each family. Channel 1 of the hybrid
# DVR, the archive recorder and the hybrid recorder is ticked, in that
# order (the order of the panes they play in), and searched.
kill -9 "$A"
wait_exit "$A" 10
catalogue 'nb-archive\|hc-hvr\|mb-zud'
start_client_and_login
for n in nb-archive hc-hvr mb-zud; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 30 || fail "$n not online after the restart"
done
open_playback
search_first_channels "$MB" "$NA" "$HV"
[ "$(count_lines "record query [0-9]*: device")" = 3 ] || fail "other channels than the three were searched"
# start_in_step NAME: a double click on the day line at 08:03 with the
# empty pane 4 selected; channel 1 of the three families then plays in
# panes 1 to 3 (the hybrid DVR in pane 1), four panes a page, pane 4 stays
# selected, and no start was refused, no one told.
start_in_step() {
  local steps line p refusals prompts
  refusals=$(count_lines "playback in window [0-9]* refused") prompts=$(count_lines "prompt: ")
  steps=$(count_lines "synchronous playback of 3 channels")
  line_click $((8 * 3600 + 3 * 60))
  wait_until '[ "$(count_lines "synchronous playback of 3 channels")" -gt "$steps" ]' 10 ||
    fail "$1: the double click played no three channels in step"
  for p in 0 1 2; do wait_pane "$p" 2 1 "$1"; done
  line=$(next_line)
  [ "$(field_of 0 5 "$line") $(field_of 1 5 "$line") $(field_of 2 5 "$line")" = "$MB $NA $HV" ] ||
    fail "$1: panes 1 to 3 do not play the hybrid DVR, the archive recorder and the hybrid recorder: $line"
  [ "$(field_of 3 1 "$line")" = 0 ] || fail "$1: pane 4 is not empty: $line"
  [ "$(active_pane)" = 3 ] || fail "$1: pane '$(active_pane)' is active, not the empty pane 4"
  [ "$(count_lines "playback in window [0-9]* refused")" = "$refusals" ] ||
    fail "$1: a start was refused: $(grep "playback in window [0-9]* refused" "$LOG" | tail -n 1)"
  [ "$(count_lines "prompt: ")" = "$prompts" ] || fail "$1: the operator was told: $(grep "prompt: " "$LOG" | tail -n 1)"
  # Four panes a page, two rows of two cells: the first visible pane of
  # the window is wider than a pane of nine (a third of the grid) by far.
  wait_until 'mapfile -t FOUR < <(PANES_WAIT=1 panes 4); read -r px py pw ph <<< "${FOUR[0]:-}";
    [ "$((4 * ${pw:-0}))" -gt "$((5 * NINE_W))" ]' 10 ||
    fail "$1: pane 1 is ${pw:-not} wide beside $NINE_W at nine panes: not four panes a page"
  COLS=2
}
# Nine panes a page: pane 4 is the first of the second row.
read -r px py pw ph < <(where_rect "pane 0") || true
[ -n "${pw:-}" ] || fail "pane 0 not traced after the restart"
COLS=3 NINE_W=$pw
activate 3
PW=$(named_window "$A" '^Playback$') || fail "no playback window found after the restart"
PANES_ROOT="-id $PW"
start_in_step "the start in step from pane 4"
picture_moves step-from-pane4 "$(rect 0)" "$(rect 1)" "$(rect 2)" ||
  fail "no moving picture in $MISSING of panes 1 to 3"
echo "ok: channel 1 of three families plays in step in panes 1 to 3, pane 4 stays selected"
# The bar of the empty pane 4 reaches the three panes in step.
press play
for p in 0 1 2; do wait_pane "$p" 2 2 "pause from the empty pane 4"; done
shot "$OUT/step-from-pane4-paused.png"
press play
for p in 0 1 2; do wait_pane "$p" 2 1 "play from the empty pane 4"; done
press stop
for p in 0 1 2; do wait_pane "$p" 0 0 "stop from the empty pane 4"; done
echo "ok: pause, play and stop on the bar of the empty pane 4 reach panes 1 to 3"

# ---- 11. The same start while pane 3 plays the hybrid DVR's channel by file ----
# The list shows the first channel ticked: the hybrid DVR's.
play_row_in_pane 2
[ "$(field_of 2 5 "$(next_line)")" = "$MB" ] || fail "pane 3 does not play the hybrid DVR: $(pane_line)"
wait_until '[ "$(control "playbacks mb-zud")" = "OK 1" ]' 10 || fail "the hybrid DVR streams no playback"
activate 3
start_in_step "the start in step over pane 3's file"
# The hybrid DVR's channel plays in pane 1: the device streams it and
# pane 1 draws pictures that move.
wait_until '[ "$(control "playbacks mb-zud")" = "OK 1" ]' 10 ||
  fail "the hybrid DVR streams $(control "playbacks mb-zud") playbacks"
first=$(next_line)
pictures_drawn 0 "$first" || fail "pane 1 draws no pictures of the hybrid DVR: $first / $LINE"
picture_moves step-over-file "$(rect 0)" "$(rect 1)" "$(rect 2)" ||
  fail "no moving picture in $MISSING of panes 1 to 3"
echo "ok: the start in step over pane 3's file plays the hybrid DVR's channel in pane 1, unrefused"
press stop
for p in 0 1 2; do wait_pane "$p" 0 0 "stop from the empty pane 4"; done
echo "ok: the bar of pane 4 stops the three (screenshots in $OUT)"
