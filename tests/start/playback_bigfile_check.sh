#!/usr/bin/env bash
# Large local files: the client against the sample world, logged in as
# admin. From the Playback tab the bar's open button plays an AVI clip of
# more than 500 MB (a ten-second clip repeated), then a raw record file of
# the same units: while each opens the window keeps answering (its pane
# trace, every half second, never stops for long), the first picture comes
# within seconds, and the client grows by a small share of the file, not by
# the file. Then raw files of every first picture: one of a single picture
# and one whose first picture (1080p noise at high quality) is larger than
# 1 MB play, nothing refused or told. Last, a disk that fails (libfiu's
# POSIX wrappers under the client, switched on with fiu-ctrl): with 5 % of
# reads failing (EIO) an AVI clip, opened under them, plays to its end and a
# raw file plays on; with every read failing, its playback stops and is
# logged and told once as unreadable, naming the file and the error, not as
# a file cut short. Then a local list of three on that disk: while its first
# file plays every read of that file fails (a rule of our own preloaded
# library, by the file, so the files after it read whenever it is taken
# away); that file is told once as one that stopped playing for it could not
# be read, naming it and the error, and the next two play.
# Usage: playback_bigfile_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"

MIN_BYTES=500000000
avail=$(df -k --output=avail "$T" | tail -1 | tr -d ' ')
[ "$avail" -gt $((MIN_BYTES / 1024 * 3)) ] || fail "only $avail KiB free beside $T for the large files"
mkdir -p "$T/records"
# Ten seconds of moving test picture at a high rate (some 6 MB, a key
# picture a second), repeated by ffmpeg without encoding it again.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=704x576:rate=25 -t 10 -c:v libx264 \
  -preset ultrafast -qp 8 -pix_fmt yuv420p -g 25 -bf 0 "$T/clip.avi" || fail "ffmpeg made no clip"
loops=$((MIN_BYTES / $(stat -c %s "$T/clip.avi") + 1))
BIG_AVI=$T/records/large.avi
ffmpeg -nostdin -v error -y -stream_loop "$loops" -i "$T/clip.avi" -c copy "$BIG_AVI" ||
  fail "ffmpeg made no large AVI"
[ "$(stat -c %s "$BIG_AVI")" -gt "$MIN_BYTES" ] || fail "the AVI is only $(stat -c %s "$BIG_AVI") bytes"
# Written out now: on a slow disk the write-back of half a gigabyte would
# otherwise hold up the client's first saves while it logs in.
sync "$BIG_AVI" || fail "the AVI could not be written out"

start_world "$WORLD" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
# The client over libfiu's POSIX wrappers: no fault until fiu-ctrl asks.
# Over them, reads of the file $FAIL_READS_OF names fail while it is there.
FIU="$T/fiu-ctrl"
FAIL_READS=${ZORV_FAILREADS_LIB:-}
[ -f "$FAIL_READS" ] || fail "no failing-reads library (ZORV_FAILREADS_LIB='$FAIL_READS')"
FAIL_READS_OF=$T/failing-file
export FIU_ENABLE= FIU_CTRL_FIFO=$FIU ZORV_FAIL_READS_OF=$FAIL_READS_OF
CLIENT_PRELOAD="$FAIL_READS /usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so"
start_client_and_login
unset CLIENT_PRELOAD FIU_ENABLE FIU_CTRL_FIFO ZORV_FAIL_READS_OF
source "$(dirname "$0")/recordpage.sh"

