#!/usr/bin/env bash
# Local record files cut short or not playable: the client against the
# sample world, logged in as admin. From the Playback tab the bar's open
# button plays a raw record file of some 6 MB (behind its "264DV" header) in
# pane 0; while it plays, another process cuts the file to 2 MB. The
# playback ends where the file now ends, the pane is free again, and the
# client lives on: the cut file plays again in the pane. Then the open
# button with 300 KB of garbage behind the header, with 300 KB of garbage
# alone and with an empty file: each is told in one prompt naming the file,
# and the pane stays free.
# Usage: playback_local_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"

# Forty seconds of moving test picture, a key picture a second: some 6 MB.
SOURCE=$T/records/gate.h264
mkdir -p "$T/records"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=704x576:rate=25 -t 40 -c:v libx264 \
  -pix_fmt yuv420p -g 25 -bf 0 -f h264 "$T/plain.h264" || fail "ffmpeg made no test file"
{ printf '264DV'; cat "$T/plain.h264"; } > "$SOURCE"
[ "$(stat -c %s "$SOURCE")" -gt 4000000 ] || fail "the test file is only $(stat -c %s "$SOURCE") bytes"

start_world "$WORLD" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
start_client_and_login
source "$(dirname "$0")/recordpage.sh"

# Pane 0's state (0 free, 3 a local file) and pictures, from the pane trace.
pane_state() { field_of 0 1 "$(next_line)"; }
pictures() { field_of 0 4 "$(pane_line)"; }
# ---- 1. A record file cut while it plays ------------------------------------
open_playback
open_file "$SOURCE" "$OUT/file-dialog.png"
wait_for_line "$LOG" "local file plays in window 0" 10 || fail "the chosen file did not play"
wait_until '[ "$(pictures)" -gt 25 ] 2>/dev/null' 20 || fail "pane 0 shows no pictures ($(pane_line))"
shot "$OUT/playing.png"
# Cut by another process, as a disk clean-up or a copy over it would: the
# pane has some seconds still to play from what is left.
truncate -s 2000000 "$SOURCE"
wait_until '[ "$(pane_state)" = 0 ] || ! kill -0 "$A" 2>/dev/null' 60 ||
  fail "pane 0 still plays the cut file after a minute ($(pane_line))"
kill -0 "$A" 2>/dev/null || { wait_exit "$A" 1; fail "the client died when the cut file ended (exit $RC)"; }
grep -q "zorv.player: $SOURCE: unit [0-9]* of [0-9]* can no longer be read" "$LOG" ||
  fail "the playback did not end at the cut: $(grep -E 'zorv.player|local file' "$LOG" | tail -n 2)"
shot "$OUT/cut-ended.png"
echo "ok: the file cut while it played ended its playback; the client lives"

# The client goes on: the cut file plays again, to its new end.
plays=$(count_lines "local file plays in window 0")
open_file "$SOURCE"
wait_until '[ "$(count_lines "local file plays in window 0")" -gt "$plays" ]' 10 ||
  fail "the cut file did not play again"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -gt $((from + 25)) ] 2>/dev/null' 20 ||
  fail "pane 0 shows no pictures of the cut file ($(pane_line))"
shot "$OUT/cut-plays-again.png"
read -r stx sty < <(wait_where "stop button" 5) || fail "no stop button"
click_at "$((stx + 8))" "$((sty + 8))"
wait_until '[ "$(pane_state)" = 0 ]' 10 || fail "Stop did not free pane 0 ($(pane_line))"
echo "ok: the cut file plays again to its new end"

# ---- 2. Files that cannot be played -----------------------------------------
{ printf '264DV'; head -c 300000 /dev/urandom; } > "$T/records/garbage-behind-header.h264"
head -c 300000 /dev/urandom > "$T/records/garbage.h264"
: > "$T/records/empty.h264"
for name in garbage-behind-header garbage empty; do
  file=$T/records/$name.h264
  prompts=$(count_lines "prompt: ")
  open_file "$file"
  close_prompt || fail "no prompt told that $name.h264 does not play"
  cp "$T/prompt.png" "$OUT/prompt-$name.png"
  wait_until '[ "$(count_lines "prompt: ")" -gt "$prompts" ]' 5 || fail "the prompt was not logged"
  grep -A1 "prompt: This file cannot be played" "$LOG" | grep -qx -- "$file" ||
    fail "the prompt did not name $file: $(grep -A1 'prompt: ' "$LOG" | tail -n 2)"
  [ "$(count_lines "prompt: ")" -eq $((prompts + 1)) ] || fail "$name.h264 was told more than once"
  [ "$(pane_state)" = 0 ] || fail "pane 0 is not free after $name.h264 ($(pane_line))"
  new_window "$A" '^Prompt$' 1 > /dev/null && fail "a second prompt followed for $name.h264"
  echo "ok: $name.h264 is told in one prompt naming it; the pane stays free"
done
shot "$OUT/unplayable-told.png"
kill -0 "$A" 2>/dev/null || fail "the client ended"
echo "ok: local files cut short or not playable (screenshots in $OUT)"
