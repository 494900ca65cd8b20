#!/usr/bin/env bash
# Real-process check of saves on a full or read-only User folder (a small
# disk of the check's own): a group added on the full disk is told as not
# saved, once, naming data.xml and the full disk, and logged; once space
# returns the group reaches data.xml. A group added while the folder is
# read-only is told as not writable. The close on a full disk tells that
# the live windows (preview.xml) were not saved instead of only logging it.
# On the full disk the TV wall's save, a picture added to the e-map and the
# e-map's save are told naming their files (the picture's dialog stays
# open), and none of them is logged or traced as saved; once room returns
# the log holds none of their "saved" rows. A monitor task's save and
# delete on the full disk are told once each, naming MonitorScheme.xml, the
# task staying listed; with room again the delete goes through. A device changed on the full
# disk is told naming data.xml, keeps its stored name in the table and is
# not logged; with room again the same change is saved and logged once. A
# device added on the full disk is told the same way, shown in neither the
# table nor the live tree and not logged; with room again it is stored and
# logged once.
# Usage: fulldisk_saves_check.sh RUN_DIR OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
own_mounts "$@"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"
rm -f "$OUT"/*.png

copy_run_tree "$RUN" User
USERS=$T/User
DATA=$USERS/admin/data.xml
PREVIEW=$USERS/admin/preview.xml
root_only_catalogue "$DATA"
# One device to change (nothing answers at its address: it stays offline).
sed -i 's|<DeviceInfo />|<DeviceInfo>\n    <Device ID="2" bIp="0" MAC="" DevName="Lobby" Adress="127.0.1.13" Port="6001" UserName="admin" PassWord="" TotalChannel="1" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="2" OrgID="1" />\n</DeviceInfo>|' "$DATA"
grep -q 'DevName="Lobby"' "$DATA" || fail "the catalogue holds no device to change"
printf '[Basic]\nRecoverPreview=true\n' > "$USERS/admin/Config.ini"
# One monitor task to save and delete on the full disk.
SCHEME=$USERS/admin/MonitorScheme.xml
cat > "$SCHEME" <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<MonitorScheme>
    <Tasks idCreator="1">
        <Task id="1" name="Lobby tour" windows="1" />
    </Tasks>
</MonitorScheme>
XML
# The User folder on a small disk of its own, holding what it held.
mv "$USERS" "$T/User.seed"
small_disk "$USERS" 2m
cp -a "$T/User.seed/." "$USERS/"
EXE=$T/bin/Zorv3
export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
# The business page, the TV wall and the e-map editor trace where their
# entries and controls are, beside the rules the start sets.
export CHECK_LOG_RULES='zorv.ui.plans.info=true;zorv.ui.plans.debug=true;zorv.ui.tvwall.info=true;zorv.ui.emap.debug=true'
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))
shot() { import -window root "$1"; }

start_traced_as_admin "$T/client.err" "the client on a small disk"
FAIL_LOGS=("$LOG:60")
open_tab tabpage_DevManage CDeviceManagePage

# add_group NAME SHOT: the group editor's "Add group" below the root, NAME
# typed and taken.
add_group() {
  local b
  b=$(wait_item m_groupTree Root 10) || { shot "$OUT/no-group-tree-$2.png"; fail "no Root group in the group editor"; }
  click_box "$b" 3
  b=$(wait_item QMenu "Add group" 5) || { shot "$OUT/no-group-menu-$2.png"; fail "no 'Add group' entry"; }
  click_box "$b"
  wait_widget m_lbGroupName 5 > /dev/null || fail "no group name dialog for $1"
  xdotool type --delay 30 "$1"
  xdotool key Return
}
# told_not_saved WORDS FILE SHOT: a prompt tells WORDS and names FILE; it is
# looked at, then closed with its OK.
told_not_saved() { prompt_told "$1.*${2//./[.]}" "$3"; }
not_saved_lines() { grep -c "^warning zorv.core: not saved, $1.*$2" "$LOG" || true; }

# 1. A group added on the full disk: told once, logged, not in data.xml.
fill_disk "$USERS" 0
add_group Yard full
wait_item m_groupTree Root/Yard 10 > /dev/null || { shot "$OUT/yard-not-shown.png"; fail "Yard is not in the tree"; }
told_not_saved "The disk is full, so this file could not be saved[.]" "$DATA" full-data
! grep -q 'OrgName="Yard"' "$DATA" || fail "Yard reached a full disk"
[ "$(not_saved_lines "disk full" "$DATA")" = 1 ] ||
  fail "the failed save was not logged once: $(grep 'not saved' "$LOG" || true)"
echo "ok: a group added on a full disk is told as not saved, naming data.xml, and logged"

# 2. Space returns: the group reaches data.xml without a word. The saver
# tried again every second meanwhile: none of its tries was told again.
free_disk "$USERS"
wait_until "grep -q 'OrgName=\"Yard\"' '$DATA'" 15 || fail "Yard did not reach data.xml once space returned"
wait_for_line "$LOG" "saved again: $DATA" 5 || fail "the save that got through was not logged"
caught_up "the save that got through"
[ -z "$(xdotool search --all --onlyvisible --pid "$A" --name '^Prompt$' 2>/dev/null || true)" ] ||
  { shot "$OUT/full-told-again.png"; fail "the failed save was told again"; }
[ "$(not_saved_lines "disk full" "$DATA")" = 1 ] || fail "the failed save was logged again"
echo "ok: told once; once space returns, Yard reaches data.xml"

# 3. A read-only folder: told as not writable. The user's folder is mounted
# read-only over itself (the log databases beside it stay open for writing).
mount --bind "$USERS/admin" "$USERS/admin" && mount -o remount,bind,ro "$USERS/admin" ||
  fail "could not make the user's folder read-only"
add_group Porch readonly
told_not_saved "The folder cannot be written, so this file could not be saved[.]" "$DATA" readonly-data
! grep -q 'OrgName="Porch"' "$DATA" || fail "Porch reached a read-only folder"
umount "$USERS/admin" || fail "could not make the user's folder writable again"
wait_until "grep -q 'OrgName=\"Porch\"' '$DATA'" 15 || fail "Porch did not reach data.xml once the folder was writable"
echo "ok: a group added on a read-only folder is told as not writable; it is saved once the folder is"

# 3b. A device changed on the full disk: told naming data.xml and the full
# disk, the dialog kept with what was typed; after it is cancelled the table
# shows the stored name. With room again the same change is saved, and the
# log holds its row once: a row of the failed save would be written before.
LOGDB=$USERS/ProcessInfo.db
LAYOUT=$USERS/admin/TVWall.xml
MAPS=$USERS/admin/maps
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 0.4; }
# open_entry WORD PAGE: the business page's entry WORD, until PAGE shows.
open_entry() {
  # Named: the condition is evaluated inside wait_until, whose own $2 differs.
  local page=$2 before
  before=$(grep -c -- "business entry shown: $page" "$LOG" || true)
  for _ in 1 2 3; do
    wait_for_line "$LOG" "^debug zorv.ui.plans: entry $1 " 5 && click_box "$(business_entry "$1")"
    wait_until '[ "$(grep -c -- "business entry shown: $page" "$LOG" || true)" -gt "$before" ]' 3 && return 0
  done
  shot "$OUT/no-$1.png"
  fail "the business page's $1 entry did not open"
}
# The operator-log rows of the administrator that say TEXT.
logged_rows() {
  python3 - "$LOGDB" "$1" <<'PY' 2>/dev/null
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
print(db.execute("SELECT count(*) FROM adminoperater WHERE description = ?", (sys.argv[2],)).fetchone()[0])
PY
}
# change_device FROM TO SHOT: the device dialog of the table's row FROM, its
# name typed over with TO and saved.
change_device() {
  local cell
  cell=$(wait_item m_tableWidget "$1" 10 0) || { shot "$OUT/no-row-$3.png"; fail "no row of $1 in the device table"; }
  click_box "$cell" 1 2
  WE=$(named_window "$A" '^Change a device$') || { shot "$OUT/no-dialog-$3.png"; fail "no device dialog for $1"; }
  click_widget 'DeviceInfoPage/(.*/)?m_devName'
  xdotool key --clearmodifiers ctrl+a BackSpace
  type_in "$WE" "$2" || fail "the device dialog went before the name was typed"
  click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
}
# dialog_told_and_kept WORDS SHOT: the device dialog's save told as not
# stored (WORDS, then the full disk and data.xml); the dialog stays with
# what was typed (pictured as OUT/SHOT-kept.png) until it is cancelled.
dialog_told_and_kept() {
  told_not_saved "$1[.].*The disk is full, so this file could not be saved[.]" "$DATA" "$2"
  window_shown "$WE" || { shot "$OUT/$2-gone.png"; fail "the device dialog closed on the full disk"; }
  shot "$OUT/$2-kept.png"
  click_widget 'DeviceInfoPage/(.*/)?m_btnCancel'
  wait_until '! window_shown "$WE"' 5 || fail "the device dialog did not close on Cancel"
  caught_up "the device dialog cancelled"
}
# table_as_stored STORED UNSTORED SHOT: the device table shows the name
# STORED and not UNSTORED (pictured as OUT/SHOT.png); data.xml lacks UNSTORED.
table_as_stored() {
  wait_item m_tableWidget "$1" 5 0 > /dev/null || fail "the table lost the stored name $1"
  ! wait_item m_tableWidget "$2" 1 0 > /dev/null || { shot "$OUT/$3-unstored-shown.png"; fail "the table shows $2, which was not stored"; }
  shot "$OUT/$3.png"
  ! grep -q "DevName=\"$2\"" "$DATA" || fail "$2 reached a full disk"
}
EDITED="Changed device, address 127.0.1.13"
fill_disk "$USERS" 0
change_device Lobby Hall device-full
dialog_told_and_kept "The change to the device could not be stored" device-edit-full
table_as_stored Lobby Hall device-table-as-stored
free_disk "$USERS"
change_device Lobby Hall device-room
wait_until '! window_shown "$WE"' 5 || { shot "$OUT/device-dialog-stays.png"; fail "the device dialog stayed with room again: $(grep 'widget .*/m_Tips ' "$T/layout.txt" | tail -n 1 || true)"; }
grep -q 'DevName="Hall"' "$DATA" || fail "the change did not reach data.xml once room returned"
wait_item m_tableWidget Hall 5 0 > /dev/null || fail "the table does not show the stored name Hall"
wait_until '[ "$(logged_rows "$EDITED")" = 1 ]' 20 ||
  fail "the log holds $(logged_rows "$EDITED") '$EDITED' rows, not the one of the save that got through"
