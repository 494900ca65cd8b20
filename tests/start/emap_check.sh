#!/usr/bin/env bash
# The e-map end to end: the client against the sample world, logged in as
# admin. In the e-map editor, the business page's e-map entry, a floor
# plan is added through the add-picture dialog and its file dialog, opened
# as a map, and three channels of nb-dvr are dragged from the device tree
# onto it; the save writes map.info with the three points. The entry, the
# editor's controls, pictures and tree rows are found where the business
# page and the editor trace them (zorv.ui.plans and zorv.ui.emap debug). A motion alarm of a mapped
# channel, raised through the simulator's control port, pops up the map
# window (Alarm/PopEmap) and makes that point blink. A second plan is
# saved as a map too; the client started again opens the editor on the two
# saved maps with none shown, the last-listed picture (a map not shown) is
# removed, the opened overview shows no picture of it, and the view zooms
# by wheel and buttons and is resized, before and after the remaining map
# is opened; the save keeps that map whole. Started again with a folder in
# the map file's place, the client lives, the editor tells it and opens
# with no picture, and its save keeps the folder aside as it is.
# Usage: emap_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
seed_check "$3" "$RUN"
NB=$(dev_id nb-dvr)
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
point_catalogue_at_world "$DATA"
read -r CTL_HOST CTL_PORT < <(awk '$1 == "control" {print $2, $3}' "$T/simdev.out")
[ -n "${CTL_PORT:-}" ] || fail "the simulator names no control port"
CHECK_LOG_RULES="zorv.ui.main.info=true;zorv.ui.emap.debug=true;zorv.ui.plans.info=true;zorv.ui.plans.debug=true"
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"

