#!/usr/bin/env bash
# The live page's tools in the real client against the sample world, logged
# in as admin: talk started and stopped from the device tree's menu (the
# device receives G.711 bytes, then no more); the device's remote
# configuration screens, a channel name saved there and read back, and
# shown in the tree after "Refresh channel names"; a playing channel saved
# into a new video group from the window menu (an organisation group's name
# refused, the dialog kept open and the name mended there), shown in the
# tree at once and again after the client was started anew.
# Usage: livetools_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
NB=$(dev_id nb-dvr)
[ -n "$NB" ] || fail "seed catalogue changed"
# "Save as video group" is offered while the global settings switch video
# groups on.
sed -i '/^videogroup=/d; s/^\[Login\]$/[Login]\nvideogroup=true/' "$T/User/Config.ini"

start_world_for_catalogue "$WORLD" "$DATA"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"
tree_geometry

# Under the filter "nb-dvr" the rows are: Root, Netbridge, nb-dvr, its
# channels, then the other groups.
DEVICE_ROW=2
device_menu() {
  local before
  before=$(client_windows)
  xdotool mousemove $((SPX + SPW / 2)) "$(row_y $DEVICE_ROW)" click 3
  menu_after "$A" "$before" > /dev/null || { shot "$OUT/no-device-menu.png"; fail "no menu on nb-dvr"; }
}
# The menu of a logged-in Netbridge recorder: Remote configuration,
# Synchronise time, Start (Stop) talk, Refresh channel names, the opens.
choose() { xdotool key --clearmodifiers $(printf 'Down %.0s' $(seq 1 "$1")) Return; }
talk_bytes() { ctl talk nb-dvr; echo "${CTL_ANSWER#OK }"; }

# ---- 1. Talk from the tree ------------------------------------------------
filter_tree nb-dvr
device_menu
shot "$OUT/device-menu.png"
choose 3
bytes=0
for _ in $(seq 1 50); do
  bytes=$(talk_bytes)
  [ "$bytes" -gt 0 ] && break
  sleep 0.2
done
[ "$bytes" -gt 0 ] || fail "talk started from the tree: the device received no G.711 bytes"
device_menu
shot "$OUT/device-menu-talking.png"
choose 3
# Stopped: the count stands still for two seconds (a running talk sends
# every 20 ms).
talk_still() { local a; a=$(talk_bytes); sleep 2; before=$(talk_bytes); [ "$before" = "$a" ]; }
wait_until talk_still 20 || fail "talk stopped from the tree: the device still receives bytes"
echo "ok: talk from the tree reached nb-dvr ($before G.711 bytes) and stopped"

# ---- 2. Remote configuration: a channel name saved and read back ---------
# The "Channel names" tab, its first name cell, Read and Save, and the main
# window's "Live view" tab, where the client traces them (xwindows.sh).
device_menu
choose 1
# The summary shows what the device told: its kind.
wait_widget 'ConfigureSummary/QLabel' 10 DVR > /dev/null ||
  { shot "$OUT/remote-device-failed.png"; fail "the remote configuration screens show no device summary"; }
shot "$OUT/remote-device.png"
TAB=$(tab_box ConfigureScreens/qt_tabwidget_tabbar 'Channel names')
[ -n "$TAB" ] || fail "the remote configuration screens show no Channel names tab"
click_box "$TAB"
click_widget ConfigureNames/ConfigureReadNames
CELL=$(wait_traced 10 cell_box ConfigureNames/ConfigureNameTable 0 0) ||
  { shot "$OUT/remote-names-failed.png"; fail "Read showed no channel names"; }
# Opens the first name cell's editor, which takes the keys.
name_cell() {
  click_box "$CELL" 1 2
  wait_widget 'ConfigureNameTable/.*LineEdit' 10 > /dev/null || fail "no editor on the first name cell"
  press_in "$WM" ctrl+a BackSpace || fail "the main window went before the name was typed"
}
name_cell
xdotool type --delay 30 "Gate"
xdotool key Return
click_widget ConfigureNames/ConfigureSaveNames
wait_widget ConfigureNames/ConfigureStatus 10 'Done\.' > /dev/null ||
  { shot "$OUT/remote-saved-failed.png"; fail "Save did not tell it was done"; }
shot "$OUT/remote-saved.png"
name_cell
xdotool key --clearmodifiers Return
click_widget ConfigureNames/ConfigureReadNames  # Read again
wait_item ConfigureNames/ConfigureNameTable Gate 10 > /dev/null ||
  { shot "$OUT/remote-names-failed.png"; fail "Read again did not show the saved name"; }
shot "$OUT/remote-names.png"
# The tree reads the names from the device: its first channel is now
# "Gate", a shorter text than "Channel 1" was. (The name filter matches
# devices, not channels.)
click_widget tabpage_Monitor
wait_until '[ -z "$(layout_trace; widget_box ConfigureScreens)" ]' 10 ||
  fail "the Live view tab did not close the remote configuration screens"
