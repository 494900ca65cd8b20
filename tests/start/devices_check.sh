#!/usr/bin/env bash
# The device and settings pages end to end: the client against the sample
# world with a catalogue that holds only its root group. The LAN search of
# the Devices tab finds the Netbridge devices; the first is ticked, added
# through the device dialog with its password, comes online in the live
# tree and one of its channels plays; another found device is re-addressed
# without a gateway. A setting changed and saved on the Settings tab is
# still set after the program's own restart. Without the adapter of
# manufacturer code 0, select all of every manufacturer adds every found
# device straight into the root group.
# Usage: devices_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$3"
LOG=$T/client.err
FAIL_LOGS=("$LOG:40" "$T/simdev.out:20")
rm -f "$OUT"/*.png

copy_run_tree "$RUN" User
root_only_catalogue "$T/User/admin/data.xml"
# The simulator on ports of its own; the search asks its directory.
start_world "$WORLD" --ephemeral
CHECK_LOG_RULES='zorv.ui.main.info=true;zorv.ui.devices.info=true'
start_client_and_login

shot() { import -window root "$1"; }
source "$(dirname "$0")/panes.sh"
lines() { grep -c -- "$1" "$LOG" || true; }
# Buttons, fields and rows are clicked where the client traces them
# (xwindows.sh): the main window changes its size with the page shown.
open_tab tabpage_DevManage CDeviceManagePage
wait_for_line "$LOG" "managed devices: 0 rows" 5 || fail "the device table was not filled"

# ---- 1. LAN search and the found device added --------------------------
click_widget 'CDeviceAddPage/(.*/)?m_btnsearch'
wait_for_line "$LOG" "search ended: [1-9][0-9]* rows" 20 || fail "the search did not end"
grep -q "search ended: 6 rows" "$LOG" || fail "expected the 6 Netbridge devices: $(grep 'search ended' "$LOG")"
# The tick at the left of the first cell of nb-dvr's row (127.0.1.1).
TICK=$(wait_item m_searchtableWidget '127\.0\.1\.1' 5 0) || fail "no search row for 127.0.1.1"
shot "$OUT/devices-search.png"
read -r x y _ h <<< "$TICK"
xdotool mousemove $((x + 10)) $((y + h / 2)); sleep 0.2; xdotool click 1
click_widget 'CDeviceAddPage/(.*/)?m_btnadd_all'
WD=$(named_window "$A" '^Add a device$') ||
  { shot "$OUT/devices-add-missing.png"; fail "no device dialog for the ticked row"; }
wait_widget 'DeviceInfoPage/(.*/)?m_passWord' 10 > /dev/null || fail "the device dialog shows no password field"
shot "$OUT/devices-add-found.png"
click_widget 'DeviceInfoPage/(.*/)?m_passWord'
xdotool type --delay 30 admin123
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_for_line "$LOG" "found devices added: 1 of 1" 10 || fail "the found device was not added"
wait_for_line "$LOG" "^info zorv.ui.live: device 127.0.1.1 online\$" 20 || fail "the added device is not online"
for _ in $(seq 1 50); do
  grep -q 'Adress="127.0.1.1"' "$T/User/admin/data.xml" && break
  sleep 0.1
done
grep -q 'Adress="127.0.1.1".*OrgID="1"' "$T/User/admin/data.xml" || fail "data.xml: $(cat "$T/User/admin/data.xml")"
wait_item m_tableWidget '127\.0\.1\.1' 10 > /dev/null || fail "the device table does not list 127.0.1.1"
shot "$OUT/devices-page.png"
echo "ok: the LAN search lists 6 devices; nb-dvr added through the device dialog, in data.xml and online"

# ---- 1b. A found device re-addressed without a gateway --------------------
# nb-nvr's row (127.0.1.3) double-clicked: the network dialog, its password,
# a new address and no gateway (a LAN without a router).
CELL=$(wait_item m_searchtableWidget '127\.0\.1\.3' 5 2) || fail "no search row for 127.0.1.3"
click_box "$CELL" 1 2
WN=$(named_window "$A" '^Network settings of the device$') ||
  { shot "$OUT/devices-network-missing.png"; fail "no network dialog for nb-nvr's row"; }
# Field $1 of the network dialog emptied, then given text $2.
set_field() {
  click_widget "CChangeDeviceNetWidget/(.*/)?$1"
  xdotool key --clearmodifiers ctrl+a BackSpace
  [ -z "$2" ] || xdotool type --delay 30 "$2"
}
set_field m_edPassWord nvr-pass
set_field m_edIp 127.0.1.33
set_field m_edGateWay ""
caught_up
shot "$OUT/devices-network.png"
click_widget 'CChangeDeviceNetWidget/(.*/)?m_btnOk'
wait_for_line "$LOG" "network change of 127.0.1.3 to 127.0.1.33 gateway 0.0.0.0 result 0" 20 ||
  { shot "$OUT/devices-network-failed.png"; fail "nb-nvr was not re-addressed without a gateway: $(grep 'network change' "$LOG" || true)"; }
wait_item m_searchtableWidget '127\.0\.1\.33' 5 > /dev/null ||
  fail "the search table does not show nb-nvr's new address"
echo "ok: a found device is re-addressed with no gateway"

