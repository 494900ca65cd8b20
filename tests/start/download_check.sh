#!/usr/bin/env bash
# Downloads end to end: the client against the sample world whose archive
# recorder (Netbridge) has short recordings today, logged in as admin. From
# the Playback tab one channel is searched, two listed recordings are queued
# with their Download links, the download page shows both rows and their bars
# reach 100 % one after the other, and the files are in the download folder;
# a download its device lets through but for a moment leaves "Waiting..."
# with its first bytes, however small their share; a download deleted on its
# way leaves no file under the finished name (and the next one of that
# recording takes the freed name), and one whose device
# drops turns Failed within seconds and is kept under a partial name, unless
# its device had held back every byte: then it leaves no file at all; a
# download its device holds back before its first byte turns Failed by the
# stall time, leaves no file, and the row queued after it starts; one whose
# file cannot be written (a disk that fails its writes) turns Failed at once,
# told as a write error, and the next one completes; then
# the local search page searches a channel (nothing recorded locally); last,
# a download on its way when the operator closes the client is kept under a
# partial name, as a failed one is, and so is one on its way when the client
# is ended by SIGTERM (a logout, a shutdown, `kill`).
# Usage: download_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
[ -z "${PB_TRACE:-}" ] || set -x
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
NA=$(dev_id nb-archive)
[ -n "$NA" ] || fail "seed catalogue changed"

# Twenty seconds at the start of every hour today on channel 1 (fifty minutes
# at midnight).
TODAY=$(date +%F)
# The first runs fifty minutes, so that its bar is seen on its way.
{ echo "record nb-archive 0 00:00:00 00:50:00 1"
  for h in $(seq -w 1 23); do echo "record nb-archive 0 $h:00:00 $h:00:20 1"; done
} | record_world "$T/download.world"
start_world "$T/download.world" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.record.debug=true'
# The client over libfiu's POSIX wrappers: no fault until fiu-ctrl asks.
FIU="$T/fiu-ctrl"
export FIU_ENABLE= FIU_CTRL_FIFO=$FIU
CLIENT_PRELOAD="/usr/lib/fiu/fiu_run_preload.so /usr/lib/fiu/fiu_posix_preload.so"
start_client_and_login
unset CLIENT_PRELOAD FIU_ENABLE FIU_CTRL_FIFO
wait_for_line "$LOG" "^info zorv.ui.live: device nb-archive online\$" 20 || fail "nb-archive not online"

source "$(dirname "$0")/recordpage.sh"
# click_header X Y: clicks the page header at X Y and waits until the window
# has traced its places anew (the page it opens settled).
click_header() {
  local traces
  traces=$(count_lines "zorv.ui.record: layout trace begins")
  click_at "$1" "$2"
  wait_until '[ "$(count_lines "zorv.ui.record: layout trace begins")" -gt "$traces" ]' 10 ||
    fail "the playback window traced nothing after a page header was clicked"
}

# ---- 1. The Playback tab opens the playback window -------------------------
open_playback
named_window "$A" '^Playback' 10 > /dev/null || fail "the playback window is not shown"

# ---- 2. Search channel 1 of the archive recorder ---------------------------
# Ticks channel 1 of the archive recorder in the search tree, its device row
# opened by a double click ($1 ends the failure's words).
tick_channel_one() {
  read -r dx dy < <(wait_where "tree row 1 $NA" 10) || fail "the archive recorder is not in the search tree$1"
  xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
  read -r bx by < <(wait_where "channel box $NA 0" 20) || fail "channel 1 of the archive recorder not shown$1"
  click_at "$bx" "$by"
}
tick_channel_one ""
read -r sx sy < <(wait_where "search button" 5) || fail "no search button"
click_at "$sx" "$sy"
wait_for_line "$LOG" "result list: 24 rows" 15 || fail "the result list did not get the channel's 24 recordings"
open_result_list || fail "the Results button showed no result list"

