#!/usr/bin/env bash
# Recorded video end to end: the client against the sample world whose
# archive recorder (Netbridge, four channels), hybrid recorder (Hcbridge)
# and hybrid DVR (Modelbridge) have recorded today, logged in as admin.
# From the Playback tab: three channels of the archive recorder are ticked
# and searched, the result list is shown and its Play link plays a listed
# recording by file in the active pane, a double click on the time line
# plays the three channels by time in three panes at once, the time line's
# thumb moves, pause stops all three pictures and play moves them again, a
# click on the time line seeks them; then one channel of each of the other
# families is searched and played by time. Last, SIGTERM with the pointer
# resting on the bar's Stop ends the client within seconds, and a new one
# starts.
# Usage: playback_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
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

# The recordings are made for today (the calendar opens on today): an hour
# each, all day, on the channels searched here, of changing record types.
record_world "$T/playback.world" <<PLAN
channels nb-archive 4
hourly nb-archive 0 cycle
hourly nb-archive 1 cycle
hourly nb-archive 2 cycle
hourly hc-hvr 0 cycle
hourly mb-zud 0 cycle
PLAN
start_world "$T/playback.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
for n in nb-archive hc-hvr mb-zud; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 20 || fail "$n not online"
done

source "$(dirname "$0")/recordpage.sh"
source "$(dirname "$0")/panes.sh"

# ---- 1. The Playback tab opens the playback window -------------------------
open_playback
PW=$(named_window "$A" '^Playback$') || fail "no playback window found"
PANES_ROOT="-id $PW"
# Pictured once laid out with the recorders in its search tree.
read -r dx dy < <(wait_where "tree row 1 $NA" 10) || fail "the archive recorder is not in the search tree"
shot "$OUT/window.png"

# ---- 2. Tick three channels of the archive recorder and search -------------
xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
for c in 0 1 2; do
  read -r bx by < <(wait_where "channel box $NA $c" 10) || fail "channel $((c + 1)) of the archive recorder not shown"
  click_at "$bx" "$by"
done
sleep 0.5
shot "$OUT/ticked.png"
read -r sx sy < <(wait_where "search button" 5) || fail "no search button"
click_at "$sx" "$sy"
for _ in $(seq 1 200); do
  [ "$(count_lines 'record query [0-9]* answered: result 0')" -ge 3 ] && break; sleep 0.1
done
[ "$(count_lines 'record query [0-9]* answered: result 0')" -ge 3 ] || fail "the three queries were not all answered"
[ "$(count_lines 'record query [0-9]*: device')" = 3 ] || fail "not exactly three queries"
wait_for_line "$LOG" "result list: 24 rows" 5 || fail "the result list did not get the first channel's 24 recordings"
sleep 0.5
shot "$OUT/search-panel.png"
echo "ok: three channels searched, one query after another, 24 recordings listed"

# ---- 3. The result list ------------------------------------------------------
open_result_list || fail "the result list did not show"
shot "$OUT/result-list.png"
# ---- 4. Playback by file: the Play link of the second recording -------------
# The list hides itself and the recording plays in the active pane, pane 0.
read -r plx ply < <(result_link "play link 2") || fail "no Play link on the second row"
click_at "$plx" "$ply"
wait_for_line "$LOG" "file playback of 1 file(s) started in window 0" 10 || fail "the Play link started no playback"
pane0() {
  latest_trace | grep -E "zorv.ui.record: pane 0 at " | tail -n 1 |
    sed -E 's/.* at ([0-9-]+) ([0-9-]+) size ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'
}
wait_until '[ -n "$(pane0)" ]' 10 || fail "pane 0 not traced"
read -r p0x p0y p0w p0h < <(pane0)
picture_moves by-file "$p0x $p0y $p0w $p0h" || fail "playback by file: no moving picture in pane 0"
shot "$OUT/by-file.png"
read -r stx sty < <(where "stop button")
click_at "$((stx + 8))" "$((sty + 8))"
# The stopped pane gives the bar its time line back.
for _ in $(seq 1 50); do [ -n "$(where "day line")" ] && break; sleep 0.1; done
[ -n "$(where "day line")" ] || fail "the time line did not come back after the stop"
echo "ok: the Play link of a listed recording plays it in pane 0"