# ---- 2. One of its channels plays ---------------------------------------
open_tab tabpage_Monitor CDisplayWidget
# The tree's name filter lies above its first row (the root group); the
# device found by it shows with its channels.
TREE=$(wait_widget m_devTreeView 5) || fail "no live tree"
ROOT=$(wait_item m_devTreeView Root 5) || fail "no root group in the live tree"
read -r tx ty tw _ <<< "$TREE"
read -r _ ry _ _ <<< "$ROOT"
xdotool mousemove $((tx + tw / 3)) $(((ty + ry) / 2)) click 1
sleep 0.2
xdotool type --delay 20 "127.0.1.1"
ROW=$(wait_item m_devTreeView 'Root/127\.0\.1\.1/Channel 1' 10) ||
  { shot "$OUT/live-tree.png"; fail "the live tree shows no Channel 1 of the added device"; }
read -r x y <<< "$(centre "$ROW")"
xdotool mousemove "$x" "$y"
sleep 0.2
xdotool click --repeat 2 --delay 80 1
wait_for_line "$LOG" "open device [0-9]* channel 0 stream [12] into window 0\$" 10 ||
  { shot "$OUT/live-click.png"; fail "a double click on Channel 1 opened nothing"; }
# Window 0's picture: not flat, and changing between two grabs.
mapfile -t P4 < <(panes 4)
[ "${#P4[@]}" = 4 ] || { shot "$OUT/live-panes-failed.png"; fail "expected 4 panes, saw ${#P4[@]}"; }
picture_moves live-channel "${P4[0]}" || fail "Channel 1 of the added device shows no moving picture"
echo "ok: Channel 1 of the added device plays in window 0"

# ---- 3. A setting saved, kept over the restart ---------------------------
open_tab tabpage_SystemManage CSystemManagePage
# The mean grey of the "Pop up the e-map" box's indicator, at its left.
box() {
  local b x y h
  b=$(wait_widget m_ckEmap 5) || fail "no e-map box on the settings page"
  read -r x y _ h <<< "$b"
  shot "$T/box.png"
  convert "$T/box.png" -crop "16x16+$x+$((y + h / 2 - 8))" +repage -colorspace gray -format '%[fx:mean]' info:
}
# The box as painted: two readings alike, a moment apart.
settled_box() {
  local a b
  a=$(box)
  for _ in $(seq 1 20); do
    sleep 0.3
    b=$(box)
    [ "$a" = "$b" ] && { echo "$b"; return 0; }
    a=$b
  done
  return 1
}
before=$(settled_box) || fail "the e-map box did not settle on the settings page"
shot "$OUT/settings.png"
click_widget m_ckEmap
click_widget 'CSystemManagePage/(.*/)?m_btnOK'
# Only the e-map option changed (the stored 1 MB minimum, shown as 1 GB,
# is no storage change): saved, and the backup program's restart not asked.
wait_until "grep -q '^PopEmap=true' '$T/User/admin/Config.ini'" 10 || fail "the setting was not saved"
WQ=$(new_window "$A" '^Prompt$' 2) && { shot "$OUT/settings-asked.png"; fail "OK asked though no storage setting changed"; }
click_widget 'CSystemManagePage/(.*/)?m_btnRestart'
WQ=$(new_window "$A" '^Prompt$' 30) || fail "no restart question"
answer_window "$WQ" Return
wait_exit "$A" 60
[ "$RC" = $((773 % 256)) ] || fail "the restart ended with $RC"
NEW=
for _ in $(seq 1 50); do
  NEW=$(pgrep -f "^$T/bin/Zorv3 -Auto" | head -n 1 || true)
  [ -n "$NEW" ] && break
  sleep 0.1
done
[ -n "$NEW" ] || fail "no new process after the restart"
PIDS+=("$NEW")
A=$NEW
wl=$(window_of "$NEW") || fail "the new process shows no login dialog"
press_in "$wl" Return || fail "the login dialog went before its Return"
WM=$(main_window "$NEW" "$wl") || fail "no main window after the restart"
open_tab tabpage_SystemManage CSystemManagePage
# Read until the box shows checked, or give up after the deadline.
wait_until 'after=$(box); awk -v b="$before" -v a="$after" "BEGIN { exit !(a < b - 0.03) }"' 15 ||
  fail "the e-map box is not checked after the restart ($before before, $after after)"
shot "$OUT/settings-after-restart.png"
echo "ok: the saved setting is shown again after the restart"

# ---- 4. Select all of every manufacturer, with no adapter of code 0 ----------
# Without Netbridge (code 0) its manufacturer choice is hidden; "ALL",
# select all and Add put every found device straight into the root group.
kill -9 "$A"
wait_exit "$A" 10
sed -i -e '/Netbridge\/libNetbridge.so/d' -e 's/<Total Number="3">/<Total Number="2">/' "$T/bin/SDK/SDKInfo.xml"
grep -q Netbridge "$T/bin/SDK/SDKInfo.xml" && fail "SDKInfo.xml still names Netbridge"
start_client_and_login
open_tab tabpage_DevManage CDeviceManagePage
click_widget 'CDeviceAddPage/(.*/)?radio_All'
click_widget 'CDeviceAddPage/(.*/)?m_btnsearch'
wait_for_line "$LOG" "search ended: [0-9]* rows" 30 || fail "the search without Netbridge did not end"
grep -q "search ended: 5 rows" "$LOG" ||
  fail "expected the 5 Hcbridge and Modelbridge devices: $(grep 'search ended' "$LOG")"