# ---- 3. Two recordings into the download queue -----------------------------
read -r l1x l1y < <(result_link "download link 1") || fail "no Download link on row 1"
read -r l2x l2y < <(result_link "download link 2") || fail "no Download link on row 2"
# The download page first (the result list stays on top of it), so that the
# bars are seen while they move.
read -r hx hy < <(wait_where "page header 2" 5) || fail "no download page header"
click_header "$hx" "$hy"
click_at "$l1x" "$l1y"
close_prompt || fail "queuing row 1 showed no prompt"
click_at "$l2x" "$l2y"
close_prompt || fail "queuing row 2 showed no prompt"
cp "$T/prompt.png" "$OUT/queued-prompt.png"
# The result list stays on top: it is closed with its title bar's close box.
close_result_list || fail "the result list was not traced or did not close"

# ---- 4. The download page: both bars reach 100 % ---------------------------
wait_for_line "$LOG" "download [0-9]* of row 0 started" 15 || fail "the first download did not start"
shot "$OUT/queue-mid.png"
for _ in $(seq 1 1800); do
  [ "$(count_lines 'zorv.ui.record: download [0-9]* complete')" -ge 2 ] && break; sleep 0.1
done
[ "$(count_lines 'zorv.ui.record: download [0-9]* complete')" -ge 2 ] || fail "the two downloads did not both complete"
grep -q "download [0-9]* of row 1 started" "$LOG" || fail "the second download never started"
caught_up
shot "$OUT/queue-done.png"
FOLDER=$T/User/admin/DeviceRecord
FILES=$(find "$T/User" -name "*_nb-archive_1_${TODAY//-/}_*" -printf '%f %s\n' | sort)
n=$(find "$T/User" -name "*_nb-archive_1_${TODAY//-/}_*" -size +0 | wc -l)
[ "$n" = 2 ] || fail "expected two downloaded files with data, found: $FILES"
echo "ok: two recordings downloaded one after the other ($(find "$T/User" -name '*_nb-archive_1_*' -printf '%f ' ))"

# ---- 4b. A download deleted on its way leaves no file ----------------------
# The fifty-minute recording once more, from the result list; its new row is
# the third, and its file the first's name with "(1)".
queue_first_recording() { queue_recording 1; }
# The file name the n-th start of row $2 (2) went into.
started_name() {
  grep -E "zorv.ui.record: download [0-9]* of row ${2:-2} started into " "$LOG" | sed -n "$1p" |
    sed -E 's/.* started into //'
}
# Lets the held recorder send for 2 ms at a time, on one control
# connection, until file $1 has bytes (at most 30 s): a release as short as
# the device allows, whose bytes make well under a per cent of the recording.
release_until_bytes() {
  local host port
  read -r _ host port < <(grep '^control ' "$T/simdev.out")
  python3 - "$host" "$port" "$1" <<'PY' || fail "the stall's release failed"
import os, socket, sys, time
s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=10)
answers = s.makefile()
def say(line):
    s.sendall((line + "\n").encode())
    answer = answers.readline().strip()
    if not answer.startswith("OK"):
        sys.exit("control '%s' answered: %s" % (line, answer))
end = time.monotonic() + 30
while time.monotonic() < end:
    say("stall nb-archive 0 all off")
    time.sleep(0.002)
    say("stall nb-archive 0 all on")
    # What was on its way lands before the file is looked at.
    time.sleep(0.1)
    if os.path.exists(sys.argv[3]) and os.path.getsize(sys.argv[3]) > 0:
        break
