#!/usr/bin/env bash
# Recorded video and pictures onto a nearly full disk: the client against
# the sample world, logged in as admin, its clip, picture and download
# folders on a file system of 3 MiB of its own (a tmpfs in a private mount
# namespace), filled up before each step. From the Playback tab a raw record
# file plays in pane 0. A clip with 40 KiB left stops once the disk is full:
# the operator is told once that the recording stopped, naming the folder
# and that its disk is full, the clip button is up again, the log never says
# "clip saved", and what the clip wrote is kept under a partial name
# ("NAME.partial.EXT", as a failed download). A snapshot with nothing
# left is told the same way and leaves no empty picture. A recording of the
# archive recorder downloaded with nothing left turns Failed, never "100%",
# is told once naming the download folder, and leaves no empty file. The
# pane plays on all along.
# Usage: fulldisk_video_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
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
NA=$(dev_id nb-archive)
[ -n "$NA" ] || fail "seed catalogue changed"

# A minute of moving test picture, a key picture a second, as the client
# records them.
SOURCE=$T/gate.h264
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -t 60 -c:v libx264 \
  -pix_fmt yuv420p -g 25 -bf 0 -f h264 "$T/plain.h264" || fail "ffmpeg made no test file"
{ printf '264DV'; cat "$T/plain.h264"; } > "$SOURCE"

DISK=$T/small
small_disk "$DISK" 3m
RECORDS=$DISK/records
PICTURES=$DISK/pictures
DOWNLOADS=$DISK/downloads
mkdir -p "$RECORDS" "$PICTURES" "$DOWNLOADS"
printf '[Storage]\nHandleRecordPath=%s\nPicturePath=%s\nRemoteRecordPath=%s\n' \
  "$RECORDS" "$PICTURES" "$DOWNLOADS" > "$T/User/admin/Config.ini"

# Twenty seconds at the start of every hour today on channel 1.
{ for h in $(seq -w 0 23); do echo "record nb-archive 0 $h:00:00 $h:00:20 1"; done; } |
  record_world "$T/fulldisk.world"
start_world "$T/fulldisk.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-archive online\$" 20 || fail "nb-archive not online"

source "$(dirname "$0")/recordpage.sh"

# Frames pane 0 has shown, from the window's pane trace.
pictures() { field_of 0 4 "$(pane_line)"; }
press() {
  local bx by
  read -r bx by < <(wait_where "$1" 5) || fail "no $1 traced"
  click_at "$((bx + 8))" "$((by + 8))"
}
# The one prompt the step brings says $1 and names folder $2; shot as $3.
told_once() {
  close_prompt || { shot "$OUT/no-prompt-$3"; fail "no prompt told: $1"; }
  cp "$T/prompt.png" "$OUT/$3"
  grep -q "$1" "$LOG" || fail "the prompt did not say '$1': $(grep 'prompt:' "$LOG" | tail -n 1)"
  # The folder on its own line, after the words.
  [ "$(grep -cxF "$2/" "$LOG")" -ge 1 ] || fail "the prompt did not name $2"
  ! new_window "$A" '^Prompt$' 3 > /dev/null || fail "a second prompt came: $1"
}
plays_on() {
  local from
  from=$(pictures)
  wait_until '[ "$(pictures)" -gt $((from + 25)) ]' 15 || fail "pane 0 stopped playing $1 ($(pane_line))"
}

# ---- 1. The record file plays in pane 0 -------------------------------------
open_playback
open_file "$SOURCE"
wait_for_line "$LOG" "local file plays in window 0" 10 || fail "the chosen file did not play"
wait_until '[ "$(pictures)" -gt 25 ] 2>/dev/null' 20 || fail "pane 0 shows no pictures ($(pane_line))"
echo "ok: the record file plays in pane 0"

