#!/usr/bin/env bash
# The playback window's search tree while devices drop and return: the
# client against the sample world, logged in as admin. For one device of
# each family (hc-dvr, mb-ipc, nb-archive), channel 1 is ticked, searched
# and played by time from 09:00; the device then drops (its playback
# fails, told once in a prompt naming it) and comes back. The
# tree shows it again opened, ticked and chosen, above the device below it,
# and a double click on the day line plays the channel again with no new
# tick or search. Last, with every device and group deleted from the
# catalogue and the client started again, the tree shows its Root row.
# Usage: playback_tree_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
seed_check "$3" "$RUN"
DEVICES=(hc-dvr mb-ipc nb-archive)
NEIGHBOURS=(hc-hvr mb-zud nb-decoder)
for n in "${DEVICES[@]}" "${NEIGHBOURS[@]}"; do [ -n "$(dev_id "$n")" ] || fail "seed catalogue changed"; done

record_world "$T/tree.world" <<PLAN
hourly hc-dvr 0 cycle
hourly mb-ipc 0 cycle
hourly nb-archive 0 cycle
PLAN
start_world "$T/tree.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
for n in "${DEVICES[@]}"; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 30 || fail "$n not online"
done

source "$(dirname "$0")/recordpage.sh"
source "$(dirname "$0")/panes.sh"
online_count() { grep -c "^info zorv.ui.live: device $1 online\$" "$LOG" || true; }
offline_count() { grep -c "^info zorv.ui.live: device $1 offline\$" "$LOG" || true; }
# What the client said from line $1 of its log on, without the traces that
# repeat: for a failure's report.
said_since() { tail -n +"$1" "$LOG" | grep -Ev 'pane states|zorv.start.layout| at -?[0-9]+ -?[0-9]+' || true; }
# How the search tree stands in the last trace: its group and device rows
# in order with their ticked or chosen channels (see TraceTreeRows).
# Succeeds when device $1's row is open, its channel 1 ticked and chosen
# right below it, and device $2's row further down.
stands_chosen() {
  local want=" d$1\\+ c$1\\.0v\\*s? (.* )?d$2[^0-9]"
  [[ " $(search_tree_rows) " =~ $want ]]
}

# The first traced rows of the search tree from line $2 of the log on that
# leave device $1 out; empty while none does. A device may log in again
# before the check looks at the latest trace.
rows_without() {
  tail -n +"$2" "$LOG" | sed -n 's/.*zorv\.ui\.record: search tree rows: //p' |
    awk -v d="d$1" '{ if ((" " $0 " ") !~ (" " d "[+v*s]* ")) { print; exit } }'
}

# The prompts that told a playback of device $1 failed.
failed_told() { count_lines "zorv.ui.record: the playback in window 0 failed: the playback of $1 was told"; }

open_playback
PW=$(named_window "$A" '^Playback$') || fail "no playback window found"
PANES_ROOT="-id $PW"
# Its first layout trace lists the search tree's rows.
wait_until '[ -n "$(where "tree row [0-9]* [0-9]*")" ]' 20 || fail "the playback window traced no search tree"

