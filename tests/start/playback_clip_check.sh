#!/usr/bin/env bash
# Clips of recorded video: the client against the sample world,
# logged in as admin. From the Playback tab the bar's open button plays a
# raw record file (behind its "264DV" header, as the client records them)
# in pane 0; the clip button is pressed, and pressed again once the pane has
# shown some seconds of pictures. The clip is kept, decodes without an
# error, and holds video frames. Then the pane is paused and a clip cut
# while nothing plays: the client says so and keeps no file. Last, the
# client starts again making AVI clips, and a clip of the archive
# recorder's playback by time ended by Stop a moment after it began is
# kept, and decodes. A clip of that playback goes on through a seek (a
# double click on the day line) and holds the pictures played after it,
# more than those it can hold from before the seek.
# Last, with the stream held back through the simulator's control port, a
# clip is begun and the recorder dropped: the drop ends the playback, the
# clip, which caught no picture, is removed, and the operator told in one
# prompt that the recorder's playback failed and why the clip is gone; no
# empty file stays behind.
# Usage: playback_clip_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"

# Two minutes of moving test picture, a key picture a second: it plays on
# through both clips.
SOURCE=$T/gate.h264
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -t 120 -c:v libx264 \
  -pix_fmt yuv420p -g 25 -bf 0 -f h264 "$T/plain.h264" || fail "ffmpeg made no test file"
{ printf '264DV'; cat "$T/plain.h264"; } > "$SOURCE"

NA=$(dev_id nb-archive)
[ -n "$NA" ] || fail "seed catalogue changed"
# An hour of the archive recorder's channel 1 today, in small pictures,
# one a second, each a key picture: a clip of a few seconds is some
# kilobytes, less than an AVI writer holds back before it writes.
record_world "$T/clip.world" <<PLAN
set world fps 1
set world gop 1
set nb-archive main-size 96x64
record nb-archive 0 08:00:00 09:00:00 1
PLAN
start_world "$T/clip.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login

source "$(dirname "$0")/recordpage.sh"

# Frames pane 0 has shown, from the window's pane trace.
pictures() { field_of 0 4 "$(pane_line)"; }
# The path of the last clip the log names with $1 ("started", "saved").
clip_path() { { grep -E "zorv.ui.record: clip (of window 0 started|saved|caught)" "$LOG" || true; } |
  grep "$1" | tail -n 1 | sed -E 's/.*(started|saved|removed): //'; }
press_clip() {
  local cx cy
  read -r cx cy < <(wait_where "clip button" 5) || fail "no clip button traced"
  click_at "$((cx + 8))" "$((cy + 8))"
}

