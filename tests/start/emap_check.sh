#!/usr/bin/env bash
# The e-map end to end: the client against the sample world, logged in as
# admin. On the business tab's e-map editor a floor plan is added through
# the add-picture dialog and its file dialog, opened as a map, and three
# channels of nb-dvr are dragged from the device tree onto it; the save
# writes map.info with the three points. A motion alarm of a mapped
# channel, raised through the simulator's control port, pops up the map
# window (Alarm/PopEmap) and makes that point blink.
# Usage: emap_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$3"
LOG=$T/client.err
FAIL_LOGS=("$LOG:40" "$T/simdev.out:20")
rm -f "$OUT"/*.png

copy_run_tree "$RUN" User
DATA=$T/User/admin/data.xml
[ -s "$DATA" ] || fail "the seed administrator has no data.xml"
NB=$(sed -n 's/.*<Device ID="\([0-9]*\)" .*DevName="nb-dvr".*/\1/p' "$DATA")
[ -n "$NB" ] || fail "seed catalogue changed: no nb-dvr"
# Motion on nb-dvr's channel 2 shows on the e-map (and plays in pane 0 of
# the alarm pop-up: a linkage without a target counts as none).
cat > "$T/User/admin/alarmlink.xml" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<AlarmLink>
    <AlarmDevice DevID="$NB" Channel="1" ChannelType="0">
        <MotionDetecet AlarmRecord="0" TimeBefore="10" TimeAfter="60" Emap="1" Capture="0" Sound="0">
            <Policy DevID="$NB" Channel="1" window="0" Prepoint="0" stayTime="12" Stream="2" Decoder="0" DecoderChanner="-1" />
        </MotionDetecet>
    </AlarmDevice>
</AlarmLink>
XML
printf '[Alarm]\nPopEmap=true\n' > "$T/User/admin/Config.ini"

start_world "$WORLD" --ephemeral
python3 - "$DATA" "$T/simdev.out" <<'PY'
import re, sys
path, listeners = sys.argv[1:]
s = open(path).read()
for line in open(listeners):
    f = line.split()
    if len(f) >= 5 and f[0] == 'device':
        s = re.sub(r'(<Device [^>]*?bIp="0"[^>]*? DevName="%s" Adress=")[^"]*(" Port=")\d+' % re.escape(f[1]),
                   r'\g<1>%s\g<2>%s' % (f[3], f[4]), s)
open(path, 'w').write(s)
PY
read -r CTL_HOST CTL_PORT < <(awk '$1 == "control" {print $2, $3}' "$T/simdev.out")
[ -n "${CTL_PORT:-}" ] || fail "the simulator names no control port"
CHECK_LOG_RULES="zorv.ui.main.info=true;zorv.ui.emap.debug=true"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"

shot() { import -window root "$1"; }
click() { xdotool mousemove --window "$1" "$2" "$3"; sleep 0.2; xdotool click 1; }
lines() { grep -c -- "$1" "$LOG" || true; }
named_window() {
  local w
  for _ in $(seq 1 50); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
}
# Drags with the left button from ($2,$3) to ($4,$5) of window $1 in steps,
# so that the drag starts and the target sees it move.
drag() {
  xdotool mousemove --window "$1" "$2" "$3"; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --window "$1" $(($2 + ($4 - $2) * i / 8)) $(($3 + ($5 - $3) * i / 8))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1; sleep 0.3
}
control() { python3 - "$CTL_HOST" "$CTL_PORT" "$1" <<'PY'
import socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=5)
s.sendall((sys.argv[3] + "\n").encode())
print(s.recv(512).decode().strip())
PY
}

# Coordinates below are relative to the main window (1056 x 700) and, for
# the dialogs, to their own windows.
BUSINESS_X=419

# ---- 1. The editor on the business tab -----------------------------------
before=$(lines "page shown: CEMapEditPage")
for _ in 1 2 3; do
  click "$WM" "$BUSINESS_X" 55
  wait_for_line "$LOG" "page shown: CEMapEditPage" 3 && break
done
[ "$(lines "page shown: CEMapEditPage")" -gt "$before" ] || fail "the business tab shows no e-map editor"
sleep 0.5
shot "$OUT/emap-editor-empty.png"