pane_state() { field_of 0 1 "$(next_line)"; }
pictures() { field_of 0 4 "$(pane_line)"; }
resident_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$A/status"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# open_large FILE NAME: opens FILE with the open button and watches the
# window from the chosen name until pane 0 shows its first picture: the
# pane trace must go on (no gap of 3 s or more; the window's thread writes
# it), the picture must come within 10 s. Screenshots NAME-opening.png at
# the first trace after the open, and NAME-playing.png once pictures come;
# GAP_MS gets the longest gap, FIRST_MS the time to the first picture by the
# window's own beat (trace lines from its log of the open to the first with
# a picture).
open_large() {
  local traces last start now n shown=0 shot_taken=0
  open_file "$1"
  start=$(now_ms)
  traces=$(count_lines "pane states (sync")
  last=$start
  GAP_MS=0
  while :; do
    now=$(now_ms)
    n=$(count_lines "pane states (sync")
    if [ "$n" -gt "$traces" ]; then
      [ $((now - last)) -le "$GAP_MS" ] || GAP_MS=$((now - last))
      traces=$n last=$now
      # The grab's own time is not the window's.
      [ "$shot_taken" = 1 ] || { shot "$OUT/$2-opening.png"; shot_taken=1; last=$(now_ms); }
      [ "$(pictures)" -gt 0 ] 2>/dev/null && [ "$(field_of 0 1 "$(pane_line)")" = 3 ] && shown=1
    fi
    [ $((now - last)) -lt 3000 ] ||
      fail "the window stood still $((now - last)) ms while $(basename "$1") opened"
    [ "$shown" = 0 ] || break
    [ $((now - start)) -lt 10000 ] ||
      fail "no picture of $(basename "$1") within 10 s ($(pane_line))"
    sleep 0.1
  done
  # Beats from the open the window logged to its first picture.
  FIRST_MS=$(awk '/local file plays in window 0/ {n = 0; on = 1; next}
    on && /pane states \(sync/ {n++; if (match($0, / 0:3\/[^ ]*/)) {
      split(substr($0, RSTART + 1, RLENGTH - 1), f, "/"); if (f[4] > 0) {print n * 500; on = 0}}}' "$LOG" |
    tail -n 1)
}
# The client's growth while FILE plays (KiB), from before its open to some
# seconds of pictures; fails the check when it is more than a tenth of it.
play_large() {
  local before after size from
  before=$(resident_kib)
  open_large "$1" "$2"
  from=$(field_of 0 4 "$(pane_line)")
  pictures_drawn 0 "$(pane_line)" 20 || fail "pane 0 shows no pictures of $(basename "$1") ($(pane_line))"
  shot "$OUT/$2-playing.png"
  after=$(resident_kib)
  size=$(($(stat -c %s "$1") / 1024))
  echo "$(basename "$1"): $size KiB; first picture after $FIRST_MS ms, longest pane-trace gap" \
    "$GAP_MS ms, the client grew by $((after - before)) KiB"
  [ $((after - before)) -lt $((size / 10)) ] ||
    fail "the client grew by $((after - before)) KiB playing a file of $size KiB"
  read -r stx sty < <(wait_where "stop button" 5) || fail "no stop button"
  click_at "$((stx + 8))" "$((sty + 8))"
  wait_until '[ "$(pane_state)" = 0 ]' 10 || fail "Stop did not free pane 0 ($(pane_line))"
}

# ---- 1. A large AVI clip -----------------------------------------------------
open_playback
play_large "$BIG_AVI" avi
echo "ok: the large AVI opened without stilling the window and plays from the file"

# ---- 2. A large raw record file of the same units -----------------------------
BIG_RAW=$T/records/large.h264
{ printf '264DV'; ffmpeg -nostdin -v error -i "$BIG_AVI" -c copy -f h264 -; } > "$BIG_RAW" ||
  fail "ffmpeg made no large raw file"
rm -f "$BIG_AVI"
play_large "$BIG_RAW" raw
echo "ok: the large raw file opened without stilling the window and plays from the file"
rm -f "$BIG_RAW"
# ---- 3. Raw files of one picture, and of a first picture over 1 MB ----------
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=704x576:rate=25 -frames:v 1 -c:v libx264 \
  -pix_fmt yuv420p -f h264 "$T/records/one.h264" || fail "ffmpeg made no one-picture file"
ffmpeg -nostdin -v error -y -f lavfi \
  -i "nullsrc=size=1920x1080:rate=25,geq=lum='random(1)*255':cb='128+random(2)*20':cr=128" \
  -frames:v 40 -c:v libx264 -preset ultrafast -qp 4 -pix_fmt yuv420p -f h264 "$T/records/noisy.h264" ||
  fail "ffmpeg made no noisy file"
first=$(ffprobe -v error -select_streams v -show_entries packet=size -of csv=p=0 \
  "$T/records/noisy.h264" | awk 'NR == 1')
[ "$first" -gt 1048576 ] || fail "the noisy file's first picture is only $first bytes"
for name in one noisy; do
  file=$T/records/$name.h264
  plays=$(count_lines "local file plays in window 0")
  refused=$(count_lines "local file refused")
  from=$(field_of 0 4 "$(pane_line)")
  open_file "$file"
  wait_until '[ "$(count_lines "local file plays in window 0")" -gt "$plays" ]' 10 ||
    fail "$name.h264 did not play: $(grep -E 'local file|zorv.player' "$LOG" | tail -n 2)"
  if [ "$name" = noisy ]; then
    wait_until '[ "$(pictures)" -gt "$from" ] 2>/dev/null' 20 || fail "pane 0 shows no noisy picture"
    shot "$OUT/$name-playing.png"
  fi
  wait_until '[ "$(pane_state)" = 0 ]' 20 || fail "pane 0 still plays $name.h264 ($(pane_line))"
  shown=$(($(field_of 0 4 "$(next_line)") - from))
  [ "$shown" -ge 1 ] || fail "pane 0 drew no picture of $name.h264"
  [ "$(count_lines "local file refused")" -eq "$refused" ] || fail "$name.h264 was refused"
  new_window "$A" '^Prompt$' 1 > /dev/null && fail "a prompt told something of $name.h264"
  echo "ok: $name.h264 played ($shown pictures drawn), nothing told"
done
shot "$OUT/first-pictures-played.png"

# ---- 4. A disk that fails --------------------------------------------------
# Thirty seconds at 25 pictures a second, a key picture a second.
SOUND=$T/records/sound.h264
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=704x576:rate=25 -t 30 -c:v libx264 \
  -preset ultrafast -pix_fmt yuv420p -g 25 -bf 0 -f h264 "$SOUND" || fail "ffmpeg made no sound file"
fiu() { fiu-ctrl -f "$FIU" -c "$1" "$A" || fail "fiu-ctrl did not take '$1'"; }
# An AVI's demuxer reads through the player's reads too: opened while reads
# fail now and then, the ten-second clip plays to its end, nothing told.
CLIP=$T/clip.avi
plays=$(count_lines "local file plays in window 0")
prompts=$(count_lines "prompt: ")
from=$(field_of 0 4 "$(next_line)")
fiu "enable_random name=posix/io/rw/pread,probability=0.05,failinfo=5"
open_file "$CLIP"
wait_until '[ "$(count_lines "local file plays in window 0")" -gt "$plays" ]' 10 ||
  fail "clip.avi did not play under read errors: $(grep -E 'local file|zorv.player' "$LOG" | tail -n 2)"
wait_until '[ "$(($(pictures) - from))" -ge 100 ] 2>/dev/null' 20 ||
  fail "pane 0 drew too few pictures of clip.avi under read errors ($(pane_line))"
shot "$OUT/avi-read-errors-playing.png"
wait_until '[ "$(pane_state)" = 0 ]' 20 || fail "pane 0 still plays clip.avi ($(pane_line))"
fiu "disable name=posix/io/rw/pread"
shown=$(($(field_of 0 4 "$(next_line)") - from))
[ "$shown" -ge 200 ] || fail "pane 0 drew $shown of clip.avi's 250 pictures under read errors"
! grep -q "zorv.player: $CLIP" "$LOG" ||
  fail "passing read errors were taken as a fault: $(grep 'zorv.player' "$LOG" | tail -n 1)"
[ "$(count_lines "prompt: ")" -eq "$prompts" ] ||
  fail "clip.avi's end was told: $(grep -A2 'prompt: ' "$LOG" | tail -n 3)"
echo "ok: with 5 % of reads failing an AVI opens and plays to its end ($shown pictures drawn)"
# Reads that fail now and then are tried again: the file plays on.
plays=$(count_lines "local file plays in window 0")
open_file "$SOUND"
wait_until '[ "$(count_lines "local file plays in window 0")" -gt "$plays" ]' 10 ||
  fail "sound.h264 did not play"
fiu "enable_random name=posix/io/rw/pread,probability=0.05,failinfo=5"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(($(pictures) - from))" -ge 150 ] 2>/dev/null || [ "$(pane_state)" = 0 ]' 20 || true
fiu "disable name=posix/io/rw/pread"
[ "$(pane_state)" != 0 ] ||
  fail "sound.h264 ended under passing read errors: $(grep 'zorv.player' "$LOG" | tail -n 2)"
[ "$(($(pictures) - from))" -ge 150 ] || fail "pane 0 drew too few pictures under read errors ($(pane_line))"
shot "$OUT/read-errors-playing.png"
! grep -q "zorv.player: $SOUND" "$LOG" ||
  fail "passing read errors were taken as a fault: $(grep 'zorv.player' "$LOG" | tail -n 1)"
echo "ok: with 5 % of reads failing the file plays on"
# Reads that keep failing: the playback stops, told once as unreadable.
fiu "enable name=posix/io/rw/pread,failinfo=5"
wait_until '[ "$(pane_state)" = 0 ]' 10 || fail "pane 0 still plays a file that cannot be read"
fiu "disable name=posix/io/rw/pread"
shot "$OUT/read-errors-stopped.png"
close_prompt || fail "no prompt told that sound.h264 stopped"
cp "$T/prompt.png" "$OUT/read-errors-told.png"
wait_until '[ "$(grep -A2 "prompt: This file stopped playing" "$LOG" | grep -cxF -- "$SOUND")" = 1 ]' 5 ||
  fail "no prompt said sound.h264 stopped: $(grep -A2 'prompt: ' "$LOG" | tail -n 3)"
[ "$(count_lines "zorv.player: $SOUND could not be read: Input/output error")" -eq 1 ] ||
  fail "the unreadable file was not logged once: $(grep 'zorv.player' "$LOG" | tail -n 2)"
! grep -q "zorv.player: $SOUND: unit .* cut short" "$LOG" || fail "the read error was taken as a cut"
echo "ok: a file whose reads keep failing stops, told once as unreadable"

# ---- 5. A list on a disk that fails -----------------------------------------
# Three rows of nb-archive's channel 2: twenty seconds of record, then two
# valid 6 s files. While the first plays every read of it fails (EIO) until
# the player gives the file up; the files after it read as ever.
FAILING=("$T/records/f1-failing.h264" "$T/records/f2.h264" "$T/records/f3.h264")
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -t 20 -c:v libx264 \
  -pix_fmt yuv420p -g 25 -bf 0 -f h264 "${FAILING[0]}" || fail "ffmpeg made no 20 s test file"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=352x288:rate=25 -t 6 -c:v libx264 \
  -pix_fmt yuv420p -g 25 -bf 0 -f h264 "${FAILING[1]}" || fail "ffmpeg made no 6 s test file"
cp "${FAILING[1]}" "${FAILING[2]}"
ARCHIVE=$(dev_id nb-archive)
[ -n "$ARCHIVE" ] || fail "nb-archive is not in the catalogue"
index_rows 1 "${FAILING[@]}"
open_local_tree
search_local 1 3
read -r ax ay < <(result_link "select all") || fail "no Select all traced"
click_at "$ax" "$ay"
read -r px py < <(result_link "play selected") || fail "no Play selected traced"
prompts=$(count_lines "prompt: ")
click_at "$px" "$py"
wait_for_line "$LOG" "local file 1 of 3 plays in window 0 : ${FAILING[0]}" 30 ||
  fail "the first file of the failing list did not play: $(grep -E 'local file|prompt: ' "$LOG" | tail -n 3)"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -gt $((from + 25)) ] 2>/dev/null' 20 ||
  fail "pane 0 shows no pictures of the first file ($(pane_line))"
