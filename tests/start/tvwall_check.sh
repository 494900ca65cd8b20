#!/usr/bin/env bash
# The TV wall in the real client against the sample world, logged in as
# admin: a cut layout kept aside and told at opening; a wall of four
# monitors drawn on the canvas and saved, the sample
# decoder dragged onto the first one, then in tour mode a screen of it
# chosen, a camera channel dragged into its tour, the tour enabled and
# applied; the simulated decoder's output shows that camera (its control
# port says so); the editor of that channel refuses a port outside 1 to
# 65535 in words. Started again with a folder in the layout's place: told
# at opening and kept aside as that folder; the client lives on with an
# empty wall, which saves.
# Usage: tvwall_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
# The sample catalogue as this checkout seeds it (a staged tree keeps the
# catalogue it was first seeded with).
cp "$(dirname "$WORLD")/../User/admin/data.xml" "$DATA"
# A layout cut short by a save that never ended: kept aside as it was and
# told when the page opens, which starts from an empty wall.
LAYOUT=$T/User/admin/TVWall.xml
rm -f "$LAYOUT".*
# A copy kept at an earlier start stays; this one goes beside it, under the
# longer name that the prompt must show whole on one line.
printf 'earlier' > "$LAYOUT.bad"
printf '<?xml version="1.0" ?>\n<TVWALL WIDTH="900" HEIGHT="500">\n <MONITOR LEFT="0" TO' > "$LAYOUT"
cp "$LAYOUT" "$T/layout-cut.xml"
DEC=$(dev_id nb-decoder)
[ -n "$DEC" ] || fail "the seed catalogue has no nb-decoder"
start_world_for_catalogue "$WORLD" "$DATA"
CHECK_LOG_RULES='zorv.ui.main.info=true;zorv.ui.tvwall.info=true;zorv.ui.plans.info=true;zorv.ui.plans.debug=true'
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-decoder online\$" 20 || fail "nb-decoder not online"

lines() { grep -c -- "$1" "$LOG" || true; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep "${3:-0.4}"; }
# The last place the page or panel traced for a target: "x y [w h]".
place() { grep -- "info zorv.ui.tvwall: $1 " "$LOG" | tail -n 1 | awk '{for (i = 5; i <= NF; ++i) printf "%s ", $i; print ""}'; }
# Drags with the left button from ($1,$2) to ($3,$4) in small steps.
drag() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 10)) $(($2 + ($4 - $2) * i / 10))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.6
}

# open_tvwall KEPT SHOT: the business tab, then its TV-wall entry, whose
# layout cannot be read: the prompt names KEPT (pictured as OUT/SHOT.png)
# and the page opens with the decoder tree and the canvas (CX CY).
open_tvwall() {
  # The tab and the entry where the client traces them (xwindows.sh).
  open_tab tabpage_BusinessManage CBusManagePage
  for _ in 1 2 3; do
    wait_for_line "$LOG" "^debug zorv.ui.plans: entry tvwall " 5 && click_box "$(business_entry tvwall)"
    wait_for_line "$LOG" "TV-wall layout unreadable, kept aside" 3 && break
  done
  prompt_told "The TV wall layout could not be read[.].* ${1//./[.]}" "$2"
  wait_for_line "$LOG" "business entry shown: CTVWallPage" 10 || { shot "$OUT/business.png"; fail "the business page's TV-wall entry did not open"; }
  wait_for_line "$LOG" "zorv.ui.tvwall: row nb-decoder " 10 || fail "the decoder tree shows no nb-decoder"
  read -r CX CY _ < <(place "place canvas")
  [ -n "${CX:-}" ] || fail "the canvas traced no place"
}

# ---- 1. The business tab shows the TV wall ------------------------------
open_tvwall "$LAYOUT.1.bad" tvwall-cut-layout-told
cmp -s "$T/layout-cut.xml" "$LAYOUT.1.bad" || fail "the cut layout was not kept aside as it was"
[ "$(cat "$LAYOUT.bad")" = earlier ] || fail "the copy kept earlier changed"

# ---- 2. Four monitors drawn, the decoder dropped on the first ------------
cellx() { echo $((CX + $1 * 20 + 5)); }
celly() { echo $((CY + $1 * 20 + 5)); }
for m in "1 1" "12 1" "1 10" "12 10"; do
  read -r mx my <<< "$m"
  drag "$(cellx "$mx")" "$(celly "$my")" "$(cellx $((mx + 9)))" "$(celly $((my + 7)))"
done
read -r RX RY < <(place "row nb-decoder")
drag "$RX" "$RY" $((CX + 120)) $((CY + 110))
wait_for_line "$LOG" "zorv.ui.tvwall: decoder $DEC on a monitor, 4 monitors" 10 ||
  fail "the decoder did not reach the first of four monitors: $(grep 'zorv.ui.tvwall: decoder' "$LOG" | tail -n 1)"
read -r SX SY _ < <(place "place save")
click_at $((SX + 50)) $((SY + 12)) 1
wait_for_line "$LOG" "layout saved, 4 monitors" 5 || fail "the layout was not saved"
grep -q "DEVID=\"$DEC\"" "$T/User/admin/TVWall.xml" || fail "TVWall.xml does not bind the decoder"
[ "$(grep -c '<MONITOR' "$T/User/admin/TVWall.xml")" = 4 ] || fail "TVWall.xml does not hold 4 monitors"
xdotool mousemove $((CX + 600)) $((CY + 500))
caught_up
shot "$OUT/tvwall-layout.png"
echo "ok: a wall of four monitors drawn and saved, nb-decoder bound to the first"

