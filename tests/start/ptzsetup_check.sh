#!/usr/bin/env bash
# The PTZ set-up dialog end to end: the client against the sample world,
# logged in as admin.
# - on hc-hvr's Channel 1 two presets and a cruise of four points are set
#   through the set-up dialog and reach the simulated camera; the dialog
#   names its camera in its title;
# - a middle point, then the last one, are deleted: after each the camera
#   and the dialog's list hold the same points in the same order;
# - another client (adapter-probe) deletes the camera's first point while
#   the dialog is closed: the dialog opened again lists what the camera
#   holds, and a point added then goes after the camera's last one; its
#   stay time, typed as 300, stops at what the camera keeps (30);
# - with the dialog open on the camera's cruise 1/13/3, 3/14/4, 2/30/5,
#   1/40/6, another client deletes its first point: the row 2/30/5, chosen
#   in the list that is stale now and deleted, is the point that goes off
#   the camera; after another client's delete of the point 3/14/4, a delete
#   of its row deletes nothing and is told, and the list shows the camera;
# - the dialog opened on hc-hvr again after mb-ipc's (below), which shows no
#   list, has the size and the list height of its first opening;
# - after a restart of the client the dialog lists the points the camera
#   holds;
# - opened on hc-hvr's cruise 1/21/1, 2/22/2, 3/23/3, the dialog's inputs
#   show the highlighted point (Add at once adds it again); each Delete
#   takes the highlighted point, and on the emptied list Delete sends
#   nothing and the inputs start again;
# - with hc-hvr away, the set-up opened on it tells that the cruises could
#   not be read, and still lists the points read before; a point added then
#   is told, once, as not made because the device is not online, and the
#   list stays;
# - on mb-ipc's Channel 1 (a Modelbridge camera, whose set-up dialog shows
#   neither a cruise list nor stay times and speeds) the same is done with
#   the inputs it shows: the camera holds what was chosen after each step,
#   before and after the restart, and the dialog shows no list, none of
#   hc-hvr's points either; after the restart, when the client knows no
#   point of the cruise, each Delete is told as sent unchecked; presets set
#   before the restart, by another client or just now each leave the camera
#   at their Delete, without a word;
# The camera's presets and cruise points are read from the simulator's
# control port, the dialog's controls and rows from the client's layout
# trace. A camera goes through the set_up_cruise (or set_up_unlisted_cruise)
# and check_again rounds by name, so further cameras can be added as further
# rounds.
# Usage: ptzsetup_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
source "$(dirname "$0")/seedcheck.sh"
seed_check "$3" "$RUN"
start_world_for_catalogue "$WORLD" "$DATA"

# The set-up dialog's window (named as every dialog of the kind).
DIALOG=CTitleDialog