echo "ok: a device changed on a full disk is told, not logged, and shown as stored; with room it is saved and logged once"

# 3c. A device typed in on the full disk: told naming data.xml, the dialog
# kept; after Cancel neither the device table nor the live tree shows it,
# and data.xml does not hold it. With room again the same add is stored and
# the log holds its row once: a row of the failed add would be written before.
ADDED="Added device, address 127.0.1.14"
# add_device NAME ADDRESS SHOT: the page's Add, NAME and ADDRESS typed, saved.
add_device() {
  click_widget 'CDeviceAddPage/(.*/)?m_btnAdd'
  WE=$(named_window "$A" '^Add a device$') || { shot "$OUT/no-add-dialog-$3.png"; fail "no device dialog to add $1"; }
  click_widget 'DeviceInfoPage/(.*/)?m_devName'
  type_in "$WE" "$1" || fail "the device dialog went before the name was typed"
  click_widget 'DeviceInfoPage/(.*/)?m_devIp'
  type_in "$WE" "$2" || fail "the device dialog went before the address was typed"
  click_widget 'DeviceInfoPage/(.*/)?m_btnSave'
}
fill_disk "$USERS" 0
add_device Gate 127.0.1.14 device-add-full
dialog_told_and_kept "The device could not be stored in the device list; it has not been added" device-add-full
table_as_stored Hall Gate device-add-table-as-stored
open_tab tabpage_Monitor CDisplayWidget
wait_item m_devTreeView Root/Hall 10 > /dev/null || { shot "$OUT/live-tree-no-hall.png"; fail "the live tree does not show the stored device Hall"; }
! wait_item m_devTreeView Root/Gate 1 > /dev/null || { shot "$OUT/live-tree-unstored.png"; fail "the live tree shows the device that was not stored"; }
shot "$OUT/device-add-live-tree-as-stored.png"
open_tab tabpage_DevManage CDeviceManagePage
free_disk "$USERS"
add_device Gate 127.0.1.14 device-add-room
wait_until '! window_shown "$WE"' 5 || { shot "$OUT/device-add-dialog-stays.png"; fail "the device dialog stayed with room again: $(grep 'widget .*/m_Tips ' "$T/layout.txt" | tail -n 1 || true)"; }
grep -q 'DevName="Gate"' "$DATA" || fail "the add did not reach data.xml once room returned"
wait_item m_tableWidget Gate 5 0 > /dev/null || fail "the table does not show the stored device Gate"
wait_until '[ "$(logged_rows "$ADDED")" = 1 ]' 20 ||
  fail "the log holds $(logged_rows "$ADDED") '$ADDED' rows, not the one of the add that got through"