filter_tree nb-dvr
# The pointer off the rows, which are pictured once drawn without its hover.
xdotool mousemove $((SPX + SPW / 2)) $((SPY + SPH - 10))
wait_until panel_still 20 || fail "the side panel was not drawn still (last change: $PANEL_DIFF)"
shot "$T/names-before.png"
before=$(row_ink_width "$T/names-before.png" $((DEVICE_ROW + 1)))
device_menu
choose 4
xdotool mousemove $((SPX + SPW / 2)) $((SPY + SPH - 10))
gate_in_tree() {
  shot "$OUT/tree-gate.png"
  after=$(row_ink_width "$OUT/tree-gate.png" $((DEVICE_ROW + 1)))
  [ "$after" -gt 10 ] && [ "$after" -lt $((before - 15)) ]
}
wait_until gate_in_tree 20 ||
  fail "the name saved on the remote configuration screens did not reach the tree ($before, $after)"
echo "ok: a channel name saved on the remote configuration screens reads back into the tree"

# ---- 3. A new video group from the window menu ---------------------------
# Every group shows under any filter; a device only under its name.
filter_tree "zzzz"
none=$(tree_rows "$T/filter.png")
filter_tree nb-dvr
mapfile -t P4 < <(panes 4)
[ "${#P4[@]}" = 4 ] || fail "expected 4 panes, saw ${#P4[@]}"
read -r px py pw ph <<< "${P4[0]}"
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
opened=$(grep -c "open device $NB channel 0 " "$LOG" || true)
xdotool mousemove $((SPX + SPW / 2)) "$(row_y $((DEVICE_ROW + 1)))"
sleep 0.2
xdotool click --repeat 2 --delay 80 1
wait_for_line "$LOG" "open device $NB channel 0 stream [12] into window 0\$" 10 ||
  fail "a double click on nb-dvr channel 1 opened nothing"
picture_moves gate-plays "${P4[0]}" || fail "nb-dvr channel 1 does not play in window 0"
# save_as_video_group NAME SHOT: the window menu's "Save as video group"
# on window 0, NAME typed into its dialog (pictured as SHOT), then Return.
save_as_video_group() {
  local before
  before=$(client_windows)
  xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 3
  menu_after "$A" "$before" > /dev/null || { shot "$OUT/no-window-menu.png"; fail "no menu on window 0"; }
  shot "$OUT/window-menu.png"
  # "Save as video group" is the menu's last entry.
  xdotool key --clearmodifiers Up Return
  # The dialog: the client's small top-level window; its name field has the
  # focus.
  local dialog= w
  for _ in $(seq 1 30); do
    for w in $(xdotool search --onlyvisible --pid "$A" 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || true)"
      [ "$WIDTH" -ge 200 ] && [ "$WIDTH" -le 400 ] && [ "$HEIGHT" -ge 100 ] &&
        [ "$HEIGHT" -le 260 ] && [ "$(xwininfo -id "$w" | awk '/Absolute upper-left X/{print $4}')" -gt 0 ] &&
        dialog=$w
    done
    [ -n "$dialog" ] && break
    sleep 0.2
  done
  [ -n "$dialog" ] || fail "no video group dialog"
  DIALOG=$dialog
  type_group_name "$1" "$2"
}
# type_group_name NAME SHOT: NAME typed over what the dialog DIALOG holds
# (pictured as SHOT), then Return.
type_group_name() {
  press_in "$DIALOG" ctrl+a || fail "the video group dialog went before its name was typed"
  xdotool type --delay 30 "$1"
  shot "$OUT/$2.png"
  xdotool key Return
}
# What a video group's save may change in data.xml: the groups, the video
# groups' entries and the id counter (other pages' changes may be saved
# meanwhile).
groups_in_file() { grep -oE '<(GlobalID|Org|Video) [^>]*' "$DATA" || true; }
# An organisation group's name is refused, in words, and nothing is saved.
before=$(groups_in_file)
save_as_video_group "Netbridge" group-dialog-name-in-use
prompt_told "Another group already has this name\." video-group-name-in-use
[ "$(groups_in_file)" = "$before" ] ||
  fail "a refused video group name changed data.xml: $(grep -o 'OrgName="[^"]*"' "$DATA" | tr '\n' ' ')"
echo "ok: Save as video group refuses an organisation group's name, in words"
# The refused name stays in its dialog: the operator mends it there.
window_shown "$DIALOG" || fail "the refused video group name closed its dialog"
type_group_name "Stairs" group-dialog
wait_until "grep -q 'OrgName=\"Stairs\" OrgType=\"1\"' '$DATA'" 10 || fail "the video group was not saved"
filter_tree ""
shot "$OUT/video-group.png"
filter_tree "Stairs"
[ "$(tree_rows "$T/filter.png")" -gt "$none" ] || fail "the saved video group is not in the tree"
# SIGTERM closes the client as the operator's close does, at its pace.
kill "$A"
wait_exit "$A" 60
[ "$RC" != timeout ] || fail "the client did not end"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online again"
tree_geometry
filter_tree "Stairs"
shot "$OUT/video-group-restarted.png"
[ "$(tree_rows "$T/filter.png")" -gt "$none" ] ||
  fail "the video group is gone after the client started anew"
echo "ok: a channel saved into a new video group shows in the tree, also after a restart"
