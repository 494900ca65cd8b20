#!/usr/bin/env bash
# Local record files cut short or not playable: the client against the
# sample world, logged in as admin. From the Playback tab the bar's open
# button plays a raw record file of some 6 MB (behind its "264DV" header) in
# pane 0; while it plays, another process cuts the file to 2 MB. The
# playback ends where the file now ends, the pane is free again, and the
# client lives on: the cut file plays again in the pane. Then the open
# button with 300 KB of garbage behind the header, with 300 KB of garbage
# alone and with an empty file: each is told in one prompt naming the file,
# and the pane stays free; so is garbage named in 245 characters, in a
# prompt that stays inside the screen. Last, five rows of the local record
# index found by the local search (valid, garbage, valid, removed after the
# search, valid) are played as a list (Select all, Play selected): the
# valid ones play one after the other, the last one's name 245 characters
# long; the two others are told once each, and the list goes on.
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

# A file whose name alone is wider than the screen (245 characters): the
# prompt naming it stays inside the screen, the name broken over lines.
LONG_DIR=$T/records/nb-archive
mkdir -p "$LONG_DIR"
long_name() { printf '%s%0*d.h264' "$1" $((240 - ${#1})) 0; }
LONG_GARBAGE=$LONG_DIR/$(long_name garbage)
head -c 300000 /dev/urandom > "$LONG_GARBAGE"
[ "${#LONG_GARBAGE}" -gt 256 ] || fail "the long path has only ${#LONG_GARBAGE} characters"
prompts=$(count_lines "prompt: ")
open_file "$LONG_GARBAGE"
w=$(new_window "$A" '^Prompt$' 10) || fail "no prompt told that the long-named file does not play"
eval "$(xdotool getwindowgeometry --shell "$w")"
shot "$OUT/prompt-long-name.png"
answer_window "$w" Return
read -r SW SH < <(xdotool getdisplaygeometry)
[ "$X" -ge 0 ] && [ $((X + WIDTH)) -le "$SW" ] && [ $((Y + HEIGHT)) -le "$SH" ] ||
  fail "the prompt naming the long path runs off the screen: ${WIDTH}x$HEIGHT at $X,$Y on ${SW}x$SH"
grep -A1 "prompt: This file cannot be played" "$LOG" | tail -n 1 | grep -qxF -- "$LONG_GARBAGE" ||
  fail "the prompt did not name the whole long path: $(grep -A1 'prompt: ' "$LOG" | tail -n 1)"
[ "$(count_lines "prompt: ")" -eq $((prompts + 1)) ] || fail "the long-named file was told more than once"
echo "ok: a path of ${#LONG_GARBAGE} characters is told whole in a prompt inside the screen"

# ---- 3. A list of local files -----------------------------------------------
# Five rows of the local record index (nb-archive, channel 1, manual
# records): a valid 6 s raw record file, garbage, a valid one, one removed
# after the search, and a valid one under a name of 245 characters. The
# local search finds them; Select all and Play selected play the valid
# ones in pane 0 one after the other, each shown opening; the garbage and
# the removed file are told once each, naming the file and why, and the
# list goes on past them.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -t 6 -c:v libx264 \
  -pix_fmt yuv420p -g 25 -bf 0 -f h264 "$T/six.h264" || fail "ffmpeg made no 6 s test file"
LIST=("$LONG_DIR/l1.h264" "$LONG_DIR/l2-garbage.h264" "$LONG_DIR/l3.h264" "$LONG_DIR/l4-removed.h264"
      "$LONG_DIR/$(long_name l5)")
for f in "${LIST[@]}"; do { printf '264DV'; cat "$T/six.h264"; } > "$f"; done
head -c 300000 /dev/urandom > "${LIST[1]}"
ARCHIVE=$(dev_id nb-archive)
[ -n "$ARCHIVE" ] || fail "nb-archive is not in the catalogue"
index_rows 0 "${LIST[@]}"
open_local_tree
search_local 0 5
# Removed after the search, as a disk clean-up or an operator would.
rm -- "${LIST[3]}"
read -r ax ay < <(result_link "select all") || fail "no Select all traced"
click_at "$ax" "$ay"
read -r px py < <(result_link "play selected") || fail "no Play selected traced"
shot "$OUT/local-list.png"
refused=$(count_lines "local file refused")
prompts=$(count_lines "prompt: ")
click_at "$px" "$py"
# A list's file shows that it opens; $1 the file's number, $2 its path.
plays() {
  wait_for_line "$LOG" "local file $1 of 5 plays in window 0 : $2" 30 ||
    fail "file $1 of the list did not play: $(grep -E 'local file|prompt: ' "$LOG" | tail -n 3)"
}
# The list's file $1 is told in one prompt that says $2 and names it.
told() {
  local file=${LIST[$1]} said=$2
  close_prompt || fail "no prompt told that $file does not play"
  cp "$T/prompt.png" "$OUT/local-list-prompt-$1.png"
  wait_until '[ "$(grep -A1 "prompt: $said" "$LOG" | grep -cxF -- "$file")" = 1 ]' 5 ||
    fail "no prompt said \"$said\" of $file: $(grep -A1 'prompt: ' "$LOG" | tail -n 4)"
}
plays 1 "${LIST[0]}"
shot "$OUT/local-list-first.png"
told 1 "This file cannot be played. It is empty, damaged or not a record file:"
plays 3 "${LIST[2]}"
told 3 "This file cannot be played. It is not there"
plays 5 "${LIST[4]}"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -gt $((from + 25)) ] 2>/dev/null' 20 ||
  fail "pane 0 shows no pictures of the fifth file ($(pane_line))"
shot "$OUT/local-list-fifth.png"
wait_until '[ "$(pane_state)" = 0 ]' 30 || fail "pane 0 still plays after the list's end ($(pane_line))"
shot "$OUT/local-list-ended.png"
[ "$(count_lines "local file refused")" -eq $((refused + 2)) ] ||
  fail "not two files of the list were refused: $(grep 'local file refused' "$LOG" | tail -n 3)"
[ "$(count_lines "prompt: ")" -eq $((prompts + 2)) ] ||
  fail "the list told other than its two bad files: $(grep -A1 'prompt: ' "$LOG" | tail -n 4)"
new_window "$A" '^Prompt$' 1 > /dev/null && fail "a third prompt showed for the list"
echo "ok: the local list played its three valid files and told its garbage and removed file once each"

kill -0 "$A" 2>/dev/null || fail "the client ended"
echo "ok: local files cut short or not playable, a long path, a local list (screenshots in $OUT)"