open_tab tabpage_Monitor CDisplayWidget
wait_item m_devTreeView Root/Gate 10 > /dev/null || { shot "$OUT/live-tree-no-gate.png"; fail "the live tree does not show the stored device Gate"; }
shot "$OUT/device-add-room-live-tree.png"
# The add's notice rises in the screen's corner, over the plans' buttons: it
# goes before they are clicked (a click on it would take it, not the button).
wait_until '[ -z "$(xdotool search --all --onlyvisible --pid "$A" --name "^Prompt\$" 2>/dev/null)" ]' 30 ||
  { shot "$OUT/device-add-notice-stays.png"; fail "the add's notice stayed"; }
# The plans below start from the device page, as they were written for.
open_tab tabpage_DevManage CDeviceManagePage
echo "ok: a device added on a full disk is told, not logged, and shown nowhere; with room it is stored and logged once"

# 4. Plans on the full disk: the TV wall's save, a picture added to the
# e-map and the e-map's save are told naming their files, never as saved.
rm -rf "$LAYOUT" "$MAPS"
open_tab tabpage_BusinessManage CBusManagePage
fill_disk "$USERS" 0

open_entry tvwall CTVWallPage
# Places from a trace asked for now: the page's own trace of them may come
# before its panel has settled.
CANVAS=$(wait_widget 'CTVWallPage/m_TVWall/qt_scrollarea_viewport/gridpanel' 10) ||
  fail "the TV wall shows no canvas"