# ---- 5. Synchronous playback by time ------------------------------------------
read -r lx ly lw lh < <(where_rect "day line")
[ -n "${lw:-}" ] || fail "no time line traced"
line_click $((8 * 3600 + 30 * 60))
wait_for_line "$LOG" "synchronous playback of 3 channels" 10 || fail "the double click started no synchronous playback"
mapfile -t P3 < <(panes 4)
[ "${#P3[@]}" = 4 ] || fail "expected 4 playback panes, saw ${#P3[@]}"
picture_moves sync "${P3[0]}" "${P3[1]}" "${P3[2]}" || fail "synchronous playback: no moving picture in $MISSING"
echo "ok: three channels play by time in panes 0, 1 and 2"

# The thumb follows the play time of the active pane: two positions some
# seconds apart differ, and so do the pictures of the time line.
thumb() { { grep -E "zorv.ui.record: thumb of window 0 at " "$LOG" || true; } | tail -n 1 | sed 's/.* at //'; }
TL="${lw}x$((lh + 60))+${lx}+$((ly - 60))"
wait_for_line "$LOG" "thumb of window 0 at" 10 || fail "no position reached the time line"
t1=$(thumb)
import -window root -crop "$TL" +repage "$T/thumb1.png"
# The thumb moves on as the panes play: its position, then its picture.
sleep 12
wait_until '[ "$(thumb)" != "$t1" ]' 20 || fail "the thumb stayed at $t1"
thumb_drawn() {
  t2=$(thumb)
  import -window root -crop "$TL" +repage "$T/thumb2.png"
  moved=$(compare -metric AE "$T/thumb1.png" "$T/thumb2.png" null: 2>&1 || true)
  [ "${moved%% *}" -gt 0 ] 2>/dev/null
}
wait_until thumb_drawn 10 || fail "the time line's thumb was not drawn elsewhere ($moved)"
shot "$OUT/playing.png"
echo "ok: the thumb moves from $t1 to $t2"

# ---- 6. Pause and resume all three ------------------------------------------
read -r px py < <(wait_where "play button" 5) || fail "no play button"
click_at "$((px + 8))" "$((py + 8))"
wait_for_line "$LOG" "pause pressed on window" 5 || fail "pause not pressed"
# All three panes tell they are paused, then their pictures stand still.
paused_all() {
  local l i
  l=$(next_line)
  for i in 0 1 2; do [ "$(field_of "$i" 2 "$l")" != 1 ] || return 1; done
}
wait_until paused_all 10 || fail "the three panes did not pause: $(pane_line)"
per_pane_still() {
  local rects=("$@") i
  shot "$T/p1.png"; sleep 2; shot "$T/p2.png"
  convert "$T/p1.png" "$T/p2.png" -compose difference -composite -colorspace gray -threshold 8% "$T/pd.mpc"
  mapfile -t changes < <(per_pane "$T/pd.mpc" '%[fx:round(mean*w*h)]' 0 1 2)
  for i in 0 1 2; do [ "${changes[$i]}" -lt 200 ] || return 1; done
}
rects=("${P3[@]}")
wait_until 'per_pane_still "${P3[@]}"' 20 || fail "the pictures still move after pause"
cp "$T/p2.png" "$OUT/paused.png"
click_at "$((px + 8))" "$((py + 8))"
picture_moves resumed "${P3[0]}" "${P3[1]}" "${P3[2]}" || fail "after resume: no moving picture in $MISSING"
echo "ok: pause stops all three pictures, play moves them again"

