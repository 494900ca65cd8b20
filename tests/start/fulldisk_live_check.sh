#!/usr/bin/env bash
# Live video and pictures onto a nearly full disk: the client against the
# sample world, logged in as admin, its record and picture folders on a file
# system of 3 MiB of its own (a tmpfs in a private mount namespace), filled
# up before each step. nb-dvr's Channel 1 plays in window 1. A recording
# started from the window's menu with 40 KiB left does not start: a prompt
# names the folder and says that its disk is full. One started with room
# ends once the disk fills: the notice at the screen's corner says so once,
# naming the folder, the window's menu offers "Start recording" again, and
# the file keeps what it took (none is left empty). A snapshot
# with nothing left is told the same way and leaves no picture. The window
# plays on all along.
# Usage: fulldisk_live_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
source "$(dirname "$0")/checkrun.sh"
own_mounts "$@"
RUN=$1
WORLD=$2
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
NB=$(dev_id nb-dvr)
[ -n "$NB" ] || fail "seed catalogue changed"

DISK=$T/small
small_disk "$DISK" 3m
RECORDS=$DISK/records
PICTURES=$DISK/pictures
mkdir -p "$RECORDS" "$PICTURES"
printf '[Storage]\nHandleRecordPath=%s\nPicturePath=%s\n' "$RECORDS" "$PICTURES" \
  > "$T/User/admin/Config.ini"

start_world_for_catalogue "$WORLD" "$DATA"
export CHECK_LOG_RULES='zorv.ui.handles.info=true'
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"

# ---- 1. nb-dvr's Channel 1 plays in window 1 -----------------------------
play_nb_dvr_channel_one
echo "ok: nb-dvr's Channel 1 plays in window 1"

# The window's menu; prints the box of its entry $1 (a whole-text pattern).
menu_entry() {
  xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 3
  wait_item QMenu "$1" 5
}
# Closes the window's menu with Escape and waits up to 5 s for it to go: a
# right click while it still shows would land on its first entry.
close_menu() {
  xdotool key Escape
  wait_until '[ -z "$(typed_window_after "$A" "" 0 _MENU 2>/dev/null)" ]' 5 || fail "the window's menu stays"
}
# How many times the client told that a file could not be written, saying $1.
told_count() { grep -c -- "file not written, told: $1" "$LOG" || true; }
# The notice says $1 (a pattern), naming folder $2, within $3 s; shot as $4
# once it stands where it rises to.
notice_told() {
  hold_notices
  wait_widget textEdit "$3" ".*$1.*$2/" > /dev/null ||
    { shot "$OUT/no-notice-$4"; fail "no notice says '$1' naming $2 (in it: $(ls -l "$2" | tr "\n" " "))"; }
  risen_notice "$A" > /dev/null || fail "the notice has no window or did not rise into place"
  shot "$OUT/$4"
}
# No file of folder $1 (but the disk's filler) is empty.
no_empty_file() { [ -z "$(find "$1" -type f -not -name .filler -size 0)" ]; }

# ---- 2. A recording with 40 KiB left does not start, told ----------------
fill_disk "$DISK" 40
b=$(menu_entry "Start recording") || { shot "$OUT/menu-failed.png"; fail "no 'Start recording' entry"; }
click_box "$b"
prompt_told ".*The recording could not be started. The disk of this folder is full: $RECORDS/" \
  recording-not-started
b=$(menu_entry "Start recording") || { shot "$OUT/menu-after.png"; fail "the menu no longer offers 'Start recording'"; }
close_menu
[ -z "$(find "$RECORDS" -type f)" ] || fail "a record file was left: $(ls -l "$RECORDS")"
echo "ok: a recording onto the full disk is refused, naming $RECORDS"

# ---- 3. A recording that fills the disk ends, told once -------------------
free_disk "$DISK"
b=$(menu_entry "Start recording") || fail "no 'Start recording' entry with room on the disk"
click_box "$b"
wait_until '[ -n "$(find "$RECORDS" -type f -size +0)" ]' 20 ||
  { shot "$OUT/no-recording.png"; fail "no recording grows in $RECORDS"; }
fill_disk "$DISK" 40
FULL="The recording stopped. The disk of this folder is full:"
# The cause first, then the window's channel, the folder last.
notice_told "$FULL.*Channels: nb-dvr:" "$RECORDS" 30 recording-disk-full.png
# The window no longer records: its menu offers the start again.
b=$(menu_entry "Start recording") || { shot "$OUT/menu-stopped.png"; fail "the window still records after the disk filled"; }
close_menu
no_empty_file "$RECORDS" || fail "an empty record file was left: $(ls -l "$RECORDS")"
picture_moves plays-after-recording "${P4[0]}" || fail "window 1 stopped playing after the recording"
[ "$(told_count "$FULL")" = 1 ] || fail "the full disk was told $(told_count "$FULL") times for one recording"
echo "ok: the recording that fills the disk ends, told once ($(find "$RECORDS" -type f -printf '%f %s B '))"

# ---- 4. A snapshot with nothing left: told, no picture -------------------
fill_disk "$DISK" 0
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
b=$(wait_widget CPictureIcon 5 "Capture") || fail "no tool bar button 'Capture'"
click_box "$b"
notice_told "The snapshot could not be saved. The disk of this folder is full:" "$PICTURES" 15 \
  snapshot-disk-full.png
[ -z "$(find "$PICTURES" -type f)" ] || fail "a picture was left: $(ls -l "$PICTURES")"
picture_moves plays-after-snapshot "${P4[0]}" || fail "window 1 stopped playing after the snapshot"
SNAP="The snapshot could not be saved. The disk of this folder is full:"
[ "$(told_count "$SNAP")" = 1 ] || fail "the snapshot was told $(told_count "$SNAP") times"
echo "ok: the snapshot onto the full disk is told once and leaves no file"

free_disk "$DISK"