# ---- 2. A clip with 40 KiB left stops, told once, kept ----------------------
fill_disk "$DISK" 40
press "clip button"
wait_for_line "$LOG" "clip of window 0 \\(started\\|could not start\\)" 5 || fail "the clip button did nothing"
told_once "The recording \\(stopped\\|could not be started\\). The disk of this folder is full:" \
  "$RECORDS" clip-disk-full.png
! grep -q "clip saved" "$LOG" || fail "a clip onto the full disk was logged as saved"
grep -q "clip stopped, its file cannot be written\\|clip of window 0 could not start" "$LOG" ||
  fail "the clip's end was not logged as a failure"
# A clip that ran and stopped names the pane's file on a line of its own.
! grep -q "clip stopped, its file cannot be written" "$LOG" ||
  grep -qxF "Channels: $(basename "$SOURCE")" "$LOG" ||
  fail "the prompt of the stopped clip does not name the file its pane played"
shot "$OUT/clip-stopped.png"
CLIPS=$(find "$RECORDS" -type f -not -name .filler | wc -l)
EMPTY=$(find "$RECORDS" -type f -not -name .filler -size 0 | wc -l)
WHOLE=$(find "$RECORDS" -type f -not -name .filler -not -name '*.partial.*' | wc -l)
[ "$EMPTY" = 0 ] || fail "an empty clip was left: $(ls -l "$RECORDS")"
[ "$WHOLE" = 0 ] || fail "a clip that could not be written is named as whole: $(ls -l "$RECORDS")"
plays_on "after the clip"
echo "ok: the clip onto the full disk is told once and not saved ($CLIPS file(s) kept with what they hold)"

# ---- 3. A snapshot with nothing left: told, no empty picture ----------------
fill_disk "$DISK" 0
press "snapshot button"
told_once "The snapshot could not be saved. The disk of this folder is full:" "$PICTURES" \
  snapshot-disk-full.png
! grep -q "snapshot taken" "$LOG" || fail "a snapshot onto the full disk was logged as taken"
[ -z "$(find "$PICTURES" -type f)" ] || fail "a picture was left: $(ls -l "$PICTURES")"
plays_on "after the snapshot"
echo "ok: the snapshot onto the full disk is told and leaves no file"

# ---- 4. A download with nothing left: Failed, told once ---------------------
read -r dx dy < <(wait_where "tree row 1 $NA" 10) || fail "the archive recorder is not in the search tree"
xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
read -r bx by < <(wait_where "channel box $NA 0" 20) || fail "channel 1 of the archive recorder not shown"
click_at "$bx" "$by"
press "search button"
wait_for_line "$LOG" "result list: 24 rows" 15 || fail "the result list did not get the channel's 24 recordings"
open_result_list || fail "the Results button showed no result list"
read -r l1x l1y < <(result_link "download link 1") || fail "no Download link on row 1"
read -r hx hy < <(wait_where "page header 2" 5) || fail "no download page header"
click_at "$hx" "$hy"
fill_disk "$DISK" 0
click_at "$l1x" "$l1y"
close_prompt || fail "queuing the recording showed no prompt"
wait_for_line "$LOG" "download [0-9]* of row 0 started" 15 || fail "the download did not start"
# Told once the box that queued it is answered, over the result list.
told_once "The download failed. The disk of this folder is full:" "$DOWNLOADS" download-disk-full.png
close_result_list || fail "the result list did not close"
wait_for_line "$LOG" "download [0-9]* of row 0 now in state" 10 || fail "the download row did not change state"
! grep -q "zorv.ui.record: download [0-9]* complete" "$LOG" || fail "the download onto the full disk was logged complete"
caught_up
shot "$OUT/download-failed.png"
[ -z "$(find "$DOWNLOADS" -type f -size 0)" ] || fail "an empty download was left: $(ls -l "$DOWNLOADS")"
# The download list covers the panes, which paint nothing meanwhile: pane
# 0's own state says that it plays on.
pane_line | grep -q ' 0:3/' || fail "pane 0 stopped playing after the download ($(pane_line))"
echo "ok: the download onto the full disk fails, is told once and leaves no empty file"

free_disk "$DISK"