read -r CX CY _ <<< "$CANVAS"
# One monitor drawn by a drag over the canvas's cells.
xdotool mousemove $((CX + 25)) $((CY + 25)); sleep 0.2; xdotool mousedown 1
for i in 1 2 3 4 5 6 7 8; do xdotool mousemove $((CX + 25 + 22 * i)) $((CY + 25 + 18 * i)); sleep 0.05; done
sleep 0.3; xdotool mouseup 1; sleep 0.5
click_widget 'CTVWallPage/bottom/m_saveBtn'
told_not_saved "The TV wall layout could not be saved[.].*The disk is full, so this file could not be saved[.]" "$LAYOUT" tvwall-full
[ ! -e "$LAYOUT" ] || fail "a TVWall.xml was written on a full disk"
! grep -q "zorv.ui.tvwall: layout saved" "$LOG" || fail "the TV wall traced its failed save as saved"
echo "ok: the TV wall's save on a full disk is told naming TVWall.xml, not traced as saved"

open_entry emap CEMapEditPage
wait_for_line "$LOG" "^debug zorv.ui.emap: place newMapSource " 10 || fail "the e-map editor traced no place"
read -r AX AY AW AH < <(grep -- "^debug zorv.ui.emap: place newMapSource " "$LOG" | tail -n 1 | awk '{print $5, $6, $7, $8}')
click_at $((AX + AW / 2)) $((AY + AH / 2))
WA=$(named_window "$A" '^Add picture$') || { shot "$OUT/emap-add-missing.png"; fail "no add-picture dialog"; }
click_widget CEditMapSources/browse
WF=$(named_window "$A" '^Browse$') || { shot "$OUT/emap-browse-missing.png"; fail "no file dialog"; }
wait_widget 'QFileDialog/(.*/)?fileNameEdit' 10 > /dev/null || fail "the file dialog shows no file name field"
type_in "$WF" "$T/Resources/samples/floorplan.png" || fail "the file dialog went before the path was typed"
answer_window "$WF" Return
click_widget CEditMapSources/mapName
type_in "$WA" "Ground floor" || fail "the add-picture dialog went before the name was typed"
click_widget CEditMapSources/ok
prompt_told "The picture could not be added to the e-map[.] The disk of this folder is full: ${MAPS//./[.]}/" emap-picture-full
window_shown "$WA" || { shot "$OUT/emap-dialog-gone.png"; fail "the add-picture dialog closed on the full disk"; }
[ -z "$(ls -A "$MAPS" 2>/dev/null | grep -v '^map[.]info$' || true)" ] || fail "a picture reached the full disk: $(ls -A "$MAPS")"
shot "$OUT/emap-dialog-kept.png"
click_widget CEditMapSources/cancel
wait_until '! window_shown "$WA"' 5 || fail "the add-picture dialog did not close on Cancel"
echo "ok: a picture added to the e-map on a full disk is told naming the folder; the dialog stays"