# The camera's points of cruise 1 of its channel 0: "P/S/V,..." (preset,
# stay time, speed).
camera_points() {
  ctl "cruise $1 0 1"
  echo "${CTL_ANSWER#OK points=}"
}
# The presets the camera holds: "1,2,...".
camera_presets() {
  ctl "ptz $1 0"
  tr ' ' '\n' <<< "$CTL_ANSWER" | sed -n 's/^presets=//p'
}
# The dialog's cruise rows from a new layout trace, in the same form.
dialog_points() {
  layout_trace
  awk '$3 == "item" && $4 ~ /(^|\/)m_tableTrace$/ && $6 <= 2 {
      c[$5, $6] = $11; if ($5 + 1 > n) n = $5 + 1 }
    END {for (r = 0; r < n; r++) printf "%s%s/%s/%s", (r ? "," : ""), c[r, 0], c[r, 1], c[r, 2]}' \
    "$T/layout.txt"
}
# Waits until camera $1 and the dialog both hold points $2; fails naming $3.
expect_points() {
  local cam=$1 want=$2
  wait_until '[ "$(camera_points "$cam")" = "$want" ] && [ "$(dialog_points)" = "$want" ]' 15 || {
    shot "$OUT/points-failed.png"
    fail "$3: camera $(camera_points "$cam"), list $(dialog_points), expected $want"
  }
  echo "ok: $3: camera and list hold $want"
}
# Types $2 into input $1 of the dialog, replacing what it held.
# The keys go to the dialog's window once it holds the focus.
fill() {
  local w
  w=$(named_window "$A" '^PTZ set-up' 5) || fail "no set-up dialog window to type $2 into"
  click_widget "$DIALOG/.*$1"
  press_in "$w" ctrl+a BackSpace || fail "the set-up dialog went before $2 was typed"
  xdotool type --delay 20 "$2"
  # The editable field's text is not traced: the client has taken the keys
  # once it has answered for the layout after them.
  caught_up "typing $2 into $1"
}
# The set-up dialog's size "W H" and its list's height, from a new trace.
dialog_size() {
  layout_trace
  local box list
  box=$(widget_box "$DIALOG")
  list=$(widget_box "$DIALOG/.*m_tableTrace")
  echo "$(cut -d' ' -f3,4 <<< "$box") list ${list##* }"
}
# Opens the set-up dialog for window $1 from the PTZ pad.
open_setup() {
  activate_window "$1"
  click_widget "m_btnConfig"
  wait_widget "$DIALOG/.*m_btnAddPoint_2" 10 > /dev/null || {
    shot "$OUT/no-setup.png"
    fail "the set-up dialog did not open"
  }
}
# Closes the set-up dialog with its title bar's close button.
close_setup() {
  click_widget "$DIALOG/titlebar/QToolButton"
  wait_until 'layout_trace; [ -z "$(widget_box "$DIALOG/.*m_btnAddPoint_2")" ]' 10 ||
    fail "the set-up dialog did not close"
}

# set_presets NAME WINDOW: opens the set-up of camera NAME, shown in window
# WINDOW, checks that its title names the camera and sets presets 1 and 2.
set_presets() {
  local cam=$1
  open_setup "$2"
  [ -n "$(widget_box "$DIALOG/titlebar/QLabel" ".*$cam.*")" ] ||
    { shot "$OUT/$cam-untitled.png"; fail "the set-up dialog does not name $cam in its title"; }
  for p in 1 2; do
    fill m_spinPoint "$p"
    fill m_editName "Point $p"
    click_widget "$DIALOG/.*m_btnAddPoint"
    wait_until '[[ ",$(camera_presets "$cam")," == *",$p,"* ]]' 10 ||
      fail "preset $p did not reach $cam (it holds presets: $(camera_presets "$cam"))"
  done
  echo "ok: presets 1 and 2 reached $cam"
}

# add_points NAME POINT...: adds each "preset/stay/speed" POINT to the
# cruise the open set-up shows, after the caller's `want` points, comparing
# camera NAME with them after each; `want` (the caller's) lists them all.
add_points() {
  local cam=$1 point preset stay speed
  shift
  for point in "$@"; do
    IFS=/ read -r preset stay speed <<< "$point"
    fill m_spinPoint2 "$preset"
    fill m_editName_2 "$stay"
    fill m_editSpeed "$speed"
    click_widget "$DIALOG/.*m_btnAddPoint_2"
    want=${want:+$want,}$point
    expect_points "$cam" "$want" "$cam: point $point added"
  done
}

# set_up_cruise NAME WINDOW: on camera NAME, shown in window WINDOW, sets
# presets 1 and 2 and cruise 1 of four points, then deletes a middle
# point and the last one; the camera and the list are compared after each.
set_up_cruise() {
  local cam=$1
  set_presets "$cam" "$2"
  local want=
  add_points "$cam" 1/11/1 2/12/2 1/13/3 2/14/4
  shot "$OUT/$cam-cruise.png"
  click_box "$(wait_traced 5 cell_box m_tableTrace 1 0)"
  click_widget "$DIALOG/.*m_btnDelPoint_2"
  expect_points "$cam" 1/11/1,1/13/3,2/14/4 "$cam: the middle point 2/12/2 deleted"
  click_box "$(wait_traced 5 cell_box m_tableTrace 2 0)"
  click_widget "$DIALOG/.*m_btnDelPoint_2"
  expect_points "$cam" 1/11/1,1/13/3 "$cam: the last point 2/14/4 deleted"
  shot "$OUT/$cam-deleted.png"
  close_setup
}