# The clip $1 ($2 names it) holds video frames and decodes without an
# error; FRAMES gets their count. A raw clip is read as a stream, past its
# header to its first start code.
clip_decodes() {
  local form=(-f h264) errors
  [ "${1%.avi}" = "$1" ] || form=()
  FRAMES=$(ffprobe -v error "${form[@]}" -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$1") || fail "ffprobe cannot read $1"
  [ "${FRAMES:-0}" -gt 0 ] 2>/dev/null || fail "$2 holds no video frame ($FRAMES)"
  errors=$(ffmpeg -nostdin -v error "${form[@]}" -i "$1" -f null - 2>&1 | head -n 5 || true)
  [ -z "$errors" ] || fail "$2 does not decode cleanly: $errors"
}

# ---- 1. The record file plays in pane 0 --------------------------------------
open_playback
open_file "$SOURCE" "$OUT/file-dialog.png"
wait_for_line "$LOG" "local file plays in window 0" 10 || fail "the chosen file did not play"
wait_until '[ "$(pictures)" -gt 25 ] 2>/dev/null' 20 || fail "pane 0 shows no pictures ($(pane_line))"
echo "ok: the record file plays in pane 0"

# ---- 2. A clip of some seconds ----------------------------------------------
press_clip
wait_for_line "$LOG" "clip of window 0 started:" 5 || fail "the clip button started no clip"
CLIP=$(clip_path started)
from=$(pictures)
wait_until '[ "$(pictures)" -ge $((from + 100)) ]' 30 || fail "pane 0 stopped showing pictures during the clip"
shot "$OUT/clipping.png"
press_clip
# The stop is told in the log once the clip is judged.
wait_for_line "$LOG" "clip \\(saved\\|caught\\)" 5 || true
[ -s "$CLIP" ] || fail "the clip $CLIP was not kept: $(grep 'clip' "$LOG" | tail -n 2)"
shot "$OUT/clipped.png"
clip_decodes "$CLIP" "the clip"
echo "ok: the clip holds $FRAMES frames ($(stat -c %s "$CLIP") bytes) and decodes"

# ---- 3. A clip while paused catches nothing: told, and no file kept ---------
read -r px py < <(wait_where "play button" 5) || fail "no play button"
click_at "$((px + 8))" "$((py + 8))"
wait_until '[ "$(field_of 0 2 "$(next_line)")" != 1 ]' 10 || fail "pane 0 did not pause ($(pane_line))"
press_clip
wait_until '[ "$(grep -c "clip of window 0 started:" "$LOG")" -ge 2 ]' 5 || fail "no second clip started"
EMPTY=$(clip_path started)
press_clip
close_prompt || fail "no prompt said the clip caught nothing"
cp "$T/prompt.png" "$OUT/prompt.png"
grep -q "prompt: The clip was not saved" "$LOG" || fail "the prompt did not say the clip was not saved"
[ ! -e "$EMPTY" ] || fail "the empty clip $EMPTY was left behind"
echo "ok: a clip that caught no picture is told and not kept"

# ---- 4. A device's clip ended by Stop a moment after it began ---------------
# The client starts again making AVI clips, whose writer holds back up to
# 32 KiB. Channel 1 of the archive recorder is searched and played by time
# in pane 0; the clip button, and Stop once the pane has shown two pictures
# more than a trace taken after the clip began: a picture the pane paints
# just after the clip began may have been received, and passed by the
# recorder, just before. The engine stops the stream only after the page has
# judged the clip, which holds those pictures all the same.
# The pointer leaves the bar first: a close by signal with it resting on a
# button is a fault of its own.
xdotool mousemove 5 5
kill "$A"
wait_exit "$A" 60
[ "$RC" != timeout ] || fail "the client did not end"
printf '\n[Storyage]\nRecordType=1\n' >> "$T/User/Config.ini"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-archive online\$" 20 || fail "nb-archive not online"
open_playback
read -r dx dy < <(wait_where "tree row 1 $NA" 10) || fail "the archive recorder is not in the search tree"
xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
read -r bx by < <(wait_where "channel box $NA 0" 10) || fail "channel 1 of the archive recorder not shown"
click_at "$bx" "$by"
read -r sx sy < <(wait_where "search button" 5) || fail "no search button"
click_at "$sx" "$sy"
wait_for_line "$LOG" "record query [0-9]* answered: result 0" 15 || fail "the search was not answered"
line_click $((8 * 3600 + 30 * 60))
wait_for_line "$LOG" "time playback from" 10 || fail "the double click started no playback"
wait_until '[ "$(field_of 0 1 "$(pane_line)")" = 2 ]' 10 || fail "pane 0 does not play the device ($(pane_line))"
from=$(pictures)
wait_until '[ "$(pictures)" -gt $((from + 2)) ]' 20 || fail "pane 0 shows no device pictures ($(pane_line))"
shot "$OUT/device-playing.png"
press_clip
wait_for_line "$LOG" "clip of window 0 started:" 5 || fail "no device clip started"
DEVICE_CLIP=$(clip_path started)
[ "${DEVICE_CLIP%.avi}" != "$DEVICE_CLIP" ] || fail "the device clip $DEVICE_CLIP is not an AVI file"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -gt $((from + 1)) ]' 10 || fail "pane 0 stopped showing pictures during the clip"
read -r stx sty < <(wait_where "stop button" 5) || fail "no stop button"
click_at "$((stx + 8))" "$((sty + 8))"
wait_until '[ "$(grep -cE "clip (saved|caught no picture, removed): $DEVICE_CLIP" "$LOG")" -ge 1 ]' 5 ||
  fail "the stopped clip was not judged"
