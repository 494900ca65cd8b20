#!/usr/bin/env bash
# Real-process check of saves on a full or read-only User folder (a small
# disk of the check's own): a group added on the full disk is told as not
# saved, once, naming data.xml and the full disk, and logged; once space
# returns the group reaches data.xml. A group added while the folder is
# read-only is told as not writable. The close on a full disk tells that
# the live windows (preview.xml) were not saved instead of only logging it.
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
printf '[Basic]\nRecoverPreview=true\n' > "$USERS/admin/Config.ini"
# The User folder on a small disk of its own, holding what it held.
mv "$USERS" "$T/User.seed"
small_disk "$USERS" 2m
cp -a "$T/User.seed/." "$USERS/"
EXE=$T/bin/Zorv3
export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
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

# 4. The close on a full disk: the live windows are told as not saved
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