read -r EX EY EW EH < <(grep -- "^debug zorv.ui.emap: place saveBtn " "$LOG" | tail -n 1 | awk '{print $5, $6, $7, $8}')
[ -n "${EX:-}" ] || fail "the e-map editor traced no save button"
click_at $((EX + EW / 2)) $((EY + EH / 2))
told_not_saved "The e-map could not be saved[.].*The disk is full, so this file could not be saved[.]" "$MAPS/map.info" emap-save-full
echo "ok: the e-map's save on a full disk is told naming map.info"

# The monitor plan on the full disk: its task's save and its delete are each
# told once, in the page's own words naming MonitorScheme.xml and the full
# disk (no second box after it); the task whose delete was not stored stays
# listed, and the file stays as it was.
# no_prompt_left WHAT: no prompt of the client shows once it has caught up.
no_prompt_left() {
  caught_up "$1"
  [ -z "$(xdotool search --all --onlyvisible --pid "$A" --name '^Prompt$' 2>/dev/null || true)" ] ||
    { shot "$OUT/told-twice-$1.png"; fail "$1 was told in a second box"; }
}
# The task's row: the list's only row.
TASK_ROW='CMonitorTaskList/(.*/)?CMyListItem'
cp "$SCHEME" "$T/scheme.before"
open_entry monitor CMonitorPlanWidget
ROW=$(wait_widget "$TASK_ROW" 10) || { shot "$OUT/no-task-row.png"; fail "the monitor plan lists no task"; }
click_box "$ROW"
click_widget 'CMonitorPlanWidget/(.*/)?OKBtn'
told_not_saved "The plan could not be saved[.].*The disk is full, so this file could not be saved[.]" "$SCHEME" monitor-save-full
no_prompt_left monitor-save
# The close box at the row's right end.
read -r RX RY RW _ <<< "$ROW"
click_at $((RX + RW - 15)) $((RY + 13))
told_not_saved "The monitor task could not be deleted from the plan[.] It is kept as it was[.].*The disk is full, so this file could not be saved[.]" "$SCHEME" monitor-delete-full
no_prompt_left monitor-delete
wait_widget "$TASK_ROW" 5 > /dev/null || { shot "$OUT/task-row-gone.png"; fail "the task whose delete was not stored left the list"; }
grep -q "monitor task not removed: Lobby tour" "$LOG" || fail "the refused delete was not traced"
cmp -s "$SCHEME" "$T/scheme.before" || fail "MonitorScheme.xml changed on a full disk"
shot "$OUT/monitor-task-kept.png"
echo "ok: the monitor task's save and delete on a full disk are each told once naming MonitorScheme.xml; the task stays listed"

