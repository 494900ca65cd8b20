#!/usr/bin/env bash
# Picture search end to end: the client against the sample world whose
# hybrid DVR (Modelbridge, mb-zud) recorded on channels 1 and 2 today, so
# that each of them holds 35 pictures of today; channel 3 recorded nothing
# and holds no picture of today (a channel without recordings keeps its
# pictures on the simulator's first day, 2026-12-13). From the Playback tab
# with Pictures chosen: channel 3 alone finds nothing and the operator is
# told "No picture was found."; channel 1 alone lists its 35 pictures; with
# channel 2 both find theirs and the list shows channel 1's; with channel 3
# beside it, which finds none, nothing is said and the list keeps the 35.
# The DVR hc-dvr (Hcbridge) recorded all day on channel 1 and holds no
# picture: its channel 1 finds none, the list is emptied and the operator is
# told, rather than shown the day's recordings as pictures.
# Each time the Results button shows what was found at the first click.
# Usage: picture_search_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
seed_check "$3" "$RUN"
MB=$(dev_id mb-zud) HC=$(dev_id hc-dvr)
[ -n "$MB" ] && [ -n "$HC" ] || fail "seed catalogue changed"

# A channel's pictures follow its first recording, one every 10 s: midday
# recordings keep them inside today whatever the time zone.
record_world "$T/pictures.world" <<PLAN
record mb-zud 0 12:00:00 12:30:00 1
record mb-zud 1 15:00:00 15:30:00 1
hourly hc-dvr 0 1
PLAN
start_world "$T/pictures.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
for d in mb-zud hc-dvr; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $d online\$" 20 || fail "$d not online"
done

source "$(dirname "$0")/recordpage.sh"