PY
}
# The recording comes faster than an operator clicks: the device holds its
# frames back but for a moment, so that the n-th start of row $2 (2) has
# bytes on disk and is still on its way (NAME its file).
start_held_download() {
  local row=${2:-2}
  ctl stall nb-archive 0 all on
  queue_first_recording
  wait_until "[ -n \"\$(started_name $1 $row)\" ]" 15 || fail "start $1 of row $row did not come"
  NAME=$(started_name "$1" "$row")
  [ "$NAME" = "$(basename "${FIRST%.h264}")(1).h264" ] || fail "start $1 of row $row went into $NAME"
  release_until_bytes "$FOLDER/$NAME"
  [ -s "$FOLDER/$NAME" ] || fail "nothing reached $NAME"
  local id
  id=$(grep -E "download [0-9]* of row $row started into" "$LOG" | sed -n "$1p" | sed -E 's/.*download ([0-9]*) of.*/\1/')
  # From its first bytes the row tells that the download runs, however
  # small their share ("Done: 0%"), never "Waiting...".
  wait_for_line "$LOG" "zorv.ui.record: download $id of row $row shows [0-9.]*%" 15 ||
    fail "row $row still reads Waiting with $(stat -c %s "$FOLDER/$NAME") bytes in $NAME"
  grep -q "download $id complete" "$LOG" && fail "download $id ended before the case could act"
  return 0
}
FIRST=$(find "$T/User" -name "*_nb-archive_1_${TODAY//-/}_000000.h264" | head -n 1)
[ -n "$FIRST" ] || fail "the first download is not in the folder under its name"
FOLDER=$(dirname "$FIRST")
start_held_download 1
echo "ok: $(grep -o "download [0-9]* of row 2 shows .*" "$LOG" | tail -n 1) with $(stat -c %s "$FOLDER/$NAME") bytes in"
shot "$OUT/cancel-before.png"
read -r ex ey < <(wait_where "download delete 2" 5) || fail "no delete control on row 2"
click_at "$ex" "$ey"
wait_until '[ ! -e "$FOLDER/$NAME" ]' 10 ||
  fail "the deleted download stays as $NAME ($(stat -c %s "$FOLDER/$NAME") bytes)"
ls "$FOLDER" | grep -q -- "(1)" && fail "the deleted download left: $(ls "$FOLDER")"
shot "$OUT/cancel-after.png"
echo "ok: a download deleted on its way leaves no file"

# ---- 4c. A device that drops turns its download Failed within seconds -------
# The next download of the recording takes the freed name.
start_held_download 2
ctl drop nb-archive
DROPPED=$SECONDS
wait_for_line "$LOG" "download [0-9]* of row 2 now in state 4" 10 ||
  fail "the row of the dropped device did not turn Failed within 10 s"
echo "ok: the dropped device's download failed after $((SECONDS - DROPPED)) s"
PARTIAL="$(basename "${FIRST%.h264}")(1).partial.h264"
wait_until '[ ! -e "$FOLDER/$NAME" ] && [ -s "$FOLDER/$PARTIAL" ]' 10 ||
  fail "the failed download is not kept as $PARTIAL: $(ls "$FOLDER")"
ctl stall nb-archive 0 all off
caught_up
shot "$OUT/failed-row.png"
echo "ok: the failed download is kept as $PARTIAL"

# ---- 4d. A download that got no byte fails and leaves no file ---------------
# Once the recorder is back, the recording is queued again (row 3, into the
# name the failed one freed) while the recorder holds back every byte; its
# drop turns the row Failed, and the empty file goes.
wait_until '[ "$(count_lines "device nb-archive online")" -ge 2 ]' 30 ||
  fail "nb-archive did not come back after the drop"
KEPT=$(ls "$FOLDER")
ctl stall nb-archive 0 all on
queue_first_recording
wait_until '[ -n "$(started_name 1 3)" ]' 15 || fail "the held download did not start"
NAME=$(started_name 1 3)
wait_until '[ -e "$FOLDER/$NAME" ]' 10 || fail "the held download made no file $NAME"
[ ! -s "$FOLDER/$NAME" ] || fail "bytes reached $NAME through the hold"
shot "$OUT/empty-before.png"
ctl drop nb-archive
wait_for_line "$LOG" "download [0-9]* of row 3 now in state 4" 10 ||
  fail "the row of the held download did not turn Failed"