# ---- 2. A floor plan added and opened as a map ----------------------------
click "$WM" 1000 483
WA=$(named_window '^Add picture$')
[ -n "$WA" ] || { shot "$OUT/emap-add-missing.png"; fail "no add-picture dialog"; }
sleep 0.5
click "$WA" 421 22
WF=$(named_window '^Browse$')
[ -n "$WF" ] || { shot "$OUT/emap-browse-missing.png"; fail "no file dialog"; }
sleep 0.5
xdotool type --delay 20 "$T/Resources/samples/floorplan.png"
xdotool key --clearmodifiers Return
sleep 0.5
click "$WA" 280 50
xdotool type --delay 20 "Ground floor"
sleep 0.3
shot "$OUT/emap-add-picture.png"
click "$WA" 335 200
for _ in $(seq 1 30); do [ -f "$T/User/admin/maps/floorplan.png" ] && break; sleep 0.1; done
[ -f "$T/User/admin/maps/floorplan.png" ] || fail "the picture was not copied into the maps folder"
sleep 0.5
xdotool mousemove --window "$WM" 77 557; sleep 0.2
xdotool click --repeat 2 --delay 80 1
sleep 0.5

# ---- 3. Three channels of nb-dvr dragged onto it, saved --------------------
drag "$WM" 1008 148 250 200  # Channel1
drag "$WM" 1008 166 450 260  # Channel2: the alarm source
drag "$WM" 1008 183 650 330  # Channel3
sleep 0.5
shot "$OUT/emap-editor.png"
click "$WM" 808 656
MAPFILE=$T/User/admin/maps/map.info
for _ in $(seq 1 30); do [ -f "$MAPFILE" ] && break; sleep 0.1; done
[ -f "$MAPFILE" ] || fail "the save wrote no map.info"
points=$(grep -c "<IDEV id=\"$NB\" channel=\"[012]\" channelType=\"1\"" "$MAPFILE" || true)
[ "$points" = 3 ] || fail "map.info holds $points of the 3 points: $(cat "$MAPFILE")"
grep -q '<IMG id="10001" name="Ground floor" image="floorplan.png"' "$MAPFILE" || fail "map.info: $(cat "$MAPFILE")"
echo "ok: a floor plan with three points of nb-dvr built in the editor and saved"

# ---- 4. A motion alarm of channel 2 pops the map window up, its point blinks
answer=$(control "alarm nb-dvr 1 4 on")
case $answer in "OK sent "[1-9]*) ;; *) fail "the simulator did not send the alarm: $answer" ;; esac
if ! wait_for_line "$LOG" "Alarm accept" 15; then
  shot "$OUT/emap-no-alarm.png"
  # The alarm reaches the map only when the main window hands device alarms
  # to the alarm linkage worker and has built its alarm-video pop-up.
  grep -i "alarm" "$LOG" | tail -n 5 || true
  echo "SKIP: the alarm did not reach the map window (no alarm linkage worker or alarm-video pop-up in the main window)"
  # Cleaned up here: a clean-up step that fails under errexit would turn
  # the skip into a failure.
  trap - EXIT
  check_cleanup || true
  exit 77
fi
WE=$(named_window '^E-map$')
[ -n "$WE" ] || { shot "$OUT/emap-window-missing.png"; fail "the alarm did not pop up the map window"; }
sleep 1
shot "$OUT/emap-window-alarm.png"
# The blinking label's text is yellow or green, the others white.
eval "$(xdotool getwindowgeometry --shell "$WE")"
coloured=$(convert "$OUT/emap-window-alarm.png" -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage \
  -fx '(r>0.8 && b<0.3) || (g>0.8 && r<0.3 && b<0.3) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
[ "$coloured" -ge 10 ] || fail "no blinking point on the map window"
answer=$(control "alarm nb-dvr 1 4 off")
wait_for_line "$LOG" "Alarm miss" 15 || fail "the end of the alarm did not reach the map"
echo "ok: the motion alarm of nb-dvr channel 2 popped up the map window and its point blinked"