# ptz_elsewhere NAME FAMILY FAC PASSWORD ARG...: another client,
# adapter-probe logged in on its own to camera NAME of the sample world
# through adapter FAMILY, sends the PTZ command of ARG... on its channel 0.
ptz_elsewhere() {
  local address port
  read -r address port < <(awk -v d="$1" '$1 == "device" && $2 == d {print $4, $5}' "$T/simdev.out")
  [ -n "$port" ] || fail "the simulator does not list $1"
  "$T/bin/adapter-probe" --adapter "$T/bin/SDK/$2/lib$2.so" --sdk-id "$3" \
    --address "$address" --port "$port" --user admin --password "$4" \
    ptz --channel 0 "${@:5}" > "$T/probe.out" 2>&1
}
# delete_elsewhere NAME PRESET: another client deletes the first point of
# cruise 1 of Hcbridge camera NAME's channel 0, which visits PRESET.
delete_elsewhere() {
  ptz_elsewhere "$1" Hcbridge 4 hvr-pass --command 38 --value "$2" --route 1 ||
    fail "adapter-probe did not delete the first point of $1: $(tr '\n' ' ' < "$T/probe.out")"
}

# stale_delete NAME WINDOW: with the set-up of camera NAME (in window
# WINDOW) open on its cruise 1/13/3, 3/14/4, 2/30/5, 1/40/6, another client
# deletes the first point; the row 2/30/5 of the list, stale now, is chosen
# and deleted: the camera and the list hold 3/14/4, 1/40/6. Another client
# deletes 3/14/4; its row, deleted, deletes nothing and is told; the camera
# and the list hold 1/40/6.
stale_delete() {
  local cam=$1
  open_setup "$2"
  click_widget "$DIALOG/.*m_btnClear"
  expect_points "$cam" "" "$cam: cruise 1 cleared"
  local want=
  add_points "$cam" 1/13/3 3/14/4 2/30/5 1/40/6
  delete_elsewhere "$cam" 1
  [ "$(camera_points "$cam")" = 3/14/4,2/30/5,1/40/6 ] ||
    fail "another client's delete left $cam with $(camera_points "$cam")"
  [ "$(dialog_points)" = "$want" ] || fail "the list changed on its own: $(dialog_points)"
  shot "$OUT/$cam-stale-list.png"
  click_box "$(wait_traced 5 cell_box m_tableTrace 2 0)"
  click_widget "$DIALOG/.*m_btnDelPoint_2"
  expect_points "$cam" 3/14/4,1/40/6 "$cam: the chosen point 2/30/5 deleted from a stale list"
  [ -z "$(widget_box m_Tips)" ] || fail "a delete that was made is told: $(widget_box m_Tips)"
  shot "$OUT/$cam-stale-deleted.png"
  delete_elsewhere "$cam" 3
  [ "$(camera_points "$cam")" = 1/40/6 ] ||
    fail "another client's delete left $cam with $(camera_points "$cam")"
  click_box "$(wait_traced 5 cell_box m_tableTrace 0 0)"
  click_widget "$DIALOG/.*m_btnDelPoint_2"
  prompt_told "The camera no longer holds this point, so nothing was deleted\. .*" \
    "$cam-point-gone"
  expect_points "$cam" 1/40/6 "$cam: a delete of a point gone elsewhere deleted nothing"
  close_setup
}

