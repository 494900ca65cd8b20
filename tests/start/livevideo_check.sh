#!/usr/bin/env bash
# Live video end to end: the client against the sample world, logged in as
# admin. A double click on a channel of each adapter family (Netbridge,
# Hcbridge, Modelbridge) shows a moving picture in the window it opens
# into; "open all" on a video group of 16 channels switches to 16 panes
# and fills them all with moving pictures.
# A picture counts when the pane is not uniform and its pixels change
# between two grabs 2 s apart (the empty pane's placeholder does not).
# Usage: livevideo_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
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
# A video group of 16 channels from all three families, for "open all".
GROUP_ID=$(($(sed -n 's/.*<GlobalID ID="\([0-9]*\)".*/\1/p' "$DATA") + 1))
ROOT_ID=$(sed -n 's/.*<Org ID="\([0-9]*\)" OrgID="0".*/\1/p' "$DATA" | head -n 1)
dev_id() { sed -n "s/.*<Device ID=\"\([0-9]*\)\" .*DevName=\"$1\".*/\1/p" "$DATA"; }
NB=$(dev_id nb-dvr) HC=$(dev_id hc-dvr) MB=$(dev_id mb-zud)
NA=$(dev_id nb-archive)
for v in "$NB" "$HC" "$MB" "$NA" "$ROOT_ID"; do [ -n "$v" ] || fail "seed catalogue changed"; done
# With the three channels double-clicked first: "open all" moves them out
# of the windows they play in.
ENTRIES=
for e in "$NB 0 1 2 3" "$NA 0 1" "$MB 0 1 2 3 4 5" "$HC 0 1 2 3"; do
  read -r d cs <<< "$e"
  for c in $cs; do ENTRIES+="    <Video ID=\"$d\" ChannelNo=\"$c\" OrgID=\"$GROUP_ID\" />"$'\n'; done
done
python3 - "$DATA" "$GROUP_ID" "$ROOT_ID" "$ENTRIES" <<'PY'
import re, sys
path, gid, root, entries = sys.argv[1:]
s = open(path).read()
s = re.sub(r'<GlobalID ID="\d+" />', '<GlobalID ID="%s" />' % gid, s)
# The video group goes last under the root group.
s = s.replace('    </Org>\n</OrgInfo>',
              '        <Org ID="%s" OrgID="%s" OrgName="Wall" OrgType="1" />\n    </Org>\n</OrgInfo>'
              % (gid, root), 1)
if 'OrgName="Wall"' not in s:
    sys.exit('no root group to add the video group to')
s = s.replace('<VideoChannelInfo />', '')
s = s.replace('</VideoChannelInfo>', entries + '</VideoChannelInfo>') if '</VideoChannelInfo>' in s \
    else s + '<VideoChannelInfo>\n' + entries + '</VideoChannelInfo>\n'
open(path, 'w').write(s)
PY

# The simulator on ports of its own, so that another run of the sample
# world on this machine is not reached instead; the devices this check uses
# log in by address and port, which the catalogue takes from the simulator.
start_world "$WORLD" --ephemeral
use_world_addresses "$DATA"
start_client_and_login
for n in nb-dvr hc-dvr mb-zud nb-archive hc-hvr; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 20 || fail "$n not online"
done

# ---- Geometry, from the X windows and the screen's pixels ----------------
shot() { import -window root "$1"; }
# The side panel: the main window's child at its left edge, as tall as the
# display area beside it.
side_panel() {
  local best=0 c
  for c in $(xwininfo -children -id "$WM" | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    local x y w h
    read -r w h x y < <(xwininfo -id "$c" | awk '/Width:/{w=$2} /Height:/{h=$2}
      /Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print w, h, x, y}')
    if [ "$w" -lt 400 ] && [ "$h" -gt "$best" ]; then best=$h SPX=$x SPY=$y SPW=$w SPH=$h; fi
  done
  [ "$best" -gt 0 ]
}
# Prints "top-bottom" for each band of dark (text) lines in the panel's
# text column of screenshot $1, top down, relative to the panel. The column
# keeps clear of the panel's frame and of the filter's search button.
BAND_TOP=6
text_bands() {
  local cw=$((SPW * 6 / 10)) ch=$((SPH - 2 * BAND_TOP))
  convert "$1" -crop "${cw}x${ch}+$((SPX + 16))+$((SPY + BAND_TOP))" +repage -colorspace gray \
    -negate -threshold 50% -scale "1x$ch!" -depth 8 txt:- |
    awk -F'[,: ]+' -v off="$BAND_TOP" 'BEGIN{s=-1} NR>1{ink=($0 !~ /gray\(0\)|#000000/)
      if (ink && s < 0) s=$2; if (!ink && s >= 0) {print s + off "-" $2 - 1 + off; s=-1}}'
}
# Tree rows: ROW0 the centre of the first row (the root group, under the
# name filter), PITCH the row height; both from the unfiltered tree.
side_panel || fail "no side panel"
shot "$T/tree.png"
mapfile -t BANDS < <(text_bands "$T/tree.png")
[ "${#BANDS[@]}" -ge 3 ] || fail "no tree rows seen: ${BANDS[*]}"
b0=${BANDS[0]} b1=${BANDS[1]}
ROW0=$(((${b0%-*} + ${b0#*-}) / 2)) PITCH=$(((${b1%-*} + ${b1#*-}) / 2 - ROW0))
[ "$PITCH" -ge 12 ] && [ "$PITCH" -le 40 ] || fail "tree rows not found: ${BANDS[*]}"
FILTER_Y=$((${b0%-*} / 2))

# Types $1 into the tree's name filter and waits until the tree is drawn
# the same twice in a row. Only the rows count: the filter's blinking cursor
# above them changes its band every half second, which under load can be
# the time between two grabs.
filter_tree() {
  xdotool mousemove $((SPX + SPW / 3)) $((SPY + FILTER_Y)) click 1
  sleep 0.2
  xdotool key --clearmodifiers ctrl+a BackSpace
  [ -z "$1" ] || xdotool type --delay 20 "$1"
  local last= now
  for _ in $(seq 1 50); do
    sleep 0.2
    shot "$T/filter.png"
    now=$(text_bands "$T/filter.png" | awk -F- -v top="${b0%-*}" '$1 >= top' | tr '\n' ' ')
    [ "$now" = "$last" ] && return 0
    last=$now
  done
  cp "$T/filter.png" "$OUT/unsettled-filter.png" 2>/dev/null || true
  fail "the tree did not settle after filtering for '$1' (last bands: $now)"
}
row_y() { echo $((SPY + ROW0 + $1 * PITCH)); }

source "$(dirname "$0")/panes.sh"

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
xdotool mousemove $((SPX + SPW / 2)) "$y"
sleep 0.2
xdotool click 3
sleep 0.5
shot "$OUT/wall-menu.png"
# The group's menu: Edit Group, Open All Channel, ...
xdotool key --clearmodifiers Down Down Return
P16=()
for _ in $(seq 1 50); do
  mapfile -t P16 < <(panes 16)
  [ "${#P16[@]}" = 16 ] && break
  sleep 0.2
done
[ "${#P16[@]}" = 16 ] || { shot "$OUT/open-all-failed.png"; fail "open all did not show 16 panes"; }
picture_moves open-all "${P16[@]}" || fail "open all: no moving picture in $MISSING"
filter_tree ""
shot "$OUT/open-all-tree.png"
echo "ok: open all fills 16 panes with moving pictures (screenshots in $OUT)"
