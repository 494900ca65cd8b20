#!/usr/bin/env bash
# Live video end to end: the client against the sample world, logged in as
# admin. A double click on a channel of each adapter family (Netbridge,
# Hcbridge, Modelbridge) shows a moving picture in the window it opens
# into; "open all" on a video group of 16 channels switches to 16 panes
# and fills them all with moving pictures. Then the field's common fault:
# a device drops (and refuses to log in for a while), its panes show the
# connecting text and play again without a click once it is back; the whole
# simulator is killed and started again, and every pane comes back; last,
# each channel of the dropped device opens again with a double click.
# A picture counts when the pane is not uniform and its pixels change
# between two grabs 2 s apart (the empty pane's placeholder does not).
# Usage: livevideo_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
NB=$(dev_id nb-dvr) HC=$(dev_id hc-dvr) MB=$(dev_id mb-zud)
NA=$(dev_id nb-archive)
for v in "$NB" "$HC" "$MB" "$NA"; do [ -n "$v" ] || fail "seed catalogue changed"; done
# A video group of 16 channels from all three families, for "open all".
# With the three channels double-clicked first: "open all" moves them out
# of the windows they play in.
add_video_group Wall nb-dvr:0 nb-dvr:1 nb-dvr:2 nb-dvr:3 nb-archive:0 nb-archive:1 \
  mb-zud:0 mb-zud:1 mb-zud:2 mb-zud:3 mb-zud:4 mb-zud:5 hc-dvr:0 hc-dvr:1 hc-dvr:2 hc-dvr:3 ||
  fail "no root group to add the video group to"

start_world_for_catalogue "$WORLD" "$DATA"
start_client_and_login
for n in nb-dvr hc-dvr mb-zud nb-archive hc-hvr; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 20 || fail "$n not online"
done

# ---- Geometry, from the X windows and the screen's pixels ----------------
tree_geometry

# ---- 1. A double click on Channel 1 of each family -----------------------
# Under the filter the rows are: Root, then the family groups in catalogue
# order down to the device's own, the device, its channels.
declare -A ROW=([nb-dvr]=3 [hc-dvr]=4 [mb-zud]=5)
declare -A ID=([nb-dvr]=$NB [hc-dvr]=$HC [mb-zud]=$MB)
mapfile -t P4 < <(panes 4)
[ "${#P4[@]}" = 4 ] || fail "expected 4 panes at start, saw ${#P4[@]}"
window=0
for n in nb-dvr hc-dvr mb-zud; do
  filter_tree "$n"
  y=$(row_y "${ROW[$n]}")
  xdotool mousemove $((SPX + SPW / 2)) "$y"
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  wait_for_line "$LOG" "open device ${ID[$n]} channel 0 stream [12] into window $window\$" 10 ||
    { shot "$OUT/$n-click.png"; fail "double click on $n Channel 1 (y $y) opened nothing"; }
  picture_moves "$n" "${P4[$window]}" || fail "$n Channel 1: no moving picture in window $window"
  echo "ok: $n Channel 1 plays in window $window"
  window=$((window + 1))
done

# ---- 2. "Open all" on the video group at split 16 ------------------------
# From the first window, so that the group fills the whole page.
read -r px py pw ph <<< "${P4[0]}"
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
# Under a filter no device matches: Root, the three family groups, Wall.
filter_tree "Wall"
y=$(row_y 4)
before=$(client_windows)
xdotool mousemove $((SPX + SPW / 2)) "$y" click 3
menu_after "$A" "$before" > /dev/null || { shot "$OUT/no-wall-menu.png"; fail "no menu on the video group Wall"; }
shot "$OUT/wall-menu.png"
# The group's menu: Edit Group, Open All Channel, ...
xdotool key --clearmodifiers Down Down Return
mapfile -t P16 < <(panes 16)
[ "${#P16[@]}" = 16 ] || { shot "$OUT/open-all-failed.png"; fail "open all did not show 16 panes"; }
picture_moves open-all "${P16[@]}" || fail "open all: no moving picture in $MISSING"
filter_tree ""
shot "$OUT/open-all-tree.png"
echo "ok: open all fills 16 panes with moving pictures (screenshots in $OUT)"

# ---- 3. A device that drops and comes back -------------------------------
# Windows 0-3 play nb-dvr's four channels (the group's first entries). The
# device drops every connection and, spoiling its replies, refuses to log
# in: its panes must leave the last picture for the connecting text at
# once; once it answers again, the four panes play again without a click.
# Succeeds once every pane given shows the connecting text (Qt's red) over
# no picture: red pixels, and nothing else changes between two grabs. The
# last grab goes to $OUT/NAME.png (NAME-failed.png when it fails). Waits
# up to $2 s.
panes_wait() {
  local name=$1 secs=$2 k left red changes
  shift 2
  local rects=("$@")
  for _ in $(seq 1 $((secs * 2))); do
    shot "$T/a.png"; sleep 0.5; shot "$T/b.png"
    convert "$T/a.png" "$T/b.png" -compose difference -composite -colorspace gray \
      -threshold 8% "$T/diff.mpc"
    mapfile -t changes < <(per_pane "$T/diff.mpc" '%[fx:round(mean*w*h)]' "${!rects[@]}")
    left=0
    for k in "${!rects[@]}"; do
      red=$(convert "$T/b.png" -crop "$(inset "${rects[$k]}")" +repage -fuzz 30% -fill white \
        -opaque '#ff0000' -fill black +opaque white -colorspace gray -format '%[fx:round(mean*w*h)]' info:)
      [ "$red" -ge 40 ] && [ "${changes[$k]}" -lt 50 ] || left=$((left + 1))
    done
    [ "$left" = 0 ] && { cp "$T/b.png" "$OUT/$name.png"; return 0; }
  done
  cp "$T/b.png" "$OUT/$name-failed.png"
  return 1
}
online_count() { grep -c "^info zorv.ui.live: device $1 online\$" "$LOG" || true; }