# Room again: each save goes through and is logged once. The log writes
# what it held in order, so a row the failed saves had posted would be
# there before these.
free_disk "$USERS"
open_entry tvwall CTVWallPage
click_widget 'CTVWallPage/bottom/m_saveBtn'
wait_until '[ -f "$LAYOUT" ]' 10 || fail "the TV wall's save did not reach TVWall.xml once room returned"
wait_until '[ "$(logged_rows "TV wall layout saved")" = 1 ]' 20 ||
  fail "the log holds $(logged_rows "TV wall layout saved") 'TV wall layout saved' rows, not the one of the save that got through"
open_entry emap CEMapEditPage
click_at $((EX + EW / 2)) $((EY + EH / 2))
wait_until '[ -f "$MAPS/map.info" ]' 10 || fail "the e-map's save did not reach map.info once room returned"
wait_until '[ "$(logged_rows "E-map configuration edited")" = 1 ]' 20 ||
  fail "the log holds $(logged_rows "E-map configuration edited") 'E-map configuration edited' rows, not the one of the save that got through"
# The monitor task's delete goes through, untold, and the row leaves.
open_entry monitor CMonitorPlanWidget
click_at $((RX + RW - 15)) $((RY + 13))
wait_for_line "$LOG" "monitor task removed: Lobby tour" 10 || { shot "$OUT/task-not-removed.png"; fail "the task's delete did not go through once room returned"; }
no_prompt_left monitor-delete-room
[ -z "$(widget_box "$TASK_ROW")" ] || { shot "$OUT/task-row-stays.png"; fail "the deleted task is still listed"; }
! grep -q 'name="Lobby tour"' "$SCHEME" || fail "the deleted task is still in MonitorScheme.xml"
caught_up
shot "$OUT/plans-room-again.png"
echo "ok: once room returns the saves and the delete go through, each logged once: the failed ones never were"

# 5. The close on a full disk: the live windows are told as not saved
# (the device list the close saves too may be told in a box before).
rm -f "$PREVIEW"
fill_disk "$USERS" 0
click_widget "CMainWidget/.*closeBtn"
WQ=$(new_window "$A" '^Prompt$' 10) || fail "closing the client asked nothing"
answer_window "$WQ" Return
told_preview=
for n in 1 2; do
  WS=$(new_window "$A" '^Prompt$' 30) || break
  if wait_widget m_Tips 5 "The disk is full, so this file could not be saved[.].*${PREVIEW//./[.]}" > /dev/null; then
    told_preview=1
    shot "$OUT/close-preview.png"
    import -window "$WS" "$OUT/close-preview-prompt.png"
    answer_window "$WS" Return
    break
  fi
  shot "$OUT/close-notice-$n.png"
  answer_window "$WS" Return
done
[ -n "$told_preview" ] ||
  { shot "$OUT/close-untold.png"; fail "the close did not tell that preview.xml was not saved: $(grep 'widget .*/m_Tips ' "$T/layout.txt" | tail -n 1 || true)"; }
wait_exit "$A" 60
[ "$RC" = 0 ] || fail "the close ended with $RC"
[ ! -e "$PREVIEW" ] || fail "a preview.xml was written on a full disk"
echo "ok: the close on a full disk tells that preview.xml was not saved"
echo "full-disk save checks passed"