shot() { import -window root "$1"; }
lines() { grep -c -- "$1" "$LOG" || true; }
# Clicks at a point of the screen.
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
# The last place the editor traced for a control or picture: "X Y W H".
place() { grep -- "^debug zorv.ui.emap: place $1 " "$LOG" | tail -n 1 | awk '{print $5, $6, $7, $8}'; }
# The last centre the editor traced for a device-tree row ending in PATH: "X Y".
row() { grep -E -- "^debug zorv.ui.emap: row (.*/)?$1 " "$LOG" | tail -n 1 | awk '{print $5, $6}'; }
# Drags with the left button from ($1,$2) to ($3,$4) of the screen in steps,
# so that the drag starts and the target sees it move.
drag() {
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  local i
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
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

# Opens the editor as the business page's e-map entry; SHOT ($1) is where
# its first picture goes. With TOLD ($2), the prompt the editor raises as it
# opens must tell that (pictured as OUT/$3.png) before the editor shows.
open_editor() {
  open_tab tabpage_BusinessManage CBusManagePage
  wait_for_line "$LOG" "^debug zorv.ui.plans: entry emap " 5 || { shot "$OUT/emap-business.png"; fail "the business page shows no e-map entry"; }
  read -r EX EY EW EH < <(business_entry emap)
  click_at $((EX + EW / 2)) $((EY + EH / 2))
  [ -z "${2:-}" ] || prompt_told "$2" "$3"
  wait_for_line "$LOG" "business entry shown: CEMapEditPage" 5 ||
    { shot "$OUT/emap-business.png"; fail "the business page's e-map entry shows no editor"; }
  wait_for_line "$LOG" "^debug zorv.ui.emap: place newMapSource " 5 || fail "the editor traced no place"
  wait_for_line "$LOG" "^debug zorv.ui.emap: row .*nb-dvr/Channel_3 " 5 ||
    { shot "$1"; fail "the editor's device tree shows no Channel3 of nb-dvr"; }
  caught_up
  shot "$1"
}

# Adds the picture FILE ($1) under NAME ($2) through the add-picture dialog
# and its file dialog; the copy in the maps folder is COPY ($3).
add_picture() {
  read -r AX AY AW AH < <(place newMapSource)
  click_at $((AX + AW / 2)) $((AY + AH / 2))
  WA=$(named_window "$A" '^Add picture$') || { shot "$OUT/emap-add-missing.png"; fail "no add-picture dialog"; }
  click_widget CEditMapSources/browse
  WF=$(named_window "$A" '^Browse$') || { shot "$OUT/emap-browse-missing.png"; fail "no file dialog"; }
  # The file name field takes what is typed once the dialog is laid out.
  wait_widget 'QFileDialog/(.*/)?fileNameEdit' 10 > /dev/null || { shot "$OUT/emap-browse-empty.png"; fail "the file dialog shows no file name field"; }
  type_in "$WF" "$1" || fail "the file dialog went before the path was typed"
  answer_window "$WF" Return
  click_widget CEditMapSources/mapName
  type_in "$WA" "$2" || fail "the add-picture dialog went before the name was typed"
  caught_up
  shot "$OUT/emap-add-picture.png"
  click_widget CEditMapSources/ok
  for _ in $(seq 1 30); do [ -f "$T/User/admin/maps/$3" ] && break; sleep 0.1; done
  [ -f "$T/User/admin/maps/$3" ] || fail "the picture $3 was not copied into the maps folder"
  wait_for_line "$LOG" "^debug zorv.ui.emap: place picture/${2// /_} " 5 || fail "the picture list shows no $2"
}

# Opens the listed picture NAME ($1) as a map with a double click.
open_map() {
  local maps
  read -r PX PY PW PH < <(place "picture/${1// /_}")
  maps=$(lines "^debug zorv.ui.emap: place map ")
  xdotool mousemove $((PX + PW / 2)) $((PY + PH / 3)); sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  for _ in $(seq 1 30); do [ "$(lines "^debug zorv.ui.emap: place map ")" -gt "$maps" ] && break; sleep 0.1; done
  [ "$(lines "^debug zorv.ui.emap: place map ")" -gt "$maps" ] || fail "a double click on $1 opened no map"
  caught_up
}

save_maps() {
  read -r SX SY SW SH < <(place saveBtn)
  click_at $((SX + SW / 2)) $((SY + SH / 2))
}

# ---- 1. The editor as the business page's e-map entry ---------------------
open_editor "$OUT/emap-editor-empty.png"

# ---- 2. A floor plan added and opened as a map ----------------------------
add_picture "$T/Resources/samples/floorplan.png" "Ground floor" floorplan.png
open_map "Ground floor"

# ---- 3. Three channels of nb-dvr dragged onto it, saved --------------------
read -r MX MY MW MH < <(place map)
n=0
for spot in "20 25" "45 45" "70 65"; do  # per cent of the map; Channel2 the alarm source
  read -r fx fy <<< "$spot"
  n=$((n + 1))
  read -r RX RY < <(row "nb-dvr/Channel_$n")
  [ -n "${RX:-}" ] || fail "the device tree traced no Channel$n of nb-dvr"
  drag "$RX" "$RY" $((MX + MW * fx / 100)) $((MY + MH * fy / 100))
done
xdotool mousemove $((MX + MW - 20)) $((MY + MH - 20))
caught_up
shot "$OUT/emap-editor.png"
save_maps
MAPFILE=$T/User/admin/maps/map.info
for _ in $(seq 1 30); do [ -f "$MAPFILE" ] && break; sleep 0.1; done
[ -f "$MAPFILE" ] || fail "the save wrote no map.info"
points=$(grep -c "<IDEV id=\"$NB\" channel=\"[012]\" channelType=\"1\"" "$MAPFILE" || true)
[ "$points" = 3 ] || fail "map.info holds $points of the 3 points: $(cat "$MAPFILE")"
grep -q '<IMG id="10001" name="Ground floor" image="floorplan.png"' "$MAPFILE" || fail "map.info: $(cat "$MAPFILE")"
echo "ok: a floor plan with three points of nb-dvr built in the editor and saved"

# A second plan, opened as a map and saved: the file holds two maps.
convert "$T/Resources/samples/floorplan.png" -flop "$T/upperfloor.png"
add_picture "$T/upperfloor.png" "Upper floor" upperfloor.png
open_map "Upper floor"
save_maps
for _ in $(seq 1 30); do grep -q '<SCENE id="10002"' "$MAPFILE" && break; sleep 0.1; done
grep -q '<SCENE id="10002"' "$MAPFILE" || fail "the second map was not saved: $(cat "$MAPFILE")"

# ---- 4. A motion alarm of channel 2 pops the map window up, its point blinks
answer=$(control "alarm nb-dvr 1 4 on")
case $answer in "OK sent "[1-9]*) ;; *) fail "the simulator did not send the alarm: $answer" ;; esac
wait_for_line "$LOG" "Alarm accept" 15 ||
  { shot "$OUT/emap-no-alarm.png"; fail "the alarm of nb-dvr channel 2 did not reach the map"; }