wait_until '[ ! -e "$FOLDER/$NAME" ]' 10 || fail "the empty download stays as $NAME"
[ "$(ls "$FOLDER")" = "$KEPT" ] || fail "the empty download left a file: $(ls "$FOLDER")"
ctl stall nb-archive 0 all off
caught_up
shot "$OUT/empty-failed.png"
echo "ok: a download that got no byte fails and leaves no file"

# ---- 4e. A download held back before its first byte fails by the stall ------
# The recorder is back and holds back every byte: the fifty-minute recording
# (row 4, into the name the failed one freed) starts and stays empty, the
# twenty-second one queued after it (row 5) waits. Nothing coming for the
# stall time fails row 4 and takes its empty file away; row 5 starts then,
# and completes once the recorder lets its bytes go.
wait_until '[ "$(count_lines "device nb-archive online")" -ge 3 ]' 30 ||
  fail "nb-archive did not come back after the second drop"
KEPT=$(ls "$FOLDER")
ctl stall nb-archive 0 all on
queue_recording 1
wait_until '[ -n "$(started_name 1 4)" ]' 15 || fail "the held download of row 4 did not start"
NAME=$(started_name 1 4)
HELD=$(grep -E "download [0-9]* of row 4 started into" "$LOG" | head -n 1 | sed -E 's/.*download ([0-9]*) of.*/\1/')
HELD_AT=$SECONDS
queue_recording 2
wait_until '[ -e "$FOLDER/$NAME" ]' 10 || fail "the held download made no file $NAME"
[ ! -s "$FOLDER/$NAME" ] || fail "bytes reached $NAME through the hold"
grep -q "download [0-9]* of row 5 started" "$LOG" && fail "row 5 started while row 4 was on its way"
caught_up
shot "$OUT/held-waiting.png"
# The stall time is 30 s of the client's clock; the rest is room for a busy
# machine.
wait_for_line "$LOG" "download $HELD of row 4 now in state 4" 90 ||
  fail "the download held before its first byte did not turn Failed in $((SECONDS - HELD_AT)) s: $(
    grep -E "download $HELD " "$LOG" | tail -n 3)"
grep -q "zorv.engine.playback.channel: download $HELD failed: it stalled" "$LOG" ||
  fail "download $HELD failed, but not by the stall: $(grep -E "download $HELD " "$LOG" | tail -n 3)"
echo "ok: the download held before its first byte failed after $((SECONDS - HELD_AT)) s"
wait_until '[ ! -e "$FOLDER/$NAME" ]' 10 || fail "the empty download stays as $NAME"
wait_for_line "$LOG" "download [0-9]* of row 5 started into" 15 ||
  fail "the row queued after the failed one did not start"
NEXT=$(grep -E "download [0-9]* of row 5 started into" "$LOG" | head -n 1 | sed -E 's/.*download ([0-9]*) of.*/\1/')
caught_up
shot "$OUT/held-failed-next.png"
ctl stall nb-archive 0 all off
wait_for_line "$LOG" "download $NEXT complete" 60 || fail "the row started after the failed one did not complete"
NEXT_FILE=$(grep -E "download $NEXT of row 5 started into " "$LOG" | sed -E 's/.* started into //')
[ -s "$FOLDER/$NEXT_FILE" ] || fail "the completed download is not in $NEXT_FILE: $(ls "$FOLDER")"
[ "$(ls "$FOLDER" | grep -vxF "$NEXT_FILE")" = "$KEPT" ] ||
  fail "the failed download left a file: $(ls "$FOLDER")"
caught_up
shot "$OUT/held-next-done.png"
echo "ok: the row queued after it started and completed into $NEXT_FILE"