click_widget 'CDeviceAddPage/(.*/)?m_ckAll'
caught_up
shot "$OUT/devices-select-all.png"
click_widget 'CDeviceAddPage/(.*/)?m_btnadd_all'
wait_for_line "$LOG" "found devices added: 5 of 5" 20 ||
  { shot "$OUT/devices-select-all-failed.png"; fail "select all of every manufacturer added nothing: $(grep 'found devices added' "$LOG" || true)"; }
for a in 127.0.1.11 127.0.1.12 127.0.1.13 127.0.1.21 127.0.1.22; do
  for _ in $(seq 1 50); do
    grep -q "Adress=\"$a\"" "$T/User/admin/data.xml" && break
    sleep 0.1
  done
  grep -q "Adress=\"$a\".*OrgID=\"1\"" "$T/User/admin/data.xml" ||
    fail "$a is not in the root group of data.xml: $(cat "$T/User/admin/data.xml")"
  wait_item m_tableWidget "$a" 10 > /dev/null || fail "the device table does not list $a"
done
shot "$OUT/devices-select-all-added.png"
echo "ok: with no code-0 adapter, select all of every manufacturer adds the 5 found devices (screenshots in $OUT)"

# ---- 5. A group renamed in the group editor ---------------------------------
# The name dialog starts from the group's name (End, then "2", gives
# "Root2"), and the new name reaches data.xml within seconds, as a device's
# change does.
b=$(wait_item m_groupTree Root 5) || { shot "$OUT/no-group-tree.png"; fail "no Root group in the group editor"; }
click_box "$b" 3
b=$(wait_item QMenu "Edit group" 5) || { shot "$OUT/no-group-menu.png"; fail "no 'Edit group' entry"; }
click_box "$b"
wait_widget m_lbGroupName 5 > /dev/null || { shot "$OUT/no-group-dialog.png"; fail "no group name dialog"; }
WG=$(named_window "$A" '^Group$') || { shot "$OUT/no-group-dialog.png"; fail "no group name window"; }
shot "$OUT/group-rename.png"
press_in "$WG" End 2 Return || fail "the group name dialog went before its keys"
wait_until "grep -q 'OrgName=\"Root2\"' '$T/User/admin/data.xml'" 8 ||
  fail "the renamed group is not in data.xml as Root2: $(grep -o 'OrgName="[^"]*"' "$T/User/admin/data.xml" | tr '\n' ' ')"
echo "ok: the group editor's rename starts from the group's name and reaches data.xml at once"

# ---- 6. A group name in use, or blank, is refused, and the reason told -----
# "Yard" is added below the root; a second "Yard", and renaming Yard to the
# root's name, are each refused with the reason, and data.xml keeps one
# group of each name. A name of spaces only and "Yard " (a space after it)
# are refused as well, and so is a name of 64 letters (the field holds 63
# bytes); data.xml stays as it was.
# group_action ROW ENTRY SHOT: the group editor's menu on row ROW (a path of
# tree texts), entry ENTRY chosen; SHOT names the picture of a failure.
group_action() {
  local b
  b=$(wait_item m_groupTree "$1" 5) || { shot "$OUT/no-group-$3.png"; fail "no group row $1"; }
  click_box "$b" 3
  b=$(wait_item QMenu "$2" 5) || { shot "$OUT/no-group-menu-$3.png"; fail "no '$2' entry"; }
  click_box "$b"
}
# names_in_file NAME: how many groups data.xml names NAME.
names_in_file() { grep -o "OrgName=\"$1\"" "$T/User/admin/data.xml" | wc -l; }
# refusal_told SHOT: the prompt tells that the name is in use; shot, then OK.
refusal_told() { prompt_told "Another group already has this name\." "$1"; }
# name_dialog_kept SHOT: the group name dialog is still open after its
# refusal (to mend the name there); cancelled.
name_dialog_kept() {
  wait_widget 'CGroupAddDialog/m_btnCancel' 5 > /dev/null ||
    { shot "$OUT/$1-closed.png"; fail "the group name dialog closed with its refusal ($1)"; }
  click_widget 'CGroupAddDialog/m_btnCancel'
  wait_until '[ -z "$(layout_trace; widget_box CGroupAddDialog/m_btnCancel)" ]' 5 ||
    fail "the group name dialog did not close ($1)"
}
# add_named NAME SHOT: the add below the root given NAME as typed.
add_named() {
  group_action Root2 "Add group" "$2"
  wait_widget m_lbGroupName 5 > /dev/null || fail "no group name dialog for $2"
  xdotool type --delay 30 "$1"
  xdotool key Return
}
add_named Yard add
wait_until "grep -q 'OrgName=\"Yard\"' '$T/User/admin/data.xml'" 8 || fail "the group Yard is not in data.xml"
add_named Yard add-again
refusal_told group-add-name-in-use
name_dialog_kept group-add-name-in-use
group_action Root2/Yard "Edit group" rename
wait_widget m_lbGroupName 5 > /dev/null || fail "no group name dialog for the rename"
xdotool type --delay 30 Root2
xdotool key Return
refusal_told group-rename-name-in-use
name_dialog_kept group-rename-name-in-use
wait_item m_groupTree Root2/Yard 5 > /dev/null || fail "the refused rename changed the tree"
[ "$(names_in_file Yard)" = 1 ] && [ "$(names_in_file Root2)" = 1 ] ||
  fail "data.xml: $(grep -o 'OrgName="[^"]*"' "$T/User/admin/data.xml" | tr '\n' ' ')"
cp "$T/User/admin/data.xml" "$T/data-named.xml"
add_named "   " group-add-blank
prompt_told "Enter a group name\." group-add-blank
name_dialog_kept group-add-blank
add_named "Yard " group-add-trailing-space
refusal_told group-add-trailing-space
name_dialog_kept group-add-trailing-space
# One letter more than the name field holds: refused with what fits.
add_named "$(printf 'Yard%.0s' $(seq 1 16))" group-add-too-long
prompt_told "The group name is too long: only its first 63 characters fit\." group-add-too-long
name_dialog_kept group-add-too-long
group_action Root2/Yard "Edit group" rename-blank
wait_widget m_lbGroupName 5 > /dev/null || fail "no group name dialog for the blank rename"
xdotool type --delay 30 "  "
xdotool key Return
prompt_told "Enter a group name\." group-rename-blank
name_dialog_kept group-rename-blank
wait_item m_groupTree Root2/Yard 5 > /dev/null || fail "the refused blank rename changed the tree"
cmp -s "$T/data-named.xml" "$T/User/admin/data.xml" ||
  fail "a refused name changed data.xml: $(grep -o 'OrgName="[^"]*"' "$T/User/admin/data.xml" | tr '\n' ' ')"
echo "ok: a group name in use, with a space after it, blank or too long is refused on add and on rename, with the reason"

# ---- 7. The root group deleted, then a device added -------------------------
# Deleting the root empties it (its sub-groups and devices go) and keeps it,
# in the tree and in data.xml; a device added by hand afterwards goes into it.
group_action Root2 "Delete group" delete-root
wait_widget m_Tips 10 ".*sub-groups and devices.*" > /dev/null || { shot "$OUT/no-delete-question.png"; fail "no delete question"; }
click_widget m_OKBtn
wait_until "! grep -q '<Device ' '$T/User/admin/data.xml'" 8 ||
  fail "the root's devices are still in data.xml: $(grep -c '<Device ' "$T/User/admin/data.xml")"
grep -q '<Org ID="1" OrgID="0" OrgName="Root2" OrgType="0" />' "$T/User/admin/data.xml" ||
  fail "data.xml keeps no empty root group: $(cat "$T/User/admin/data.xml")"
wait_item m_groupTree Root2 5 > /dev/null || fail "the group editor lost the root"
wait_item m_groupTree Root2/Yard 1 > /dev/null && fail "Yard is still in the group editor"
shot "$OUT/group-root-deleted.png"
click_widget 'CDeviceAddPage/(.*/)?m_btnAdd'
WD=$(named_window "$A" '^Add a device$') ||
  { shot "$OUT/no-add-dialog.png"; fail "no device dialog after the root was deleted"; }
# Field $1 of the device dialog emptied, then given text $2.
device_field() {
  click_widget "DeviceInfoPage/(.*/)?$1"
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 30 "$2"
}
device_field m_devName hc-dvr
device_field m_devIp 127.0.1.11
device_field m_devPort 8000
caught_up
shot "$OUT/device-add-after-root-delete.png"
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'Adress=\"127.0.1.11\".*OrgID=\"1\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/device-add-after-root-delete-failed.png"; fail "the device was not added into the root: $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
wait_item m_tableWidget 'hc-dvr' 5 > /dev/null || fail "the device table does not list the added device"
shot "$OUT/device-added-after-root-delete.png"
echo "ok: the root group deleted stays, emptied, and takes the next device (screenshots in $OUT)"

# ---- 8. LAN search against the managed sample catalogue ---------------------
# The sample catalogue manages every device of the sample world, nb-nvr by
# its serial number, nb-ipc as "localhost" and nb-p2p by its cloud id. While
# the search runs, nb-ipc and nb-p2p answer no login, so only their own
# reports could tell them: their rows come unmarked, every other row as
# managed. Once both have logged in (and reported where they were reached
# and their serial numbers), select all and Add add nothing, mark their rows
# and name them in the notice.
source "$(dirname "$0")/livepage.sh"
kill -9 "$A"
wait_exit "$A" 10
cp "$RUN/bin/SDK/SDKInfo.xml" "$T/bin/SDK/SDKInfo.xml"
cp "$RUN/User/admin/data.xml" "$T/User/admin/data.xml"
point_catalogue_at_world "$T/User/admin/data.xml"
MANAGED=$(grep -c '<Device ' "$T/User/admin/data.xml")
ctl misbehave nb-ipc garbage
ctl misbehave nb-p2p garbage
# Both cloud login types offered, so that nb-p2p's cloud id can be edited
# (section 10) and a device of the other cloud kind added (section 11).
printf '\n[P2P]\np2p=3\n' >> "$T/User/Config.ini"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-nvr online\$" 30 || fail "nb-nvr did not come online"
open_tab tabpage_DevManage CDeviceManagePage
click_widget 'CDeviceAddPage/(.*/)?radio_All'
click_widget 'CDeviceAddPage/(.*/)?m_btnsearch'
wait_for_line "$LOG" "search ended: [0-9]* rows" 30 || fail "the search of the sample world did not end"
grep -q "search ended: 11 rows, 9 managed" "$LOG" ||
  { shot "$OUT/devices-managed-search-failed.png"; fail "expected 11 rows, 9 of them managed: $(grep 'search ended' "$LOG" | tail -n 1)"; }
shot "$OUT/devices-managed-search.png"
ctl misbehave nb-ipc none
ctl misbehave nb-p2p none
wait_for_line "$LOG" "^info zorv.ui.live: device nb-ipc online\$" 60 || fail "nb-ipc did not come online"
wait_for_line "$LOG" "^info zorv.ui.live: device nb-p2p online\$" 60 || fail "nb-p2p did not come online"
click_widget 'CDeviceAddPage/(.*/)?m_ckAll'
click_widget 'CDeviceAddPage/(.*/)?m_btnadd_all'
hold_notices
wait_for_line "$LOG" "found devices added: 0 of 2 refused: 2" 20 ||
  { shot "$OUT/devices-managed-add-failed.png"; fail "select all of the sample world added or refused otherwise: $(grep 'found devices added' "$LOG" | tail -n 1)"; }
wait_widget textEdit 15 ".*Not added:.*managed as nb-ipc.*" > /dev/null &&
  wait_widget textEdit 1 ".*Not added:.*managed as nb-p2p.*" > /dev/null ||
  { shot "$OUT/devices-managed-no-notice.png"; fail "the notice does not name nb-ipc and nb-p2p as managed"; }
risen_notice "$A" > /dev/null || fail "the notice has no window or did not rise into place"
shot "$OUT/devices-managed-refused.png"
[ "$(grep -c '<Device ' "$T/User/admin/data.xml")" = "$MANAGED" ] ||
  fail "select all of the sample world added devices: $(grep -o 'Adress="[^"]*"' "$T/User/admin/data.xml" | tr '\n' ' ')"
echo "ok: against the sample catalogue, select all and Add add no managed device and the notice names nb-ipc and nb-p2p"

# ---- 9. The same devices typed in again by hand -----------------------------
# nb-nvr, managed by its serial number, typed in at the address and port its
# look-up found; nb-ipc, managed as "localhost", typed in as 127.0.0.1;
# nb-p2p, stored with a port, typed in by its cloud id (which takes none).
# Each is refused with the managed device named, the dialog stays open, and
# data.xml keeps its devices.
# listener NAME: "HOST PORT" where the simulated device NAME listens.
listener() { awk -v n="$1" '$1 == "device" && $2 == n { print $4, $5; exit }' "$T/simdev.out"; }
# open_add_dialog SHOT: the device dialog opened for an add by hand.
open_add_dialog() {
  click_widget 'CDeviceAddPage/(.*/)?m_btnAdd'
  [ -n "$(named_window "$A" '^Add a device$')" ] || { shot "$OUT/$1-no-dialog.png"; fail "no device dialog"; }
}
# add_refused WHAT FIELD REASON SHOT: the filled dialog's add of WHAT refused
# for REASON, its picture in SHOT.png; the dialog, still open with FIELD,
# then cancelled.
add_refused() {
  click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
  wait_widget m_Tips 10 "The device has not been added: $3\." > /dev/null ||
    { shot "$OUT/$4-untold.png"; fail "$1 was not refused as '$3': $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
  shot "$OUT/$4.png"
  click_widget m_OKBtn
  wait_until '[ -z "$(layout_trace; widget_box m_Tips)" ]' 5 || fail "the refusal did not close"
  wait_widget "DeviceInfoPage/(.*/)?$2" 5 > /dev/null || fail "the device dialog closed with the refusal"
  click_widget 'DeviceInfoPage/(.*/)?m_btnCancel'
  wait_until '[ -z "$(layout_trace; widget_box "DeviceInfoPage/(.*/)?$2")" ]' 5 ||
    fail "the device dialog did not close"
}
# hand_add_refused NAME HOST PORT REASON SHOT: the device dialog's add of
# HOST:PORT refused for REASON; its picture in SHOT.png.
hand_add_refused() {
  open_add_dialog "$5"
  device_field m_devName "$1"
  device_field m_devIp "$2"
  device_field m_devPort "$3"
  add_refused "$2:$3" m_devIp "$4" "$5"
}
# cloud_add_refused NAME CLOUD_ID REASON SHOT: the add of CLOUD_ID by the
# cloud login type (the last the list offers) refused for REASON.
cloud_add_refused() {
  open_add_dialog "$4"
  click_widget 'DeviceInfoPage/(.*/)?m_cmbLoginType'
  xdotool key --clearmodifiers End Return
  wait_widget 'DeviceInfoPage/(.*/)?labemac_serial' 5 'Cloud ID:' > /dev/null ||
    { shot "$OUT/$4-no-cloud-type.png"; fail "the cloud login type was not chosen"; }
  device_field m_devName "$1"
  device_field m_macAdd "$2"
  add_refused "cloud id $2" m_macAdd "$3" "$4"
}
read -r NVR_HOST NVR_PORT <<< "$(listener nb-nvr)"
read -r IPC_HOST IPC_PORT <<< "$(listener nb-ipc)"
[ "$IPC_HOST" = 127.0.0.1 ] || fail "nb-ipc listens at $IPC_HOST, not at 127.0.0.1"
P2P_ID=$(grep -o 'DevName="nb-p2p" Adress="[^"]*" Port="[1-9][0-9]*"' "$T/User/admin/data.xml" |
  sed 's/.*Adress="\([^"]*\)".*/\1/')
[ -n "$P2P_ID" ] || fail "data.xml holds nb-p2p without a port: $(grep 'nb-p2p' "$T/User/admin/data.xml")"
hand_add_refused "nvr twin" "$NVR_HOST" "$NVR_PORT" "same address and port as nb-nvr" devices-hand-add-nvr
hand_add_refused "ipc twin" 127.0.0.1 "$IPC_PORT" "managed as nb-ipc" devices-hand-add-ipc
cloud_add_refused "p2p twin" "$P2P_ID" "same cloud ID as nb-p2p" devices-hand-add-p2p
[ "$(grep -c '<Device ' "$T/User/admin/data.xml")" = "$MANAGED" ] && ! grep -q 'DevName="[a-z0-9]* twin"' "$T/User/admin/data.xml" &&
  [ "$(grep -c "Adress=\"$P2P_ID\"" "$T/User/admin/data.xml")" = 1 ] ||
  fail "a refused device reached data.xml: $(grep -o 'DevName="[^"]*"' "$T/User/admin/data.xml" | tr '\n' ' ')"
echo "ok: nb-nvr at $NVR_HOST:$NVR_PORT, nb-ipc at 127.0.0.1:$IPC_PORT and nb-p2p's cloud id $P2P_ID typed in again are refused, each with its reason"

# ---- 9b. A port that is no port; a serial number typed under a cloud type --
# A hand add with port "abc", then 70000, is refused in words and the dialog
# stays open with nothing stored; port 6077 then adds it. nb-nvr's serial
# number typed as a cloud id, then the login type switched back to IP and a
# new address typed: added, with no serial number of its own.
# stored_devices: how many devices data.xml holds.
stored_devices() { grep -c '<Device ' "$T/User/admin/data.xml"; }
open_add_dialog devices-port
device_field m_devName "port test"
device_field m_devIp 127.0.1.77
for p in abc 70000; do
  device_field m_devPort "$p"
  click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
  prompt_told "The port must be a number from 1 to 65535\." "devices-port-$p"
  wait_widget 'DeviceInfoPage/(.*/)?m_devPort' 5 > /dev/null ||
    { shot "$OUT/devices-port-$p-closed.png"; fail "the device dialog did not stay open with port $p"; }
  [ "$(stored_devices)" = "$MANAGED" ] || fail "port $p reached data.xml"
done
device_field m_devPort 6077
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'DevName=\"port test\" Adress=\"127.0.1.77\" Port=\"6077\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/devices-port-valid-failed.png"; fail "port 6077 was not added: $(layout_trace; grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
wait_until '[ -z "$(layout_trace; widget_box "DeviceInfoPage/(.*/)?m_devPort")" ]' 5 ||
  fail "the device dialog stayed open after the add"
echo "ok: ports abc and 70000 are refused in words with the dialog kept open; 6077 is added"
NVR_SERIAL=$(grep -o 'MAC="[^"]*" DevName="nb-nvr"' "$T/User/admin/data.xml" | sed 's/MAC="\([^"]*\)".*/\1/')
[ -n "$NVR_SERIAL" ] || fail "data.xml holds nb-nvr without a serial number"
open_add_dialog devices-serial
click_widget 'DeviceInfoPage/(.*/)?m_cmbLoginType'
xdotool key --clearmodifiers End Return
wait_widget 'DeviceInfoPage/(.*/)?labemac_serial' 5 'Cloud ID:' > /dev/null ||
  { shot "$OUT/devices-serial-no-cloud-type.png"; fail "the cloud login type was not chosen"; }
device_field m_macAdd "$NVR_SERIAL"
click_widget 'DeviceInfoPage/(.*/)?m_cmbLoginType'
xdotool key --clearmodifiers Home Return
wait_widget 'DeviceInfoPage/(.*/)?labemac_serial' 5 'MAC:' > /dev/null ||
  { shot "$OUT/devices-serial-no-ip-type.png"; fail "the IP login type was not chosen again"; }
device_field m_devName "serial test"
device_field m_devIp 127.0.1.78
caught_up
shot "$OUT/devices-serial-back-to-ip.png"
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'DevName=\"serial test\" Adress=\"127.0.1.78\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/devices-serial-failed.png"; fail "the device typed after a cloud id was not added: $(layout_trace; grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
grep -q 'MAC="" DevName="serial test"' "$T/User/admin/data.xml" ||
  fail "the added device holds a serial number: $(grep 'serial test' "$T/User/admin/data.xml")"
echo "ok: nb-nvr's serial typed under the cloud type is not kept once IP is chosen again; the device is added"

# ---- 10. A device edited to be reached otherwise ---------------------------
# A search marks every found device as managed, nb-p2p's row (127.0.1.4) by
# the serial number nb-p2p's login reported. Once nb-p2p's cloud id is
# changed to one no device has, what that login reported is another
# device's: the next search leaves the row unmarked, and it is added.
# new_search: a search run to its end; its last line in ENDED.
new_search() {
  local before
  before=$(lines "search ended:")
  click_widget 'CDeviceAddPage/(.*/)?m_btnsearch'
  wait_until '[ "$(lines "search ended:")" -gt "$before" ]' 30 || fail "the search did not end"
  ENDED=$(grep -- "search ended:" "$LOG" | tail -n 1)
}
new_search
[[ $ENDED == *"search ended: 11 rows, 11 managed" ]] || fail "before the edit: $ENDED"
CELL=$(wait_item m_tableWidget nb-p2p 5 0) || fail "no row of nb-p2p in the device table"
click_box "$CELL" 1 2
[ -n "$(named_window "$A" '^Change a device$')" ] || { shot "$OUT/devices-edit-missing.png"; fail "no device dialog for nb-p2p"; }
device_field m_macAdd NBP2P00000099
caught_up
shot "$OUT/devices-edit-cloud-id.png"
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'DevName=\"nb-p2p\" Adress=\"NBP2P00000099\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/devices-edit-failed.png"; fail "nb-p2p's new cloud id is not in data.xml"; }
new_search
[[ $ENDED == *"search ended: 11 rows, 10 managed" ]] ||
  { shot "$OUT/devices-edit-search-failed.png"; fail "after the edit: $ENDED"; }
TICK=$(wait_item m_searchtableWidget '127\.0\.1\.4' 5 0) || fail "no search row for 127.0.1.4"
read -r x y _ h <<< "$TICK"
xdotool mousemove $((x + 10)) $((y + h / 2)); sleep 0.2; xdotool click 1
shot "$OUT/devices-edit-search.png"
click_widget 'CDeviceAddPage/(.*/)?m_btnadd_all'
[ -n "$(named_window "$A" '^Add a device$')" ] || { shot "$OUT/devices-edit-add-missing.png"; fail "no device dialog for 127.0.1.4"; }
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'Adress=\"127.0.1.4\"' '$T/User/admin/data.xml'" 10 ||
  { shot "$OUT/devices-edit-add-failed.png"; fail "127.0.1.4 was not added: $(grep 'found devices added' "$LOG" | tail -n 1)"; }
echo "ok: once nb-p2p's cloud id is edited, its old row is no longer managed and is added (screenshots in $OUT)"

# ---- 11. The device dialogs' identities and login types ---------------------
# nb-nvr, managed by its serial number, shows that login type when edited. A
# device of the other cloud kind (P2P 3) is added by hand (the model chosen
# after the cloud type, and stored with no port), then edited to nb-p2p's
# cloud id (a P2P 1 device's): refused with nb-p2p named and the dialog kept
# open; data.xml keeps both ids.
# choose_login_type KEYS MODE SHOT: the device dialog's login type chosen by
# KEYS in its opened list; the dialog traces connect mode MODE.
choose_login_type() {
  local before
  before=$(lines "login type chosen: $2 ")
  click_widget 'DeviceInfoPage/(.*/)?m_cmbLoginType'
  xdotool key --clearmodifiers $1 Return
  wait_until '[ "$(lines "login type chosen: $2 ")" -gt "$before" ]' 5 ||
    { shot "$OUT/$3-no-login-type.png"; fail "login type $2 was not chosen ($3)"; }
}
# dialog_closed FIELD: the device dialog (its field FIELD) is gone.
dialog_closed() {
  wait_until '[ -z "$(layout_trace; widget_box "DeviceInfoPage/(.*/)?$1")" ]' 5 ||
    fail "the device dialog did not close"
}
before=$(lines "login type chosen: 2 Serial number$")
CELL=$(wait_item m_tableWidget nb-nvr 5 0) || fail "no row of nb-nvr in the device table"
click_box "$CELL" 1 2
[ -n "$(named_window "$A" '^Change a device$')" ] || { shot "$OUT/devices-edit-serial-missing.png"; fail "no device dialog for nb-nvr"; }
wait_until '[ "$(lines "login type chosen: 2 Serial number$")" -gt "$before" ]' 5 ||
  { shot "$OUT/devices-edit-serial-untold.png"; fail "nb-nvr's edit shows another login type: $(grep 'login type chosen' "$LOG" | tail -n 1)"; }
caught_up
shot "$OUT/devices-edit-serial.png"
click_widget 'DeviceInfoPage/(.*/)?m_btnCancel'
dialog_closed m_macAdd
open_add_dialog devices-p2p3
choose_login_type End 5 devices-p2p3
# Hcbridge (its port 8000) chosen under the cloud type: no port is stored.
before=$(lines "model chosen: 4 Hcbridge$")
click_widget 'DeviceInfoPage/(.*/)?m_cmbDevModel'
xdotool key --clearmodifiers Home Down Return
wait_until '[ "$(lines "model chosen: 4 Hcbridge$")" -gt "$before" ]' 5 ||
  { shot "$OUT/devices-p2p3-no-model.png"; fail "Hcbridge was not chosen under the P2P 3 type"; }
device_field m_devName "p2p three"
device_field m_macAdd NBP2P00000077
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'bIp=\"5\" MAC=\"\" DevName=\"p2p three\" Adress=\"NBP2P00000077\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/devices-p2p3-failed.png"; fail "the P2P 3 device was not added: $(layout_trace; grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
grep -q 'DevName="p2p three" Adress="NBP2P00000077" Port="0" .* DevFac="4"' "$T/User/admin/data.xml" ||
  fail "the P2P 3 device chosen as Hcbridge after its cloud type is stored with a port: $(grep -o 'DevName="p2p three"[^/]*' "$T/User/admin/data.xml")"
dialog_closed m_macAdd
cp "$T/User/admin/data.xml" "$T/data-p2p3.xml"
P2P_NOW=$(grep -o 'DevName="nb-p2p" Adress="[^"]*"' "$T/User/admin/data.xml" | sed 's/.*Adress="\([^"]*\)".*/\1/')
[ -n "$P2P_NOW" ] || fail "data.xml holds no nb-p2p"
# The root group pressed: its own devices head the table, p2p three with them.
b=$(wait_item m_groupTree Root 5) || fail "no Root group in the group editor"
click_box "$b"
CELL=$(wait_item m_tableWidget 'p2p three' 5 0) ||
  { shot "$OUT/devices-p2p3-no-row.png"; fail "no row of p2p three in the device table"; }
click_box "$CELL" 1 2
WE=$(named_window "$A" '^Change a device$') || { shot "$OUT/devices-edit-p2p3-missing.png"; fail "no device dialog for p2p three"; }
device_field m_macAdd "$P2P_NOW"
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
prompt_told "The device has not been saved: same cloud ID as nb-p2p\." devices-edit-refused
[ "$(named_window "$A" '^Change a device$')" = "$WE" ] && wait_widget 'DeviceInfoPage/(.*/)?m_macAdd' 5 > /dev/null ||
  { shot "$OUT/devices-edit-refused-closed.png"; fail "the device dialog closed with the refusal"; }
shot "$OUT/devices-edit-refused-open.png"
click_widget 'DeviceInfoPage/(.*/)?m_btnCancel'
dialog_closed m_macAdd
cmp -s "$T/data-p2p3.xml" "$T/User/admin/data.xml" ||
  fail "the refused edit changed data.xml: $(grep -o 'DevName="[^"]*" Adress="[^"]*"' "$T/User/admin/data.xml" | tr '\n' ' ')"
echo "ok: nb-nvr's edit shows its serial login type; a P2P 3 device edited to nb-p2p's cloud id is refused naming nb-p2p, the dialog kept open"

# ---- 12. A typed port kept across a switch between address types ----------
# Port 6002 typed under "Domain name" stays when "IP address" is chosen, and
# is stored.
open_add_dialog devices-port-kept
choose_login_type "Home Down" 1 devices-port-kept
device_field m_devPort 6002
choose_login_type Home 0 devices-port-kept
device_field m_devName "port kept"
device_field m_devIp 127.0.1.79
caught_up
shot "$OUT/devices-port-kept.png"
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'bIp=\"0\" MAC=\"\" DevName=\"port kept\" Adress=\"127.0.1.79\" Port=\"6002\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/devices-port-kept-failed.png"; fail "the typed port was not kept: $(grep -o 'DevName="port kept"[^>]*' "$T/User/admin/data.xml"; layout_trace; grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
dialog_closed m_devPort
echo "ok: port 6002 typed under the domain type is kept when the IP type is chosen, and stored"

# ---- 12b. A model's port back after a cloud login type -----------------------
# Hcbridge chosen (its port 8000), then "P2P 3" and "IP address" again: the
# port field reads 8000 once more, and the device is stored with it.
open_add_dialog devices-model-port
before=$(lines "model chosen: 4 Hcbridge$")
click_widget 'DeviceInfoPage/(.*/)?m_cmbDevModel'
xdotool key --clearmodifiers Home Down Return
wait_until '[ "$(lines "model chosen: 4 Hcbridge$")" -gt "$before" ]' 5 ||
  { shot "$OUT/devices-model-port-no-model.png"; fail "Hcbridge was not chosen"; }
choose_login_type End 5 devices-model-port
choose_login_type Home 0 devices-model-port
device_field m_devName "hc back"
device_field m_devIp 127.0.1.80
caught_up
shot "$OUT/devices-model-port.png"
click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
wait_until "grep -q 'DevName=\"hc back\" Adress=\"127.0.1.80\" Port=\"8000\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/devices-model-port-failed.png"; fail "Hcbridge's port was not stored after P2P 3 and IP: $(grep -o 'DevName="hc back"[^>]*' "$T/User/admin/data.xml"; layout_trace; grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
grep 'DevName="hc back"' "$T/User/admin/data.xml" | grep -q 'DevFac="4"' ||
  fail "the device was not stored as Hcbridge: $(grep 'DevName="hc back"' "$T/User/admin/data.xml")"
dialog_closed m_devPort
echo "ok: Hcbridge's port 8000 comes back with IP after P2P 3, and is stored"

# ---- 13. A refused group name stays in its dialog, as typed -----------------
# A name of 64 letters (one more than fits) is refused with what fits; the
# same dialog stays open with the name as typed: one BackSpace and Return
# store its first 63 letters.
LONG=$(printf 'Gate%.0s' $(seq 1 16))
group_action Root "Add group" group-long-name
WG=$(named_window "$A" '^Group$') || { shot "$OUT/group-long-name-no-dialog.png"; fail "no group name dialog"; }
xdotool type --delay 20 "$LONG"
xdotool key Return
prompt_told "The group name is too long: only its first 63 characters fit\." group-long-name-refused
[ "$(named_window "$A" '^Group$')" = "$WG" ] ||
  { shot "$OUT/group-long-name-closed.png"; fail "the group name dialog did not stay open: $(xdotool search --all --onlyvisible --pid "$A" --name '.' getwindowname %@ 2>/dev/null | tr '\n' '|')"; }
shot "$OUT/group-long-name-kept.png"
xdotool windowfocus "$WG" 2>/dev/null || true
xdotool key --clearmodifiers End BackSpace Return
wait_until "grep -q 'OrgName=\"${LONG%?}\"' '$T/User/admin/data.xml'" 8 ||
  { shot "$OUT/group-long-name-failed.png"; fail "the mended name is not in data.xml: $(grep -o 'OrgName="[^"]*"' "$T/User/admin/data.xml" | tr '\n' ' ')"; }
wait_item m_groupTree "Root/${LONG%?}" 5 > /dev/null || { shot "$OUT/group-long-name-no-row.png"; fail "the group editor does not show the mended name"; }
shot "$OUT/group-long-name-stored.png"
echo "ok: a refused long group name keeps its dialog open with the name as typed; mended there, it is stored (screenshots in $OUT)"