# changed_elsewhere NAME WINDOW BEFORE AFTER: another client deletes the
# first point of camera NAME's cruise 1, which holds BEFORE, leaving AFTER;
# the set-up opened again lists AFTER, and preset 2 added with stay time
# 300 typed and speed 5 goes after it, its stay time kept as 30.
changed_elsewhere() {
  local cam=$1 after=$4
  [ "$(camera_points "$cam")" = "$3" ] || fail "$cam holds $(camera_points "$cam"), not $3"
  delete_elsewhere "$cam" "${3%%/*}"
  [ "$(camera_points "$cam")" = "$after" ] ||
    fail "another client's delete left $cam with $(camera_points "$cam"), not $after"
  open_setup "$2"
  expect_points "$cam" "$after" "$cam: opened again after another client deleted its first point"
  shot "$OUT/$cam-changed-elsewhere.png"
  fill m_spinPoint2 2
  fill m_editName_2 300
  fill m_editSpeed 5
  click_widget "$DIALOG/.*m_btnAddPoint_2"
  expect_points "$cam" "$after,2/30/5" "$cam: a point added after the change elsewhere"
  shot "$OUT/$cam-added-after-change.png"
  close_setup
}

# highlighted_point NAME WINDOW: the set-up of camera NAME (in window
# WINDOW) opened on its cruise 1/21/1, 2/22/2, 3/23/3 highlights the last
# row and shows it in its inputs: Add, pressed at once, adds 3/23/3 again.
# Each Delete takes the highlighted point, the one the inputs show; once
# the last is gone the inputs start again and Delete, greyed, sends
# nothing: no prompt, and Add then adds 1/1/1. The camera is left holding
# 1/40/6.
highlighted_point() {
  local cam=$1 want=
  open_setup "$2"
  click_widget "$DIALOG/.*m_btnClear"
  expect_points "$cam" "" "$cam: cruise 1 cleared"
  add_points "$cam" 1/21/1 2/22/2 3/23/3
  close_setup
  open_setup "$2"
  expect_points "$cam" "$want" "$cam: opened on three points"
  shot "$OUT/$cam-opened-on-three.png"
  click_widget "$DIALOG/.*m_btnAddPoint_2"
  expect_points "$cam" "$want,3/23/3" "$cam: Add at once adds the highlighted point, which the inputs show"
  for left in 1/21/1,2/22/2,3/23/3 1/21/1,2/22/2 1/21/1 ""; do
    click_widget "$DIALOG/.*m_btnDelPoint_2"
    expect_points "$cam" "$left" "$cam: Delete takes the highlighted point"
  done
  shot "$OUT/$cam-all-deleted.png"
  click_widget "$DIALOG/.*m_btnDelPoint_2"
  click_widget "$DIALOG/.*m_btnAddPoint_2"
  expect_points "$cam" 1/1/1 "$cam: Delete on the empty list sent nothing; Add gives the first values"
  [ -z "$(widget_box m_Tips)" ] || fail "Delete on the empty list was told: $(widget_box m_Tips)"
  click_widget "$DIALOG/.*m_btnClear"
  expect_points "$cam" "" "$cam: cruise 1 cleared again"
  want=
  add_points "$cam" 1/40/6
  close_setup
}

# check_again NAME WINDOW EXPECT POINTS: after a restart, the set-up of
# camera NAME, shown in window WINDOW, opens and EXPECT (expect_points or
# expect_unlisted_points) finds the POINTS the camera kept.
check_again() {
  open_setup "$2"
  "$3" "$1" "$4" "$1: after a restart"
  shot "$OUT/$1-restarted.png"
  close_setup
}