# ---- 4f. A download whose file cannot be written ----------------------------
# The disk fails the download's writes (libfiu, EIO) when the twenty-second
# recording is queued (row 6): the row turns Failed at once, not by the
# stall time, says "Write error", and a box names the folder and the error;
# no file is left. The disk sound again, the same recording (row 7)
# completes. The device library writes its file through stdio, whose own
# write calls libfiu cannot reach: its fwrite is what fails.
fiu() { fiu-ctrl -f "$FIU" -c "$1" "$A" || fail "fiu-ctrl did not take '$1'"; }
KEPT=$(ls "$FOLDER")
fiu "enable name=posix/stdio/rw/fwrite,failinfo=5"
queue_recording 2 open
wait_until '[ -n "$(started_name 1 6)" ]' 15 || fail "the download of row 6 did not start"
BROKEN=$(grep -E "download [0-9]* of row 6 started into" "$LOG" | head -n 1 | sed -E 's/.*download ([0-9]*) of.*/\1/')
BROKEN_AT=$SECONDS
wait_for_line "$LOG" "download $BROKEN of row 6 now in state 4" 10 ||
  fail "the download whose writes fail did not turn Failed within 10 s: $(grep -E "download $BROKEN " "$LOG" | tail -n 3)"
# The fault goes as soon as it has done its work.
fiu "disable name=posix/stdio/rw/fwrite"
echo "ok: the download whose writes fail failed after $((SECONDS - BROKEN_AT)) s"
grep -q "zorv.engine.playback.channel: download $BROKEN failed: the adapter could not write its file (3)" "$LOG" ||
  fail "download $BROKEN failed, but not as a write error: $(grep -E "download $BROKEN " "$LOG" | tail -n 3)"
grep -q "download $BROKEN failed: it stalled" "$LOG" && fail "download $BROKEN was also told as stalled"
# Told once the box that queued it has gone, over the result list.
close_prompt || fail "no box told that the download could not be written"
cp "$T/prompt.png" "$OUT/write-error-told.png"
close_result_list || fail "the result list was not traced or did not close"
grep -qF "download folder cannot be written, told: The download failed. Writing to this folder failed:" "$LOG" ||
  fail "the box did not tell a write error: $(grep 'told:' "$LOG" | tail -n 1)"
caught_up
shot "$OUT/write-error-row.png"
[ "$(ls "$FOLDER")" = "$KEPT" ] || fail "the download that could not be written left a file: $(ls "$FOLDER")"
queue_recording 2
wait_until '[ -n "$(started_name 1 7)" ]' 15 || fail "the download of row 7 did not start"
AGAIN=$(grep -E "download [0-9]* of row 7 started into" "$LOG" | head -n 1 | sed -E 's/.*download ([0-9]*) of.*/\1/')
wait_for_line "$LOG" "download $AGAIN complete" 60 || fail "the download after the disk came back did not complete"
AGAIN_FILE=$(grep -E "download $AGAIN of row 7 started into " "$LOG" | sed -E 's/.* started into //')
[ -s "$FOLDER/$AGAIN_FILE" ] || fail "the completed download is not in $AGAIN_FILE: $(ls "$FOLDER")"
caught_up
shot "$OUT/write-error-next-done.png"
echo "ok: a write error is told as such at once, and the next download completes"

# ---- 5. The local search page ------------------------------------------------
read -r hx hy < <(wait_where "page header 1" 5) || fail "no local search header"
click_header "$hx" "$hy"
# The first device in view: nothing was recorded here, so the search says so.
read -r dx dy < <(wait_where "local row 1 0 [0-9]*" 20) || fail "no device in the local tree"
LD=$(latest_trace | grep -E "zorv.ui.record: local row 1 0 [0-9]* at $dx $dy" | head -n 1 | sed -E 's/.*local row 1 0 ([0-9]*) at.*/\1/')
xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
read -r cx cy < <(wait_where "local row 2 $LD 0" 20) || fail "channel 1 of device $LD not in the local tree"
click_at "$cx" "$cy"
read -r sx sy < <(wait_where "local search button" 5) || fail "no local search button"
click_at "$sx" "$sy"
wait_for_line "$LOG" "local search of type 4:" 10 || fail "the local search did not run"
close_prompt || true
caught_up
shot "$OUT/local-search.png"
echo "ok: the local search ran"