NB_PANES=("${P16[@]:0:4}")
before=$(online_count nb-dvr)
ctl misbehave nb-dvr garbage
ctl drop nb-dvr
panes_wait reconnecting 10 "${NB_PANES[@]}" ||
  fail "nb-dvr dropped: its panes do not show the connecting text within 10 s"
# The other devices' panes keep playing.
picture_moves others-play "${P16[@]:4:4}" || fail "the other devices' panes stopped: $MISSING"
ctl misbehave nb-dvr none
for _ in $(seq 1 60); do [ "$(online_count nb-dvr)" -gt "$before" ] && break; sleep 0.5; done
[ "$(online_count nb-dvr)" -gt "$before" ] || fail "nb-dvr did not log in again"
picture_moves reconnected "${NB_PANES[@]}" ||
  fail "nb-dvr is back but its panes do not play again: $MISSING"
echo "ok: nb-dvr dropped, its panes waited for it and play again without a click"

# ---- 4. The whole simulator killed and started again ---------------------
# On the ports it had, so that the catalogue still reaches every device.
python3 - "$WORLD" "$T/simdev.out" "$T/again.world" <<'PY'
import re, sys
world, listeners, out = sys.argv[1:]
s = open(world).read()
for line in open(listeners):
    f = line.split()
    if len(f) >= 3 and f[0] in ('control', 'directory'):
        s = re.sub(r'(?m)^%s = .*$' % f[0], '%s = %s:%s' % (f[0], f[1], f[2]), s)
    elif len(f) >= 5 and f[0] == 'device':
        sec = re.search(r'(?ms)^\[device %s\]\n.*?(?=^\[|\Z)' % re.escape(f[1]), s)
        body = re.sub(r'(?m)^address = .*$', 'address = ' + f[3], sec.group(0))
        body = re.sub(r'(?m)^port = .*$', 'port = ' + f[4], body)
        s = s[:sec.start()] + body + s[sec.end():]
open(out, 'w').write(s)
PY
SIM=${PIDS[0]}
declare -A SEEN
for n in nb-dvr hc-dvr mb-zud nb-archive; do SEEN[$n]=$(online_count "$n"); done
kill -9 "$SIM"
wait "$SIM" 2>/dev/null || true
panes_wait simulator-gone 10 "${P16[@]}" ||
  fail "the simulator went: the panes do not all show the connecting text within 10 s"
cp "$T/simdev.out" "$T/simdev-first.out"
start_world "$T/again.world"
for n in nb-dvr hc-dvr mb-zud nb-archive; do
  for _ in $(seq 1 80); do [ "$(online_count "$n")" -gt "${SEEN[$n]}" ] && break; sleep 0.5; done
  [ "$(online_count "$n")" -gt "${SEEN[$n]}" ] || fail "$n did not log in after the restart"
done
picture_moves restarted "${P16[@]}" || fail "after the restart no moving picture in $MISSING"
echo "ok: the simulator was killed; every pane waited and plays again after its restart"

# ---- 5. Channels closed by a lost device open again ----------------------
# Under the filter: Root, the Netbridge group, nb-dvr, its channels.
filter_tree nb-dvr
for c in 0 1 2 3; do
  y=$(row_y $((3 + c)))
  xdotool mousemove $((SPX + SPW / 2)) "$y"
  sleep 0.2
  # The channel plays: the first double click closes it (the device sends
  # one stream less), the second opens it in the active window.
  streams=$(streams_of nb-dvr)
  xdotool click --repeat 2 --delay 80 1
  wait_until '[ "$(streams_of nb-dvr)" -lt "$streams" ]' 10 ||
    { shot "$OUT/close-$c-failed.png"; fail "a double click on playing nb-dvr channel $((c + 1)) did not close it"; }
  n=$(grep -c "open device $NB channel $c stream [12] into window" "$LOG" || true)
  xdotool click --repeat 2 --delay 80 1
  for _ in $(seq 1 50); do
    [ "$(grep -c "open device $NB channel $c stream [12] into window" "$LOG" || true)" -gt "$n" ] && break
    sleep 0.2
  done
  line=$(grep "open device $NB channel $c stream [12] into window" "$LOG" | tail -n 1)
  [ "$(grep -c "open device $NB channel $c stream [12] into window" "$LOG" || true)" -gt "$n" ] ||
    { shot "$OUT/reopen-$c-failed.png"; fail "a double click on nb-dvr channel $((c + 1)) opened nothing"; }
  w=${line##* }
  picture_moves "reopen-$c" "${P16[$w]}" || fail "nb-dvr channel $((c + 1)): no picture in window $w"
done
filter_tree ""
echo "ok: every channel of nb-dvr opens again with a double click"