WE=$(named_window "$A" '^E-map$') || { shot "$OUT/emap-window-missing.png"; fail "the alarm did not pop up the map window"; }
# The blinking label's text is yellow (r > 0.8, b < 0.3) or green (g > 0.8,
# r < 0.3, b < 0.3), the others white: its pixels in picture $1, cropped to
# $2. Masks of channels, not -fx, so that a busy machine looks often enough
# within the alarm's few seconds.
coloured_pixels() {
  convert "$1" -crop "$2" +repage -write mpr:w +delete \
    \( mpr:w -channel R -separate +channel -threshold 80% \) \
    \( mpr:w -channel B -separate +channel -negate -threshold 70% \) -compose multiply -composite -write mpr:yellow +delete \
    \( mpr:w -channel G -separate +channel -threshold 80% \) \
    \( mpr:w -channel R -separate +channel -negate -threshold 70% \) -compose multiply -composite \
    \( mpr:w -channel B -separate +channel -negate -threshold 70% \) -compose multiply -composite \
    mpr:yellow -compose lighten -composite -format '%[fx:round(mean*w*h)]' info:
}
# Pictured until the window shows its point blinking.
blinking() {
  shot "$OUT/emap-window-alarm.png"
  eval "$(xdotool getwindowgeometry --shell "$WE")"
  coloured=$(coloured_pixels "$OUT/emap-window-alarm.png" "${WIDTH}x${HEIGHT}+$X+$Y")
  [ "$coloured" -ge 10 ]
}
wait_until blinking 8 || fail "no blinking point on the map window ($coloured pixels)"
answer=$(control "alarm nb-dvr 1 4 off")
wait_for_line "$LOG" "Alarm miss" 15 || fail "the end of the alarm did not reach the map"
echo "ok: the motion alarm of nb-dvr channel 2 popped up the map window and its point blinked"

# ---- 5. Started again: a map not shown removed, zoom and resize -----------
# The editor opens on the two saved maps with none shown; the last-listed
# picture, Upper floor, is removed through the list's menu.
kill -9 "$A"
wait_exit "$A" 10
start_client_and_login
open_editor "$OUT/emap-editor-reopened.png"
# The client has handled what came before (caught_up) and still runs.
alive() { caught_up "$1" 2> /dev/null; }
read -r PX PY PW PH < <(place picture/Upper_floor)
[ -n "${PX:-}" ] || fail "the reopened editor lists no Upper floor"
before=$(visible_windows "$A")
xdotool mousemove $((PX + PW / 2)) $((PY + PH / 3)) click 3
menu_after "$A" "$before" > /dev/null || { shot "$OUT/emap-no-list-menu.png"; fail "no menu on Upper floor"; }
xdotool key Down Return
alive "removing Upper floor"
read -r MX MY MW MH < <(place map)
# The overview, collapsed to its toggle in the view's bottom-right corner,
# opened: it holds no picture of the removed map (nor of any, none is shown).
click_at $((MX + MW - 9)) $((MY + MH - 9))
alive "opening the overview"
shot "$OUT/emap-editor-removed-overview.png"
inked=$(convert "$OUT/emap-editor-removed-overview.png" -crop "170x120+$((MX + MW - 190))+$((MY + MH - 140))" +repage \
  -fx '(r < 0.9 || g < 0.9 || b < 0.9) && !(g > 0.4 && r < 0.3 && b < 0.3) ? 1 : 0' -format '%[fx:round(mean*w*h)]' info:)
