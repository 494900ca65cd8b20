#!/usr/bin/env bash
# A clip cut from a local record file: the client against the sample world,
# logged in as admin. From the Playback tab the bar's open button plays a
# raw record file (behind its "264DV" header, as the client records them)
# in pane 0; the clip button is pressed, and pressed again once the pane has
# shown some seconds of pictures. The clip is kept, decodes without an
# error, and holds video frames. Then the pane is paused and a clip cut
# while nothing plays: the client says so and keeps no file.
# Usage: playback_clip_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
seed_check "$3" "$RUN"

# Two minutes of moving test picture, a key picture a second: it plays on
# through both clips.
SOURCE=$T/gate.h264
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -t 120 -c:v libx264 \
  -pix_fmt yuv420p -g 25 -bf 0 -f h264 "$T/plain.h264" || fail "ffmpeg made no test file"
{ printf '264DV'; cat "$T/plain.h264"; } > "$SOURCE"

start_world "$WORLD" --ephemeral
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

# ---- 1. The record file plays in pane 0 --------------------------------------
open_playback
read -r ox oy < <(wait_where "open button" 10) || fail "no open button traced"
# The file's path typed into the dialog's name field (clicked first, some
# 54 pixels above the dialog's bottom edge, so that it has the keyboard);
# typed again while the dialog stays open.
choose_file() {
  local fd X Y WIDTH HEIGHT SCREEN WINDOW
  wait_until 'fd=$(xdotool search --onlyvisible --pid "$A" --name "^Select a record file$" 2>/dev/null | head -n 1); [ -n "$fd" ]' 10 ||
    return 1
  eval "$(xdotool getwindowgeometry --shell "$fd")"
  click_at $((X + WIDTH / 2)) $((Y + HEIGHT - 54))
  xdotool key ctrl+a
  xdotool type --delay 20 "$SOURCE"
  shot "$OUT/file-dialog.png"
  xdotool key Return
  wait_for_line "$LOG" "local file plays in window 0" 5
}
click_at "$((ox + 8))" "$((oy + 8))"
for _ in 1 2 3; do choose_file && break; done
wait_for_line "$LOG" "local file plays in window 0" 1 || fail "the chosen file did not play"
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
# ffprobe reads the raw stream past the header to its first start code.
FRAMES=$(ffprobe -v error -f h264 -count_frames -select_streams v:0 \
  -show_entries stream=nb_read_frames -of csv=p=0 "$CLIP") || fail "ffprobe cannot read $CLIP"
[ "${FRAMES:-0}" -gt 0 ] 2>/dev/null || fail "the clip holds no video frame ($FRAMES)"
ERRORS=$(ffmpeg -nostdin -v error -f h264 -i "$CLIP" -f null - 2>&1 | head -n 5 || true)
[ -z "$ERRORS" ] || fail "the clip does not decode cleanly: $ERRORS"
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
echo "ok: clips of a local file (screenshots in $OUT)"