for i in 0 1 2; do
  name=${DEVICES[$i]} dev=$(dev_id "${DEVICES[$i]}") next=$(dev_id "${NEIGHBOURS[$i]}")
  # ---- Tick, search, play from 09:00 ---------------------------------------
  tick_first_channel "$dev"
  answered=$(count_lines "record query [0-9]* answered: result 0")
  read -r sx sy < <(where "search button")
  click_at "$sx" "$sy"
  wait_until '[ "$(count_lines "record query [0-9]* answered: result 0")" -gt "$answered" ]' 20 ||
    fail "$name: the search was not answered"
  before=$(count_lines "time playback from")
  line_click $((9 * 3600))
  wait_until '[ "$(count_lines "time playback from")" -gt "$before" ]' 10 ||
    fail "$name: the double click started no playback"
  wait_until "stands_chosen $dev $next" 20 ||
    { shot "$OUT/$name-before.png"; fail "$name: before the drop the tree does not show it open, ticked and chosen: $(search_tree_rows)"; }
  BEFORE=$(search_tree_rows)

  # ---- Drop and return ------------------------------------------------------
  back=$(online_count "$name") gone=$(offline_count "$name") told=$(failed_told "$name")
  from=$(($(wc -l < "$LOG") + 1))
  dropped=$(control "drop $name")
  [ -n "$dropped" ] || fail "the simulator did not answer the drop of $name"
  # An earlier line would not do: the device may have dropped before.
  wait_until '[ "$(offline_count "$name")" -gt "$gone" ]' 30 ||
    fail "$name was not seen offline (the simulator: $dropped); since the drop: $(said_since "$from")"
  # While it is away no other row stands chosen in its place.
  wait_until '[ -n "$(rows_without "$dev" "$from")" ]' 20 || {
    echo "---- the client since the drop (the simulator: $dropped)"
    said_since "$from"
    # Which of the client's threads holds the device's notice back, if one does.
    STACKS=$(thread_stacks "$A")
    fail "$name: still in the tree while away: $(search_tree_rows)"
  }
  AWAY=$(rows_without "$dev" "$from")
  [[ "$AWAY" != *[*s]* ]] || { shot "$OUT/$name-away.png"; fail "$name: while away another row stands chosen: $AWAY"; }
  shot "$OUT/$name-away.png"
  # The playback it carried failed with it (its start refused, its fault
  # or its pane stopped by the drop, whichever came first): told once,
  # naming it.
  wait_until '[ "$(failed_told "$name")" -gt "$told" ]' 20 || fail "$name: the failed playback was not told"
  close_prompt || fail "$name: no prompt told that its playback failed"
  cp "$T/prompt.png" "$OUT/$name-dropped-prompt.png"
  wait_until '[ "$(online_count "$name")" -gt "$back" ]' 90 || fail "$name did not log in again"
  wait_until '[ "$(search_tree_rows)" = "$BEFORE" ]' 30 || {
    shot "$OUT/$name-returned.png"
    fail "$name: after its return the tree stands otherwise: before '$BEFORE', now '$(search_tree_rows)'"
  }
  shot "$OUT/$name-returned.png"
  echo "ok: $name is back opened, ticked and chosen, above ${NEIGHBOURS[$i]}"

  # ---- The day line plays it again, with no new tick or search ---------------
  queries=$(count_lines "record query [0-9]*: device")
  before=$(count_lines "time playback from")
  line_click $((9 * 3600))
  if ! wait_until '[ "$(count_lines "time playback from")" -gt "$before" ]' 15; then
    w=$(new_window "$A" '^Prompt$' 2 || true)
    [ -z "$w" ] || { shot "$OUT/$name-prompt.png"; answer_window "$w" Return; }
    fail "$name: after its return the day line plays nothing (prompt shown: ${w:+yes})"
  fi
  [ "$(count_lines "record query [0-9]*: device")" = "$queries" ] || fail "$name: the play searched again"
  [ "$(failed_told "$name")" -eq $((told + 1)) ] || fail "$name: its failed playback was told $(($(failed_told "$name") - told)) times"
  read -r px py pw ph < <(latest_trace | grep -E "zorv.ui.record: pane 0 at " | tail -n 1 |
    sed -E 's/.* at ([0-9-]+) ([0-9-]+) size ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/')
  [ -n "${pw:-}" ] || fail "pane 0 not traced"
  picture_moves "$name-again" "$px $py $pw $ph" || fail "$name: no moving picture after the return"
  shot "$OUT/$name-plays-again.png"
  echo "ok: $name plays again from the day line after its return"

  # Stopped and unticked for the next family.
  read -r stx sty < <(where "stop button")
  click_at "$((stx + 8))" "$((sty + 8))"
  sleep 0.5
  tree_top
  read -r bx by < <(wait_where "channel box $dev 0" 25) || fail "$name: channel 1 lost"
  click_at "$bx" "$by"
  sleep 0.5
done

# ---- The root row of an emptied catalogue ------------------------------------
# The devices page's deletion of the group Root leaves the root alone; the
# client started again shows it in the search tree.
kill -9 "$A"
wait "$A" 2>/dev/null || true
empty_catalogue "$DATA" groups
grep -q '<Device ' "$DATA" && fail "the catalogue still holds a device"
ROOT=$(sed -n 's/.*<Org ID="\([0-9]*\)" OrgID="0".*/\1/p' "$DATA" | head -n 1)
[ -n "$ROOT" ] || fail "no root group left in the catalogue"
start_client_and_login
open_playback
wait_where "tree row 0 $ROOT" 20 > /dev/null || {
  shot "$OUT/emptied-noroot.png"
  fail "no Root row in the search tree of an emptied catalogue: $(latest_trace | grep 'tree row' || true)"
}
ROWS=$(latest_trace | grep -c "zorv.ui.record: tree row " || true)
shot "$OUT/emptied.png"
[ "$ROWS" = 1 ] || fail "the emptied search tree shows $ROWS rows"
echo "ok: an emptied catalogue shows its Root row alone in the search tree"
echo "ok: the search tree keeps its place through drops (screenshots in $OUT)"