# The dialog of a camera that keeps no cruise list for it: no list, no
# stay time, no speed is shown.
expect_no_list() {
  layout_trace
  for w in m_tableTrace m_editName_2 m_editSpeed; do
    [ -z "$(widget_box "$DIALOG/.*$w")" ] ||
      { shot "$OUT/$1-listed.png"; fail "$1: the set-up dialog shows $w"; }
  done
}
# Waits until camera $1 holds points $2 while the dialog shows no list;
# fails naming $3.
expect_unlisted_points() {
  local cam=$1 want=$2
  wait_until '[ "$(camera_points "$cam")" = "$want" ]' 15 || {
    shot "$OUT/points-failed.png"
    fail "$3: camera $(camera_points "$cam"), expected $want"
  }
  expect_no_list "$cam"
  echo "ok: $3: camera holds $want, the dialog lists none"
}

# set_up_unlisted_cruise NAME WINDOW: as set_up_cruise, for a camera whose
# dialog shows only the preset of a point (stay time 1, no speed kept):
# cruise 1 visits presets 1, 2, 1, 2; Delete with preset 2 chosen takes the
# first point visiting 2 (a middle one), then the last one.
set_up_unlisted_cruise() {
  local cam=$1
  set_presets "$cam" "$2"
  expect_no_list "$cam"
  local want=
  for preset in 1 2 1 2; do
    fill m_spinPoint2 "$preset"
    click_widget "$DIALOG/.*m_btnAddPoint_2"
    want=${want:+$want,}$preset/1/0
    expect_unlisted_points "$cam" "$want" "$cam: a point at preset $preset added"
  done
  shot "$OUT/$cam-cruise.png"
  fill m_spinPoint2 2
  click_widget "$DIALOG/.*m_btnDelPoint_2"
  expect_unlisted_points "$cam" 1/1/0,1/1/0,2/1/0 "$cam: the middle point at preset 2 deleted"
  click_widget "$DIALOG/.*m_btnDelPoint_2"
  expect_unlisted_points "$cam" 1/1/0,1/1/0 "$cam: the last point at preset 2 deleted"
  shot "$OUT/$cam-deleted.png"
  close_setup
}

# Under the filter hc-hvr: Root, Netbridge, Hcbridge, hc-hvr, Channel 1.
HC=$(dev_id hc-hvr)
[ -n "$HC" ] || fail "seed catalogue changed"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device hc-hvr online\$" 20 || fail "hc-hvr not online"
open_channel_one hc-hvr "$HC" 4 0
set_up_cruise hc-hvr 0
open_setup 0
FIRST_SIZE=$(dialog_size)
close_setup
changed_elsewhere hc-hvr 0 1/11/1,1/13/3 1/13/3
stale_delete hc-hvr 0
# Under the filter mb-ipc: Root, the three family groups, mb-ipc, Channel 1.
MB=$(dev_id mb-ipc)
[ -n "$MB" ] || fail "seed catalogue changed"
wait_for_line "$LOG" "^info zorv.ui.live: device mb-ipc online\$" 20 || fail "mb-ipc not online"
activate_window 1
open_channel_one mb-ipc "$MB" 5 1
set_up_unlisted_cruise mb-ipc 1
# Back on hc-hvr after a dialog without a list: the size of the first opening.
activate_window 0
open_setup 0
[ "$(dialog_size)" = "$FIRST_SIZE" ] || {
  shot "$OUT/hc-hvr-resized.png"
  fail "the set-up opened on hc-hvr after mb-ipc is $(dialog_size), at first $FIRST_SIZE"
}
shot "$OUT/hc-hvr-after-unlisted.png"
echo "ok: hc-hvr's set-up after mb-ipc's has its first size ($FIRST_SIZE)"
close_setup