[ "$inked" -lt 50 ] || fail "the overview still shows a picture ($inked pixels) after its map was removed"
# Zoom by wheel (towards and away) and by the panel's + and - buttons.
zoom_all() {
  xdotool mousemove $((MX + MW / 2)) $((MY + MH / 2)); sleep 0.2
  xdotool click --repeat 3 --delay 100 5; sleep 0.3
  xdotool click 4; sleep 0.3
  click_at $((MX + 38)) $((MY + 77)); sleep 0.2
  click_at $((MX + 38)) $((MY + 218)); sleep 0.2
  click_at $((MX + 38)) $((MY + 77))
  alive "zooming $1"
}
# Resizes the main window smaller and back.
resize_main() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$WM")"
  xdotool windowsize "$WM" $((WIDTH - 300)) $((HEIGHT - 200))
  alive "resizing $1"
  xdotool windowsize "$WM" "$WIDTH" "$HEIGHT"
  alive "resizing back $1"
}
zoom_all "with no map shown"
resize_main "with no map shown"
shot "$OUT/emap-editor-removed.png"
open_map "Ground floor"
read -r MX MY MW MH < <(place map)
zoom_all "on Ground floor"
resize_main "on Ground floor"
shot "$OUT/emap-editor-removed-zoomed.png"
save_maps
for _ in $(seq 1 30); do grep -q '<SCENE id="10002"' "$MAPFILE" || break; sleep 0.1; done
python3 - "$MAPFILE" "$NB" <<'PY' || fail "map.info after the removal: $(cat "$MAPFILE")"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert [i.get('id') for i in root.iter('IMG')] == ['10001'], 'Upper floor is still listed'
scenes = {s.get('id'): s for s in root.iter('SCENE')}
assert list(scenes) == ['10001'], 'scenes %s' % list(scenes)
points = [(d.get('id'), d.get('channel')) for d in scenes['10001'].iter('IDEV')]
assert points == [(sys.argv[2], c) for c in '012'], points
PY
alive "saving"
echo "ok: a map not shown removed from the reopened editor; zoom and resize went on without fault"

# ---- 6. A folder in the map file's place ----------------------------------
# The map window reads the file at the login: the folder is kept aside
# then as it is (with the file it holds), named after the login and logged;
# the client lives on, the editor lists no picture, and its save writes a
# new map file in the folder's place.
kill -9 "$A"
wait_exit "$A" 10
cp "$MAPFILE" "$T/map-saved.info"
mkdir "$T/map-folder"
mv "$MAPFILE" "$T/map-folder/saved.info"
mv "$T/map-folder" "$MAPFILE"
start_client_and_login
wait_until '[ -d "$MAPFILE.bad" ]' 10 ||
  fail "the folder in the map file's place was not kept aside at the login: $(ls -la "$MAPFILE"* 2>&1)"
cmp -s "$T/map-saved.info" "$MAPFILE.bad/saved.info" || fail "the folder was not kept aside as it was"
grep -qF "map file kept aside as $MAPFILE.bad" "$LOG" || fail "the kept folder was not logged"
open_editor "$OUT/emap-editor-after-folder.png"
alive "opening the editor after the folder in the map file's place"
! grep -q "^debug zorv.ui.emap: place picture/" "$LOG" ||
  fail "the editor lists pictures of a map file it could not read: $(grep 'place picture/' "$LOG")"
save_maps
wait_until '[ -f "$MAPFILE" ]' 10 || fail "no map file was written in the folder's place: $(ls -la "$MAPFILE"* 2>&1)"
[ -d "$MAPFILE.bad" ] && cmp -s "$T/map-saved.info" "$MAPFILE.bad/saved.info" ||
  fail "the folder was not kept aside as it was: $(ls -la "$MAPFILE"* 2>&1)"
alive "saving after the folder"
! grep -q "terminate called" "$LOG" || fail "the client aborted: $(grep -A2 'terminate called' "$LOG")"
echo "ok: a folder in the map file's place kept aside at the login, a new file written at the save; the client lives"