# ---- 6. A download on its way when the client closes ------------------------
# The dropped recorder is back; the recording is queued once more (row 8, into
# the name the failed ones freed) and held on its way while the operator
# closes the playback window and then the client, confirming the question.
wait_until '[ "$(count_lines "device nb-archive online")" -ge 3 ]' 30 ||
  fail "nb-archive did not come back after the drop"
# The local search emptied the result list: the channel is searched again.
read -r hx hy < <(wait_where "page header 0" 5) || fail "no search page header"
click_at "$hx" "$hy"
read -r sx sy < <(wait_where "search button" 10) || fail "no search button on the search page"
click_at "$sx" "$sy"
if ! wait_until '[ "$(count_lines "result list: 24 rows")" -ge 2 ]' 5; then
  # The tree was built anew when the recorder came back: its channel is
  # ticked again (the search without one asked for it).
  close_prompt || true
  tick_channel_one " again"
  click_at "$sx" "$sy"
fi
wait_until '[ "$(count_lines "result list: 24 rows")" -ge 2 ]' 15 ||
  fail "the second search listed nothing: $(grep -E 'search started|record query|result list:' "$LOG" | tail -n 4)"
start_held_download 1 8
shot "$OUT/close-before.png"
click_widget "CPlayBackDlg/.*closeBtn"
wait_until '[ -z "$(xdotool search --all --onlyvisible --pid "$A" --name "^Playback" 2>/dev/null)" ]' 10 ||
  fail "the playback window stays after its close button"
click_widget "CMainWidget/.*closeBtn"
close_prompt || fail "closing the client asked nothing"
cp "$T/prompt.png" "$OUT/close-question.png"
# Once the client has ended by $1 (words), the held download (NAME) is kept
# as $2 and the partial file $3 kept before is still there.
kept_after_the_end() {
  wait_exit "$A" 60
  [ "$RC" != timeout ] || fail "the client did not end after $1"
  [ ! -e "$FOLDER/$NAME" ] || fail "the download ended by $1 stays as $NAME (exit $RC)"
  [ -s "$FOLDER/$2" ] || fail "the download ended by $1 is not kept as $2: $(ls "$FOLDER")"
  [ -s "$FOLDER/$3" ] || fail "the partial file kept before went: $(ls "$FOLDER")"
  echo "ok: the download ended by $1 is kept as $2 (exit $RC)"
}
# The partial name of the failed download is taken: this one takes the next.
CLOSED="$(basename "${FIRST%.h264}")(1).partial(1).h264"
kept_after_the_end "the close" "$CLOSED" "$PARTIAL"

# ---- 7. A download on its way when the client is ended by a signal ----------
# The client once more; the recording is queued (row 0 of the new queue, into
# the name the close freed) and held on its way; then the client gets
# SIGTERM, as at a logout, and a second one once its close has begun. The
# start's traces tell when the program is past its teardown.
export CHECK_LOG_RULES="$CHECK_LOG_RULES;zorv.start.debug=true"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-archive online\$" 20 || fail "nb-archive not online after the restart"
open_playback
tick_channel_one " after the restart"
read -r sx sy < <(wait_where "search button" 5) || fail "no search button after the restart"
click_at "$sx" "$sy"
wait_for_line "$LOG" "result list: 24 rows" 15 || fail "the search after the restart listed nothing"
start_held_download 1 0
shot "$OUT/signal-before.png"
kill -TERM "$A"
if wait_for_line "$LOG" "zorv.start: signal 15 closes the client" 10; then
  kill -TERM "$A" 2>/dev/null || true
fi
kept_after_the_end SIGTERM "$(basename "${FIRST%.h264}")(1).partial(2).h264" "$CLOSED"
# An orderly end; the second signal may only come once the windows and the
# engine are gone, when the program is all but out.
[ "$RC" = 0 ] || { [ "$RC" = 143 ] && grep -q "zorv.start: main window closed, leaving with 0" "$LOG"; } ||
  fail "the client ended with $RC after SIGTERM"
grep -E "zorv.start: signal 15 " "$LOG" || true
echo "ok: downloads end to end (screenshots in $OUT)"