sleep 0.5
shot "$OUT/device-clip-stopped.png"
grep -q "clip saved: $DEVICE_CLIP" "$LOG" ||
  fail "the device clip was said to be empty: $(grep -E 'clip|prompt' "$LOG" | tail -n 2)"
[ -s "$DEVICE_CLIP" ] || fail "the device clip $DEVICE_CLIP was not kept"
clip_decodes "$DEVICE_CLIP" "the device clip"
echo "ok: the device clip ended by Stop holds $FRAMES frames ($(stat -c %s "$DEVICE_CLIP") bytes)"

# ---- 5. A device's clip goes on through a seek ------------------------------
# Pane 0 plays from 08:30 again; the clip button, three pictures, then a
# double click at 08:50 on the day line seeks (the device's session starts
# anew there). The stream is held back just before the seek, and let go once
# the seek is answered: the clip's pictures from before the seek are at most
# those the pane showed since the clip began. Once the pane shows 08:50 and
# eight pictures more, the clip button again: the clip is kept and holds the
# pictures shown after the seek besides those. Its last picture is kept as a
# screenshot.
# The device time pane 0 shows, in seconds of the day (-1 without one).
shown_second() {
  local t
  t=$(field_of 0 6 "$(pane_line)")
  [[ $t =~ ^([0-9]{2}):([0-9]{2}):([0-9]{2})$ ]] || { echo -1; return; }
  echo $((10#${BASH_REMATCH[1]} * 3600 + 10#${BASH_REMATCH[2]} * 60 + 10#${BASH_REMATCH[3]}))
}
starts=$(count_lines "time playback from")
line_click $((8 * 3600 + 30 * 60))
wait_until '[ "$(count_lines "time playback from")" -gt "$starts" ]' 10 ||
  fail "the double click started no second playback"
wait_until '[ "$(field_of 0 1 "$(pane_line)")" = 2 ]' 10 || fail "pane 0 does not play the device ($(pane_line))"
from=$(pictures)
wait_until '[ "$(pictures)" -gt $((from + 2)) ]' 20 || fail "pane 0 shows no device pictures ($(pane_line))"
clips=$(count_lines "clip of window 0 started:")
press_clip
wait_until '[ "$(count_lines "clip of window 0 started:")" -gt "$clips" ]' 5 || fail "no clip started before the seek"
SEEK_CLIP=$(clip_path started)
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -ge $((from + 3)) ]' 20 || fail "pane 0 stopped showing pictures during the clip"
ctl stall nb-archive 0 all on
held_pictures 0 20 || fail "pane 0 did not stop showing pictures with the stream held back ($(pane_line))"
before=$((HELD - from))
line_click $((8 * 3600 + 50 * 60))
wait_for_line "$LOG" "seek to 08:5[0-9]:[0-9][0-9] from window 0" 5 || fail "the double click did not seek: $(grep -E 'seek|playback' "$LOG" | tail -n 2)"
wait_for_line "$LOG" "seek of playback [0-9]* answered" 10 || fail "the seek was not answered"
ctl stall nb-archive 0 all off
wait_until '[ "$(shown_second)" -ge $((8 * 3600 + 50 * 60)) ]' 20 ||
  fail "pane 0 does not show the time sought ($(pane_line))"
after=$(pictures)
wait_until '[ "$(pictures)" -ge $((after + 8)) ]' 30 || fail "pane 0 stopped showing pictures after the seek ($(pane_line))"
shot "$OUT/seek-clip-playing.png"
grep -qE "clip (saved|caught no picture, removed): $SEEK_CLIP" "$LOG" && fail "the seek ended the clip"
press_clip
wait_until '[ "$(grep -cE "clip (saved|caught no picture, removed): $SEEK_CLIP" "$LOG")" -ge 1 ]' 5 ||
  fail "the clip ended by its button was not judged"
grep -q "clip saved: $SEEK_CLIP" "$LOG" || fail "the clip across the seek was not kept"
clip_decodes "$SEEK_CLIP" "the clip across the seek"
[ "$FRAMES" -gt 8 ] || fail "the clip across the seek holds $FRAMES frames, not the 8 shown after the seek and those before"
# Its last picture, four times as large, for the eye.
ffmpeg -nostdin -v error -y -sseof -1 -i "$SEEK_CLIP" -frames:v 1 -vf scale=iw*4:ih*4 -update 1 \
  "$OUT/seek-clip-last-picture.png" || fail "no last picture taken from the clip across the seek"
# The first picture shown after the clip began may have passed the recorder
# before it; the one that showed 08:50 came after the seek.
[ "$FRAMES" -ge $((before + 7)) ] ||
  fail "the clip across the seek holds $FRAMES frames: $before pictures were shown before the seek, 8 after"
echo "ok: the clip across the seek holds $FRAMES frames ($before shown before the seek, 8 after)"

# ---- 6. A clip ended by the device's drop is judged -------------------------
# The stream is held back; once the pane has stopped showing pictures the
# clip button begins a clip, and the recorder drops every connection. The
# drop ends the playback (the engine says so; the quiet would end it only
# later), and the clip with it: it caught no picture, so it is removed; the
# operator is told once that the recorder's playback failed and why the
# clip is gone; no empty file is left in the folder.
ctl stall nb-archive 0 all on
held=-1
wait_until 'now=$(field_of 0 4 "$(next_line)"); [ "$now" = "$held" ] || { held=$now; false; }' 20 ||
  fail "pane 0 did not stop showing pictures with the stream held back ($(pane_line))"
clips=$(count_lines "clip of window 0 started:")
press_clip
wait_until '[ "$(count_lines "clip of window 0 started:")" -gt "$clips" ]' 5 || fail "no clip started on the held stream"
DROP_CLIP=$(clip_path started)
[ -e "$DROP_CLIP" ] || fail "the clip $DROP_CLIP was not created"
lost=$(count_lines "playback [0-9]* ended: its device is lost") shown=$(count_lines "zorv.ui.record: prompt:")
ctl drop nb-archive
wait_until '[ "$(grep -cE "clip (saved|caught no picture, removed): $DROP_CLIP" "$LOG")" -ge 1 ]' 40 ||
  { fail "the clip ended by the drop was not judged ($(pane_line))"; }
[ "$(count_lines "playback [0-9]* ended: its device is lost")" -gt "$lost" ] ||
  fail "the playback ended by itself, not by the drop: $(grep -E 'ended|clip' "$LOG" | tail -n 2)"
grep -q "clip caught no picture, removed: $DROP_CLIP" "$LOG" || fail "the empty clip was said to be kept"
close_prompt || fail "no prompt told of the clip ended by the drop"
cp "$T/prompt.png" "$OUT/drop-prompt.png"
# One prompt: the recorder's playback failed, and the clip with it.
told() {
  said=$(grep -A3 "zorv.ui.record: prompt:" "$LOG" | tail -n 4)
  grep -q "prompt: The playback of this device failed" <<< "$said" && grep -qx "nb-archive" <<< "$said" &&
    grep -qx "The clip was not saved: it ended before a key picture reached it." <<< "$said"
}
wait_until told 5 || fail "the prompt did not say why, naming nb-archive: $said"
[ "$(count_lines "zorv.ui.record: prompt:")" -eq $((shown + 1)) ] ||
  fail "$(($(count_lines "zorv.ui.record: prompt:") - shown)) prompts for the drop"
[ ! -e "$DROP_CLIP" ] || fail "the empty clip $DROP_CLIP was left behind"
CLIP_DIR=$(dirname "$DROP_CLIP")
empty=$(find "$CLIP_DIR" -maxdepth 1 -type f -size 0 | head -n 3)
[ -z "$empty" ] || fail "empty clips stay in $CLIP_DIR: $empty"
ctl stall nb-archive 0 all off
shot "$OUT/drop-judged.png"
echo "ok: the clip ended by the drop was removed and told"
echo "ok: clips of a local file and of a device (screenshots in $OUT)"