# Waits up to $3 s until more than $2 lines match $1.
wait_more() {
  local end=$((SECONDS + $3))
  until [ "$(count_lines "$1")" -gt "$2" ]; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
# Succeeds when the search tree took no device's channels for 1.5 s: each
# device coming online rebuilds its rows and moves those below it.
tree_settled() {
  local n
  n=$(count_lines "channel tree: device")
  sleep 1.5
  [ "$(count_lines "channel tree: device")" = "$n" ]
}
# Expands device $1's row of the search tree.
expand() {
  local dx dy
  read -r dx dy < <(wait_where "tree row 1 $1" 20) || fail "device $1 is not in the search tree"
  xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
  wait_where "channel box $1 0" 10 > /dev/null || { shot "$OUT/expand-failed.png"; fail "the channels of device $1 are not shown"; }
  # A step down and back up traces the rows where the expansion left them.
  local n
  n=$(count_lines "layout trace begins")
  xdotool click 5; sleep 0.2; xdotool click 4
  wait_more "layout trace begins" "$((n + 1))" 2 || true
}
# Ticks or unticks channel $2 (from 0) of device $1.
toggle() {
  local bx by
  read -r bx by < <(wait_where "channel box $1 $2" 10) || fail "channel $(($2 + 1)) of device $1 not shown"
  click_at "$bx" "$by"
}
# Searches the ticked channels ($1 of them) and waits for every answer.
search() {
  local sx sy n
  n=$(count_lines "record query [0-9]* answered: result 0")
  read -r sx sy < <(wait_where "search button" 5) || fail "no search button"
  click_at "$sx" "$sy"
  for _ in $(seq 1 "$1"); do
    wait_more "record query [0-9]* answered: result 0" "$n" 20 || fail "the search of $1 channel(s) was not answered"
    n=$((n + 1))
  done
}
# Shows the result list with the Results button and saves it as $1.png;
# fails unless its first rows are shown at this first click. A message box
# that the search opened would stand in the way of the click.
results() {
  open_result_list 5 || fail "the Results button showed no list (a message box in the way?)"
  result_link "play link 1" 2 > /dev/null || fail "the list showed no row at the first click"
  shot "$OUT/$1.png"
  close_result_list || fail "the result list was not traced or did not close"
}
# The pictures the answers so far reported, one number a line.
answered() { grep -o "record query [0-9]* answered: result 0, [0-9-]* entries" "$LOG" | awk '{print $7}'; }

# ---- 1. The Playback tab, Pictures ---------------------------------------------
open_playback
read -r px py _ ph < <(grep -E "zorv.ui.record: picture choice at " "$LOG" | tail -n 1 |
  sed -E 's/.* at ([0-9-]+) ([0-9-]+) size ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/')
[ -n "${ph:-}" ] || fail "the Pictures choice was not traced"
click_at $((px + 8)) $((py + ph / 2))

# ---- 2. A channel without pictures: the operator is told ------------------------
wait_until tree_settled 60 || fail "the search tree kept changing"
expand "$MB"
toggle "$MB" 2
search 1
[ "$(answered | tail -n 1)" = 0 ] || fail "channel 3 found pictures"
wait_for_line "$LOG" "zorv.ui.record: prompt: No picture was found." 5 || fail "a search that found nothing said nothing"
close_prompt || fail "no message box"
cp "$T/prompt.png" "$OUT/nothing-found.png"
[ "$(count_lines 'zorv.ui.record: prompt:')" = 1 ] || fail "more than one message: $(grep 'prompt:' "$LOG")"
toggle "$MB" 2
echo "ok: a search that found nothing says so"

# ---- 3. Channel 1 alone -----------------------------------------------------------
toggle "$MB" 0
search 1
[ "$(answered | tail -n 1)" = 35 ] || fail "channel 1 alone found $(answered | tail -n 1) pictures, not 35"
wait_for_line "$LOG" "result list: 35 rows" 5 || fail "the list did not get channel 1's 35 pictures"
results one-channel
echo "ok: channel 1 alone lists its 35 pictures"

# ---- 4. Channels 1 and 2 ----------------------------------------------------------
toggle "$MB" 1
n=$(count_lines "result list: 35 rows")
search 2
[ "$(answered | tail -n 2 | tr '\n' ' ')" = "35 35 " ] || fail "channels 1 and 2 found $(answered | tail -n 2 | tr '\n' ' ')"
wait_more "result list: 35 rows" "$n" 5 || fail "the list did not get channel 1's pictures"
results two-channels
echo "ok: with channel 2 both find their 35 pictures"

# ---- 5. Channel 1 and a channel without pictures ----------------------------------
toggle "$MB" 1
toggle "$MB" 2
n=$(count_lines "result list: 35 rows")
c=$(count_lines "result list: cleared")
search 2
[ "$(answered | tail -n 2 | tr '\n' ' ')" = "35 0 " ] || fail "channels 1 and 3 found $(answered | tail -n 2 | tr '\n' ' ')"
wait_more "result list: 35 rows" "$n" 5 || fail "the list did not get channel 1's pictures"
[ "$(count_lines 'result list: cleared')" = "$c" ] || fail "the empty channel cleared the list"
results with-empty-channel
[ "$(count_lines 'zorv.ui.record: prompt:')" = 1 ] || fail "a search that found pictures said: $(grep 'prompt:' "$LOG" | tail -n 1)"
echo "ok: channel 1 with a channel without pictures lists channel 1's"

# ---- 6. A DVR whose channel holds recordings and no picture -----------------------
toggle "$MB" 0
toggle "$MB" 2
# From the tree's top, where the search for a row begins its steps down.
read -r tx ty < <(where "channel box $MB 2") || fail "mb-zud's channel 3 not traced"
n=$(count_lines "layout trace begins")
xdotool mousemove "$tx" "$ty"; sleep 0.2; xdotool click --repeat 15 --delay 30 4
wait_more "layout trace begins" "$n" 2 || true
expand "$HC"
toggle "$HC" 0
c=$(count_lines "result list: cleared")
search 1
[ "$(answered | tail -n 1)" = 0 ] || fail "hc-dvr's channel 1 found $(answered | tail -n 1) pictures"
wait_more "zorv.ui.record: prompt: No picture was found." 1 5 || fail "hc-dvr's search said nothing"
close_prompt || fail "no message box"
cp "$T/prompt.png" "$OUT/hcbridge-nothing-found.png"
[ "$(count_lines 'zorv.ui.record: prompt:')" = 2 ] || fail "more than one message: $(grep 'prompt:' "$LOG" | tail -n 2)"
[ "$(count_lines 'result list: cleared')" -gt "$c" ] || fail "the list kept mb-zud's pictures"
echo "ok: picture search end to end (screenshots in $OUT)"