# SIGTERM closes the client as the operator's close does, at its pace.
kill "$A"
wait_exit "$A" 60
[ "$RC" != timeout ] || fail "the client did not end"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device hc-hvr online\$" 20 || fail "hc-hvr not online again"
open_channel_one hc-hvr "$HC" 4 0
check_again hc-hvr 0 expect_points 1/40/6
highlighted_point hc-hvr 0
wait_for_line "$LOG" "^info zorv.ui.live: device mb-ipc online\$" 20 || fail "mb-ipc not online again"
activate_window 1
open_channel_one mb-ipc "$MB" 5 1
check_again mb-ipc 1 expect_unlisted_points 1/1/0,1/1/0
# After the restart the client knows no point of mb-ipc's cruise, and the
# camera cannot list it: a Delete still goes, and is told as unchecked,
# whether the camera held a point at that preset (1) or not (2).
open_setup 1
UNCHECKED="This camera cannot list its cruises, and this client knows of no point of this cruise at this preset\. .*"
fill m_spinPoint2 2
click_widget "$DIALOG/.*m_btnDelPoint_2"
prompt_told "$UNCHECKED" mb-ipc-unchecked
expect_unlisted_points mb-ipc 1/1/0,1/1/0 "mb-ipc: a preset the cruise does not visit"
fill m_spinPoint2 1
click_widget "$DIALOG/.*m_btnDelPoint_2"
prompt_told "$UNCHECKED" mb-ipc-unchecked-held
expect_unlisted_points mb-ipc 1/1/0 "mb-ipc: a point held from before the restart"
# Presets leave the camera when deleted, without a word: 2, set before the
# restart, 7, set by another client, and 3, added now.
ptz_elsewhere mb-ipc Modelbridge 13 mb-pass --command 12 --value 7 ||
  fail "adapter-probe did not set preset 7 on mb-ipc: $(tr '\n' ' ' < "$T/probe.out")"
fill m_spinPoint 3
fill m_editName "Point 3"
click_widget "$DIALOG/.*m_btnAddPoint"
wait_until '[ "$(camera_presets mb-ipc)" = 1,2,3,7 ]' 10 ||
  fail "mb-ipc holds presets $(camera_presets mb-ipc), not 1,2,3,7"
for p in 2 7 3; do
  fill m_spinPoint "$p"
  click_widget "$DIALOG/.*m_btnDelPoint"
  wait_until '[[ ",$(camera_presets mb-ipc)," != *",$p,"* ]]' 10 || {
    shot "$OUT/mb-ipc-preset-kept.png"
    fail "mb-ipc kept preset $p after its Delete (it holds $(camera_presets mb-ipc))"
  }
  caught_up "the Delete of preset $p"
  [ -z "$(widget_box m_Tips)" ] || {
    shot "$OUT/mb-ipc-preset-told.png"
    fail "the Delete of mb-ipc's preset $p was told: $(widget_box m_Tips)"
  }
done
[ "$(camera_presets mb-ipc)" = 1 ] || fail "mb-ipc holds presets $(camera_presets mb-ipc), not 1"
expect_unlisted_points mb-ipc 1/1/0 "mb-ipc: the presets deleted, the cruise kept"
shot "$OUT/mb-ipc-presets-deleted.png"
close_setup

# With hc-hvr gone (dropped, its answers garbled so that it cannot log in
# again), the set-up opened on its window is told that the device is not
# online, and the list keeps the points read before. A point added is told,
# once, the same way.
ctl misbehave hc-hvr garbage
ctl drop hc-hvr
wait_for_line "$LOG" "^info zorv.ui.live: device hc-hvr offline\$" 20 || fail "hc-hvr not seen offline"
open_setup 0
prompt_told "The device is not online\." hc-hvr-unread
expect_points hc-hvr 1/40/6 "hc-hvr: opened while the camera was away"
fill m_spinPoint2 2
click_widget "$DIALOG/.*m_btnAddPoint_2"
prompt_told "The device is not online\." hc-hvr-add-away
layout_trace
[ -z "$(widget_box m_Tips)" ] || fail "an add while hc-hvr is away is told twice"
expect_points hc-hvr 1/40/6 "hc-hvr: a point added while the camera was away"
close_setup
ctl misbehave hc-hvr none
echo "ok: the set-up dialog and the camera agree on every point (screenshots in $OUT)"