# ---- 7. Seek with a double click on the time line -------------------------
# A double click on the line while the panes play by time moves them all.
line_click $((15 * 3600))
wait_for_line "$LOG" "seek to 1[45]:[0-9][0-9]:[0-9][0-9] from window" 10 || fail "a double click on the time line did not seek"
picture_moves seeked "${P3[0]}" "${P3[1]}" "${P3[2]}" || fail "after the seek: no moving picture in $MISSING"
# The thumb follows the panes to the new time.
for _ in $(seq 1 100); do case "$(thumb)" in 1[45]:*) break ;; esac; sleep 0.1; done
case "$(thumb)" in 1[45]:*) ;; *) fail "after the seek the thumb stays at $(thumb)" ;; esac
echo "ok: a double click on the time line seeks: $(grep -o 'seek to [0-9:]*' "$LOG" | tail -n 1)"

# ---- 8. One channel of each other family ----------------------------------------
read -r stx sty < <(where "stop button")
click_at "$((stx + 8))" "$((sty + 8))"
wait_until '[ "$(field_of 0 1 "$(next_line)")" = 0 ]' 10 || fail "the Stop left pane 0 playing: $(pane_line)"
# The archive recorder's channels are unticked, so that each search below
# asks for one channel.
tree_top
for c in 0 1 2; do
  read -r bx by < <(wait_where "channel box $NA $c" 10) || fail "channel $((c + 1)) of the archive recorder lost"
  click_at "$bx" "$by"
done
sleep 0.5
for dev in "$HV" "$MB"; do
  before=$(count_lines "time playback from")
  tick_first_channel "$dev"
  answered=$(count_lines "record query [0-9]* answered: result 0")
  read -r sx sy < <(where "search button")
  click_at "$sx" "$sy"
  for _ in $(seq 1 100); do
    [ "$(count_lines 'record query [0-9]* answered: result 0')" -gt "$answered" ] && break; sleep 0.1
  done
  line_click $((9 * 3600))
  for _ in $(seq 1 100); do [ "$(count_lines 'time playback from')" -gt "$before" ] && break; sleep 0.1; done
  [ "$(count_lines 'time playback from')" -gt "$before" ] || fail "device $dev: the double click started no playback"
  # One pane a page: the pane takes the whole grid of the four panes before.
  read -r ax ay aw ah <<< "${P3[0]}"
  read -r zx zy zw zh <<< "${P3[3]}"
  picture_moves "family-$dev" "$ax $ay $((zx + zw - ax)) $((zy + zh - ay))" || fail "device $dev: no moving picture"
  echo "ok: device $dev plays back by time"
  read -r stx sty < <(where "stop button")
  click_at "$((stx + 8))" "$((sty + 8))"
  # The last family's Stop leaves the pointer resting on the button (step 9).
  [ "$dev" = "$MB" ] && break
  wait_until '[ "$(field_of 0 1 "$(next_line)")" = 0 ]' 10 || fail "the Stop by time left pane 0 playing: $(pane_line)"
  # From the top a step at a time: the tree lists every device's channels.
  tree_top
  read -r bx by < <(wait_where "channel box $dev 0" 25) || fail "channel 1 of device $dev lost"
  click_at "$bx" "$by"
  sleep 0.5
done

# ---- 9. Ended by SIGTERM with the pointer resting on the bar's Stop ---------
# After a Stop by time the pointer rests on the button. SIGTERM then (what a
# desktop log-out or a shutdown sends) ends the client within seconds (its
# close waits for the backup program's end), and a new client then starts:
# its login, not the prompt that one runs already.
wait_until '[ "$(field_of 0 1 "$(next_line)")" = 0 ]' 10 || fail "the Stop by time left pane 0 playing: $(pane_line)"
shot "$OUT/pointer-on-stop.png"
termed=$SECONDS
kill -TERM "$A"
wait_exit "$A" 30
[ "$RC" != timeout ] || fail "the client still runs 30 s after SIGTERM with the pointer on the bar's Stop"
[ "$RC" = 0 ] || fail "the client ended with $RC after SIGTERM"
echo "ok: SIGTERM with the pointer on the bar's Stop ended the client in about $((SECONDS - termed)) s"
shot "$OUT/ended.png"
start_client_and_login
shot "$OUT/started-again.png"
echo "ok: a new client started after the end"
echo "ok: recorded video end to end (screenshots in $OUT)"