gave_up="zorv.player: ${FAILING[0]} could not be read: Input/output error"
ln -s "${FAILING[0]}" "$FAIL_READS_OF"
wait_for_line "$LOG" "$gave_up" 15 ||
  fail "the player did not give up the failing file: $(grep 'zorv.player' "$LOG" | tail -n 2)"
rm -f "$FAIL_READS_OF"
close_prompt || fail "no prompt told that ${FAILING[0]} stopped"
cp "$T/prompt.png" "$OUT/failing-list-told.png"
stopped="prompt: This file stopped playing. It could not be read any more"
wait_until '[ "$(grep -A2 -- "$stopped" "$LOG" | grep -cxF -- "${FAILING[0]}")" = 1 ]' 5 ||
  fail "no prompt said the first file stopped: $(grep -A2 'prompt: ' "$LOG" | tail -n 3)"
grep -A2 -- "$stopped" "$LOG" | grep -qxF "(Input/output error)" ||
  fail "the prompt did not name the error: $(grep -A2 'prompt: ' "$LOG" | tail -n 3)"
! grep -q "zorv.player: ${FAILING[0]}: unit .* cut short" "$LOG" || fail "the read error was taken as a cut"
wait_for_line "$LOG" "local file 2 of 3 plays in window 0 : ${FAILING[1]}" 30 ||
  fail "the list did not go on to its second file: $(grep -E 'local file|prompt: ' "$LOG" | tail -n 3)"
wait_for_line "$LOG" "local file 3 of 3 plays in window 0 : ${FAILING[2]}" 30 ||
  fail "the list did not go on to its third file: $(grep -E 'local file|prompt: ' "$LOG" | tail -n 3)"
from=$(field_of 0 4 "$(next_line)")
wait_until '[ "$(pictures)" -gt $((from + 25)) ] 2>/dev/null' 20 ||
  fail "pane 0 shows no pictures of the third file ($(pane_line))"
shot "$OUT/failing-list-third.png"
wait_until '[ "$(pane_state)" = 0 ]' 30 || fail "pane 0 still plays after the list's end ($(pane_line))"
[ "$(count_lines "prompt: ")" -eq $((prompts + 1)) ] ||
  fail "the failing list told more than its failing file: $(grep -A2 'prompt: ' "$LOG" | tail -n 4)"
new_window "$A" '^Prompt$' 1 > /dev/null && fail "a second prompt showed for the failing list"
echo "ok: a list file whose reads keep failing is told once as unreadable; the list plays on"


kill -0 "$A" 2>/dev/null || fail "the client ended"
echo "ok: large local files (screenshots in $OUT)"