# ---- 3. Tour mode: a camera dropped into the first output's tour ---------
read -r BX BY < <(place "button tour")
click_at "$BX" "$BY" 1
wait_for_line "$LOG" "zorv.ui.tvwall: row Channel" 10 || true
click_at $((CX + 60)) $((CY + 100)) 1
wait_for_line "$LOG" "tour shown, read true" 15 || fail "the first output's tour was not read"
read -r LX LY LW LH < <(place "place list")
read -r NX NY < <(grep -A1 -- "zorv.ui.tvwall: row nb-dvr " "$LOG" | tail -n 1 | awk '{print $5, $6}')
[ -n "${NX:-}" ] || fail "the camera tree shows no channel of nb-dvr"
drag "$NX" "$NY" $((LX + LW / 2)) $((LY + 20))
read -r EX EY EW EH < <(place "place enable")
click_at $((EX + EW / 2)) $((EY + EH / 2)) 0
caught_up
shot "$OUT/tvwall-tour-edited.png"
read -r AX AY AW AH < <(place "place apply")
shown=$(lines "tour shown, read true")
click_at $((AX + AW / 2)) $((AY + AH / 2)) 1
wait_for_line "$LOG" "tour written: true" 15 || fail "Apply did not write the tour"
for _ in $(seq 1 50); do [ "$(lines "tour shown, read true")" -gt "$shown" ] && break; sleep 0.1; done
caught_up
shot "$OUT/tvwall-tour.png"
# The decoder's answer: its first line, then one line per output.
outputs=$(python3 - "$T/simdev.out" <<'PYTHON'
import socket, sys
host, port = next(l.split()[1:3] for l in open(sys.argv[1]) if l.startswith('control '))
s = socket.create_connection((host, int(port)), timeout=5)
s.sendall(b'decoder nb-decoder\n')
data = b''
while data.count(b'\n') < 5:
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
print(data.decode())
PYTHON
)
echo "$outputs" | grep -q "^output=0 enable=1 mode=0 shows=nb-dvr:0 " ||
  fail "the decoder's first output does not show nb-dvr channel 1: $outputs"
echo "ok: nb-dvr channel 1 dropped into the first output's tour and applied; the decoder shows it"

# ---- 4. The remote-channel editor's port: 1 to 65535 or told in words ----
# The editor of the channel dropped above (the list's first row); each
# refused port keeps the editor open, the Cancel leaves the tour as it was.
ROW=$(wait_item m_treeChannelList 1 10) || fail "the tour list shows no first row"
click_box "$ROW" 1 2
PORT=$(wait_widget m_lePort 10) || { shot "$OUT/tvwall-no-editor.png"; fail "no remote-channel editor"; }
for typed in 70000 0 ""; do
  click_box "$PORT"
  xdotool key --clearmodifiers ctrl+a BackSpace
  [ -z "$typed" ] || xdotool type --delay 40 "$typed"
  click_widget m_determineBtn
  prompt_told "The port must be a number from 1 to 65535\." "tvwall-port-${typed:-empty}"
  wait_widget m_lePort 5 > /dev/null || fail "a refused port ${typed:-(empty)} closed the editor"
done
click_widget m_remoteCancelBtn
echo "ok: the tour editor refuses ports 70000, 0 and none in words and stays open"

# ---- 5. A folder in the layout's place -----------------------------------
# Started again with a folder named TVWall.xml that holds the saved layout:
# the page tells it as a layout that cannot be read and keeps it aside as
# the folder it is, beside the cut copy; the client lives on with an empty
# wall, and a monitor drawn on it saves as the layout.
kill -9 "$A"
wait_exit "$A" 10
cp "$LAYOUT" "$T/layout-saved.xml"
mkdir "$T/layout-folder"
mv "$LAYOUT" "$T/layout-folder/saved.xml"
mv "$T/layout-folder" "$LAYOUT"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-decoder online\$" 20 || fail "nb-decoder not online after the restart"
open_tvwall "$LAYOUT.2.bad" tvwall-folder-layout-told
[ -d "$LAYOUT.2.bad" ] && cmp -s "$T/layout-saved.xml" "$LAYOUT.2.bad/saved.xml" ||
  fail "the folder was not kept aside as it was: $(ls -la "$LAYOUT".* 2>&1)"
cmp -s "$T/layout-cut.xml" "$LAYOUT.1.bad" || fail "the cut copy kept before was touched"
[ ! -e "$LAYOUT" ] || fail "the folder is still in the layout's place"
drag "$(cellx 1)" "$(celly 1)" "$(cellx 10)" "$(celly 8)"
read -r SX SY _ < <(place "place save")
click_at $((SX + 50)) $((SY + 12)) 1
wait_for_line "$LOG" "layout saved, 1 monitors" 5 ||
  fail "the wall after the folder did not start empty and save one monitor: $(grep 'layout saved' "$LOG" || true)"
[ -f "$LAYOUT" ] && [ "$(grep -c '<MONITOR' "$LAYOUT")" = 1 ] || fail "TVWall.xml does not hold the one monitor"
xdotool mousemove $((CX + 600)) $((CY + 500))
caught_up
kill -0 "$A" 2>/dev/null || fail "the client ended after the folder layout"
! grep -q "terminate called" "$LOG" || fail "the client aborted: $(grep -A2 'terminate called' "$LOG")"
shot "$OUT/tvwall-after-folder.png"
echo "ok: a folder in the layout's place told at opening, kept aside as it was; the empty wall saves"
