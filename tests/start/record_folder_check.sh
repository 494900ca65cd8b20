#!/usr/bin/env bash
# Record and picture folders the client cannot write: the client against the
# sample world, logged in as admin, with both folders below a plain file
# (no one can make them there, the superuser neither, as on a read-only or
# unplugged disk). nb-dvr's Channel 1 plays in window 1. "Start recording"
# from the window's menu and "Record all" on the tool bar each say which
# folder cannot be written; the window stays not recording (its menu still
# offers "Start recording") and no file appears. A snapshot says the same of
# the picture folder in the notice at the screen's corner. Then, with folders
# it can write and the formats set to BMP (per user) and AVI (program-wide),
# a snapshot is a BMP picture and a recording an AVI file.
# Usage: record_folder_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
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
: > "$T/plain"
RECORDS=$T/plain/records
PICTURES=$T/plain/pictures
printf '[Storage]\nHandleRecordPath=%s\nPicturePath=%s\n' "$RECORDS" "$PICTURES" \
  > "$T/User/admin/Config.ini"

start_world_for_catalogue "$WORLD" "$DATA"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"

# ---- 1. nb-dvr's Channel 1 plays in window 1 -----------------------------
play_nb_dvr_channel_one

# The window's menu; prints the box of its entry $1 (a whole-text pattern).
menu_entry() {
  xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 3
  wait_item QMenu "$1" 5
}
# The prompt that names folder $1: shot as $2, then closed with its OK.
folder_prompt() {
  wait_widget m_Tips 10 ".*cannot be written: $1/" > /dev/null ||
    { shot "$OUT/no-prompt.png"; fail "no prompt names $1"; }
  shot "$2"
  click_widget m_OKBtn
  for _ in $(seq 1 25); do
    layout_trace
    [ -z "$(widget_box m_Tips)" ] && return 0
    sleep 0.2
  done
  fail "the prompt did not close"
}
# Nothing was written: the plain file stays an empty file.
no_files() { [ -f "$T/plain" ] && [ ! -s "$T/plain" ]; }

# ---- 2. "Start recording" from the window's menu -------------------------
b=$(menu_entry "Start recording") || { shot "$OUT/menu-failed.png"; fail "no 'Start recording' entry"; }
shot "$OUT/window-menu.png"
click_box "$b"
folder_prompt "$RECORDS" "$OUT/start-recording-refused.png"
no_files || fail "a record file appeared"
b=$(menu_entry "Start recording") || { shot "$OUT/menu-after.png"; fail "the menu no longer offers 'Start recording'"; }
shot "$OUT/window-menu-after.png"
xdotool key Escape
echo "ok: Start recording names $RECORDS and the window stays not recording"

# ---- 3. "Record all" on the panes' tool bar -----------------------------
b=$(wait_widget CPictureIcon 5 "Record all") || fail "no tool bar button 'Record all'"
click_box "$b"
folder_prompt "$RECORDS" "$OUT/record-all-refused.png"
no_files || fail "a record file appeared"
b=$(menu_entry "Start recording") || fail "after Record all the menu no longer offers 'Start recording'"
xdotool key Escape
echo "ok: Record all names $RECORDS and starts nothing"

# ---- 4. A snapshot: the notice at the screen's corner names the folder --
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
b=$(wait_widget CPictureIcon 5 "Capture") || fail "no tool bar button 'Capture'"
click_box "$b"
hold_notices
wait_widget textEdit 15 ".*cannot be written: $PICTURES/" > /dev/null ||
  { shot "$OUT/no-notice.png"; fail "no notice names $PICTURES"; }
# The notice rises out of the corner; shot once it stands still.
risen_notice "$A" > /dev/null || fail "the notice has no window or did not rise into place"
shot "$OUT/snapshot-refused.png"
no_files || fail "a picture file appeared"
echo "ok: a snapshot names $PICTURES in the notice"

# ---- 5. Writable folders, BMP pictures and AVI recordings ----------------
# SIGTERM closes the client as the operator's close does, at its pace.
kill "$A"
wait_exit "$A" 60
[ "$RC" != timeout ] || fail "the client did not end"
RECORDS=$T/records
PICTURES=$T/pictures
printf '[Storage]\nHandleRecordPath=%s\nPicturePath=%s\nPicBMP=1\n' "$RECORDS" "$PICTURES" \
  > "$T/User/admin/Config.ini"
printf '\n[Storyage]\nRecordType=1\n' >> "$T/User/Config.ini"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online again"
play_nb_dvr_channel_one
# The first file of $1 (a folder) whose name matches $2 and whose first
# bytes are $3, once it holds more than $4 bytes.
formatted_file() {
  local f
  f=$(find "$1" -maxdepth 1 -type f -name "$2" -size +"$4"c 2>/dev/null | head -n 1)
  [ -n "$f" ] && [ "$(head -c ${#3} "$f")" = "$3" ] && echo "$f"
}
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
b=$(wait_widget CPictureIcon 5 "Capture") || fail "no tool bar button 'Capture'"
click_box "$b"
hold_notices
wait_until "formatted_file '$PICTURES' '*.bmp' BM 1000 > /dev/null" 15 ||
  fail "the snapshot is no BMP picture: $(ls "$PICTURES" 2>/dev/null | tr '\n' ' ')"
echo "ok: with BMP chosen the snapshot is a BMP picture"
b=$(menu_entry "Start recording") || fail "no 'Start recording' entry with a writable folder"
click_box "$b"
wait_until "formatted_file '$RECORDS' '*.avi' RIFF 200000 > /dev/null" 30 ||
  { shot "$OUT/no-avi.png"; fail "no AVI recording grows: $(ls -l "$RECORDS" 2>/dev/null | tr '\n' ' ')"; }
b=$(menu_entry "Stop recording") || { shot "$OUT/no-stop.png"; fail "the menu offers no 'Stop recording' while recording"; }
shot "$OUT/recording-menu.png"
click_box "$b"
[ -n "$(formatted_file "$RECORDS" '*.avi' RIFF 200000)" ] || fail "the stopped AVI recording is gone"
echo "ok: with AVI chosen the recording is an AVI file, kept after the stop"
