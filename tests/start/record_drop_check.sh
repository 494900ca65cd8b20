#!/usr/bin/env bash
# A local recording through a device drop: the client against the sample
# world, logged in as admin. nb-dvr's Channel 1 plays in window 1 and is
# recorded ("record all" on the panes' tool bar); the device then drops
# every connection and refuses to log in for a while. Its file stops
# growing; once the device answers again the window plays without a click
# and a second file grows. Both files decode whole.
# Usage: record_drop_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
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
RECORDS=$T/records
printf '[Storage]\nHandleRecordPath=%s\n' "$RECORDS" > "$T/User/admin/Config.ini"

start_world_for_catalogue "$WORLD" "$DATA"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"
online_count() { grep -c "^info zorv.ui.live: device $1 online\$" "$LOG" || true; }

# ---- 1. nb-dvr's Channel 1 plays in window 1 and is recorded --------------
play_nb_dvr_channel_one

# The record files, oldest first.
records() { find "$RECORDS" -type f 2>/dev/null | sort; }
tool_button "Record all"
for _ in $(seq 1 100); do [ -n "$(records)" ] && break; sleep 0.2; done
mapfile -t FILES < <(records)
[ "${#FILES[@]}" = 1 ] || { shot "$OUT/record-failed.png"; fail "record all started ${#FILES[@]} files"; }
FIRST=${FILES[0]}
grows "$FIRST" 20 || fail "the recording $(basename "$FIRST") does not grow"
echo "ok: nb-dvr Channel 1 records into $(basename "$FIRST")"

# ---- 2. The device drops and stays away for a while ----------------------
before=$(online_count nb-dvr)
ctl misbehave nb-dvr garbage
ctl drop nb-dvr
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr offline\$" 30 || fail "nb-dvr was not seen offline"
# The first file is closed: it stops growing.
stopped=
last=$(size_of "$FIRST")
for _ in $(seq 1 30); do
  sleep 1
  now=$(size_of "$FIRST")
  [ "$now" = "$last" ] && { stopped=1; break; }
  last=$now
done
[ -n "$stopped" ] || fail "the first recording still grows after the drop"
shot "$T/away.png"
# The main window: the pane, its record button and the channel's icon.
main_crop() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$WM")"
  convert "$1" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}
main_crop "$T/away.png" "$OUT/while-away.png"
ctl misbehave nb-dvr none
for _ in $(seq 1 120); do [ "$(online_count nb-dvr)" -gt "$before" ] && break; sleep 0.5; done
[ "$(online_count nb-dvr)" -gt "$before" ] || fail "nb-dvr did not log in again"

# ---- 3. Back: the window plays again and a second file grows -------------
picture_moves reconnected "${P4[0]}" || fail "nb-dvr is back but window 1 does not play again"
for _ in $(seq 1 150); do
  mapfile -t FILES < <(records)
  [ "${#FILES[@]}" -ge 2 ] && break
  sleep 0.2
done
[ "${#FILES[@]}" = 2 ] || fail "after the return ${#FILES[@]} record files instead of 2: ${FILES[*]}"
SECOND=${FILES[1]}
[ "$SECOND" != "$FIRST" ] || fail "the second file is the first one"
grows "$SECOND" 20 || fail "the second recording $(basename "$SECOND") does not grow"
echo "ok: after the return the recording goes on in $(basename "$SECOND")"
shot "$T/back.png"
main_crop "$T/back.png" "$OUT/recording-again.png"

# ---- 4. Both files decode whole -------------------------------------------
# A raw record file starts with the five bytes "264DV" before the H.264
# stream; an AVI file is read as it is.
decode() {  # file -> prints the number of pictures decoded; fails on any error
  local f=$1 err=$T/decode.err frames
  if [ "$(head -c 5 "$f")" = 264DV ]; then
    frames=$(tail -c +6 "$f" | ffmpeg -hide_banner -nostdin -v error -f h264 -i pipe:0 \
      -map 0:v -f framemd5 - 2> "$err" | grep -vc '^#' || true)
  else
    frames=$(ffmpeg -hide_banner -nostdin -v error -i "$f" -map 0:v -f framemd5 - 2> "$err" |
      grep -vc '^#' || true)
  fi
  [ -s "$err" ] && { echo "---- $(basename "$f")"; cat "$err"; return 1; }
  echo "$frames"
}
n1=$(decode "$FIRST") || fail "the first file does not decode whole: $n1"
# The second one is read once it is closed.
tool_button "Stop all"
for _ in $(seq 1 30); do
  a=$(size_of "$SECOND"); sleep 1; [ "$(size_of "$SECOND")" = "$a" ] && break
done
n2=$(decode "$SECOND") || fail "the second file does not decode whole: $n2"
[ "$n1" -ge 5 ] || fail "the first file holds only $n1 pictures"
[ "$n2" -ge 5 ] || fail "the second file holds only $n2 pictures"
echo "ok: both files decode whole ($n1 and $n2 pictures)"
