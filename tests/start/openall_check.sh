#!/usr/bin/env bash
# "Open all" from a window that is not the page's first, end to end: the
# client against the sample world (and one recorder more), logged in as
# admin.
# - nb-dvr's "Open all channels" from window 2 of 4: its four channels play
#   in windows 2, 3, 4 and 1, the simulator streams four, window 2 stays
#   selected and the PTZ pad's Left turns its camera (Channel 1);
# - after Close all video, a video group of hc-hvr, nb-dvr and mb-ipc
#   opened from window 3: windows 3, 4 and 1 play, each device streams one,
#   window 3 stays selected and the pad's Left turns hc-hvr;
# - the same group with nb-dvr dropped (and refusing to log in): hc-hvr and
#   mb-ipc play in windows 3 and 4, and one prompt names nb-dvr's entry as
#   offline, not opened;
# - hc-hvr's "Open all main streams" with its answers spoilt and the device
#   dropped as the opens go out: once it answers and is back, its 12
#   channels play again in their windows without a click;
# - nb-wide, a recorder of 66 channels, more than the largest split of 64
#   windows holds: "Open all channels" fills the 64 windows, the simulator
#   streams 64, and a prompt names the two channels left out.
# Usage: openall_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
source "$(dirname "$0")/seedcheck.sh"
seed_check "$3" "$RUN"

# nb-wide beside nb-dvr (same account), small pictures so that 64 of its
# streams cost little; the video group "Trio".
cp "$WORLD" "$T/openall.world"
cat >> "$T/openall.world" <<'EOF'

[device nb-wide]
family = Netbridge
address = 127.0.1.77
user = admin
password = admin123
type = DVR
model = NB-DVR3166
serial = NBDVR0077
channels = 64
ip-channels = 2
audio = no
main-size = 160x96
sub-size = 160x96
EOF
python3 - "$DATA" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path).read()
top = int(re.search(r'<GlobalID ID="(\d+)"', text).group(1))
text = re.sub(r'<GlobalID ID="\d+"', '<GlobalID ID="%d"' % (top + 1), text, count=1)
dvr = re.search(r' *<Device ID="\d+" [^\n]*DevName="nb-dvr"[^\n]*\n', text).group(0)
wide = re.sub(r'ID="\d+"', 'ID="%d"' % (top + 1), dvr, count=1).replace('"nb-dvr"', '"nb-wide"')
wide = re.sub(r'TotalChannel="\d+"', 'TotalChannel="66"', wide)
text = text.replace('</DeviceInfo>', wide + '</DeviceInfo>', 1)
assert 'DevName="nb-wide"' in text, 'seed catalogue changed'
open(path, 'w').write(text)
PY
add_video_group Trio hc-hvr:0 nb-dvr:0 mb-ipc:0
start_world_for_catalogue "$T/openall.world" "$DATA"

NB=$(dev_id nb-dvr) HC=$(dev_id hc-hvr) MB=$(dev_id mb-ipc) WIDE=$(dev_id nb-wide)
for v in "$NB" "$HC" "$MB" "$WIDE"; do [ -n "$v" ] || fail "seed catalogue changed"; done
pan_of() { ctl "ptz $1 0"; echo "$CTL_ANSWER" | tr ' ' '\n' | sed -n 's/^pan=//p'; }
# menu_at X Y: right-clicks there and waits for the menu it opens.
menu_at() {
  local before
  before=$(client_windows)
  xdotool mousemove "$1" "$2" click 3
  menu_after "$A" "$before" > /dev/null || { shot "$OUT/no-menu.png"; fail "no menu at $1 $2"; }
}
# pick TEXT: clicks the entry TEXT of the menu open now.
pick() {
  local box
  box=$(wait_item QMenu "$1" 5) || { shot "$OUT/no-entry.png"; fail "the menu has no entry '$1'"; }
  click_box "$box"
}
# opened DEVICE CHANNEL WINDOW: the client opened the channel (from 0) into
# the window (from 0), within 10 s.
opened() {
  wait_for_line "$LOG" "open device $1 channel $2 stream [12] into window $3\$" 10 ||
    { shot "$OUT/open-failed.png"; fail "device $1 channel $(($2 + 1)) was not opened into window $(($3 + 1))"; }
}
# left_turns CAMERA: one click on the pad's Left turns CAMERA's Channel 1
# left within 2 s.
left_turns() {
  local before
  before=$(pan_of "$1")
  xdotool mousemove $(pad_left) click 1
  wait_until "[ \"\$(pan_of $1)\" -lt $before ]" 2
}
no_prompt() { [ -z "$(layout_trace; widget_box m_Tips)" ]; }

start_client_and_login
for n in nb-dvr hc-hvr mb-ipc nb-wide; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 30 || fail "$n not online"
done
tree_geometry
mapfile -t P4 < <(panes 4)
[ "${#P4[@]}" = 4 ] || fail "expected 4 panes at start, saw ${#P4[@]}"

# ---- 1. nb-dvr's "Open all channels" from window 2 ------------------------
activate_window 1
# Under the filter: Root, Netbridge, nb-dvr.
filter_tree nb-dvr
menu_at $((SPX + SPW / 2)) "$(row_y 2)"
shot "$OUT/device-menu.png"
pick "Open all channels"
wait_until '[ "$(streams_of nb-dvr)" = 4 ]' 20 ||
  { shot "$OUT/device-streams-failed.png"; fail "the simulator streams $(streams_of nb-dvr) of nb-dvr's 4 channels"; }
picture_moves device-open-all "${P4[@]}" || fail "nb-dvr's Open all: no moving picture in $MISSING"
opened "$NB" 0 1
opened "$NB" 1 2
opened "$NB" 2 3
opened "$NB" 3 0
no_prompt || fail "an Open all that fits the page was told"
# Window 2 stays selected: the pad moves what it plays, Channel 1.
wait_until "left_turns nb-dvr" 20 ||
  { shot "$OUT/device-left-failed.png"; fail "after Open all from window 2 the pad's Left did not turn nb-dvr's Channel 1"; }
shot "$OUT/device-open-all.png"
echo "ok: nb-dvr's Open all from window 2 plays its 4 channels in windows 2, 3, 4, 1; the pad follows window 2"

# ---- 2. The video group's "Open all channels" from window 3 --------------
read -r x y w h <<< "${P4[0]}"
menu_at $((x + w / 2)) $((y + h / 2))
pick "Close all video"
wait_until '[ "$(streams_of nb-dvr)" = 0 ]' 15 ||
  { shot "$OUT/close-all-failed.png"; fail "Close all video left nb-dvr streaming"; }
activate_window 2
# Under a filter no device matches: Root, the three family groups, Trio.
filter_tree ""
tree_geometry
filter_tree "Trio"
menu_at $((SPX + SPW / 2)) "$(row_y 4)"
shot "$OUT/group-menu.png"
pick "Open all channels"
wait_until '[ "$(streams_of hc-hvr)" = 1 ] && [ "$(streams_of nb-dvr)" = 1 ] && [ "$(streams_of mb-ipc)" = 1 ]' 20 ||
  { shot "$OUT/group-streams-failed.png"; fail "the group's entries stream: hc-hvr $(streams_of hc-hvr), nb-dvr $(streams_of nb-dvr), mb-ipc $(streams_of mb-ipc)"; }
picture_moves group-open-all "${P4[2]}" "${P4[3]}" "${P4[0]}" ||
  fail "the group's Open all: no moving picture in $MISSING (of windows 3, 4, 1)"
opened "$HC" 0 2
opened "$NB" 0 3
opened "$MB" 0 0
no_prompt || fail "a group's Open all that fits the page was told"
wait_until "left_turns hc-hvr" 20 ||
  { shot "$OUT/group-left-failed.png"; fail "after the group's Open all from window 3 the pad's Left did not turn hc-hvr"; }
shot "$OUT/group-open-all.png"
echo "ok: the video group's Open all from window 3 plays hc-hvr, nb-dvr, mb-ipc in windows 3, 4, 1"

# ---- 2b. The same group with nb-dvr offline: its entry is told ----------
read -r x y w h <<< "${P4[0]}"
menu_at $((x + w / 2)) $((y + h / 2))
pick "Close all video"
wait_until '[ "$(streams_of hc-hvr)" = 0 ] && [ "$(streams_of nb-dvr)" = 0 ] && [ "$(streams_of mb-ipc)" = 0 ]' 15 ||
  { shot "$OUT/close-all-failed.png"; fail "Close all video left the group's devices streaming"; }
online_count() { grep -c "^info zorv.ui.live: device $1 online\$" "$LOG" || true; }
before=$(online_count nb-dvr)
# Its replies spoilt, nb-dvr cannot log in again while the group is opened.
ctl misbehave nb-dvr garbage
ctl drop nb-dvr
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr offline\$" 20 || fail "nb-dvr not seen offline"
SINCE=$(wc -l < "$LOG")
# opened_since DEVICE CHANNEL WINDOW: as opened, in what was logged after
# the drop (the last section opened the same channels into the same
# windows).
opened_since() {
  wait_until "tail -n +$((SINCE + 1)) \"\$LOG\" | grep -q 'open device $1 channel $2 stream [12] into window $3\$'" 10 ||
    { shot "$OUT/open-failed.png"; fail "device $1 channel $(($2 + 1)) was not opened into window $(($3 + 1))"; }
}
activate_window 2
filter_tree "Trio"
menu_at $((SPX + SPW / 2)) "$(row_y 4)"
pick "Open all channels"
OFFLINE="The devices of these channels are offline, so they were not opened: nb-dvr:Channel 1"
wait_widget m_Tips 20 "$OFFLINE" > /dev/null || { shot "$OUT/offline-untold.png"; fail "nb-dvr's entry was not told offline"; }
wait_for_line "$LOG" "^info zorv.ui.live: device offline, not opened: nb-dvr:Channel 1\$" 5 ||
  fail "the entry left out was not logged"
opened_since "$HC" 0 2
opened_since "$MB" 0 3
tail -n +$((SINCE + 1)) "$LOG" | grep -q "open device $NB channel 0 " &&
  fail "nb-dvr's entry was opened while it was offline"
prompt_told "$OFFLINE" group-offline-told
wait_until '[ "$(streams_of hc-hvr)" = 1 ] && [ "$(streams_of mb-ipc)" = 1 ]' 20 ||
  { shot "$OUT/offline-streams-failed.png"; fail "with nb-dvr offline the group's entries stream: hc-hvr $(streams_of hc-hvr), mb-ipc $(streams_of mb-ipc)"; }
[ "$(streams_of nb-dvr)" = 0 ] || fail "nb-dvr streams while offline"
picture_moves group-offline "${P4[2]}" "${P4[3]}" ||
  fail "the group's Open all with nb-dvr offline: no moving picture in $MISSING (of windows 3, 4)"
ctl misbehave nb-dvr none
wait_until '[ "$(online_count nb-dvr)" -gt "$before" ]' 30 || fail "nb-dvr did not log in again"
echo "ok: with nb-dvr offline the group's Open all plays hc-hvr, mb-ipc in windows 3, 4 and tells nb-dvr:Channel 1"

# ---- 2c. Opens that fail as their device is lost reopen on its return ----
# hc-hvr's "Open all main streams" with its answers spoilt, the device
# dropped once the opens go out: the panes tell the failure and wait; once
# hc-hvr answers again and is back, all 12 play without a click.
read -r x y w h <<< "${P4[0]}"
menu_at $((x + w / 2)) $((y + h / 2))
pick "Close all video"
wait_until '[ "$(streams_of hc-hvr)" = 0 ] && [ "$(streams_of mb-ipc)" = 0 ] && [ "$(streams_of nb-dvr)" = 0 ]' 15 ||
  { shot "$OUT/close-all-failed.png"; fail "Close all video left devices streaming"; }
before=$(online_count hc-hvr)
SINCE=$(wc -l < "$LOG")
activate_window 0
# Under the filter: Root, Netbridge, Hcbridge, hc-hvr.
filter_tree hc-hvr
menu_at $((SPX + SPW / 2)) "$(row_y 3)"
ctl misbehave hc-hvr garbage
pick "Open all main streams"
opened_since "$HC" 0 0
ctl drop hc-hvr
wait_for_line "$LOG" "^info zorv.ui.live: device hc-hvr offline\$" 20 || fail "hc-hvr not seen offline"
# Twelve channels take the 13-pane split: Channel 6 in the large pane, the
# others in twelve small ones with the last left empty.
mapfile -t P12 < <(panes 12)
[ "${#P12[@]}" = 12 ] || { shot "$OUT/garbage-split-failed.png"; fail "expected 12 small panes, saw ${#P12[@]}"; }
shot "$OUT/garbage-failed.png"
ctl misbehave hc-hvr none
wait_until '[ "$(online_count hc-hvr)" -gt "$before" ]' 30 || fail "hc-hvr did not log in again"
wait_until '[ "$(streams_of hc-hvr)" = 12 ]' 30 ||
  { shot "$OUT/garbage-streams-failed.png"; fail "after its return hc-hvr streams $(streams_of hc-hvr) of the 12 channels whose opens failed"; }
picture_moves garbage-reopened "${P12[0]}" "${P12[4]}" "${P12[10]}" ||
  fail "after hc-hvr's return: no moving picture in $MISSING (of Channels 1, 5, 12)"
shot "$OUT/garbage-reopened.png"
echo "ok: hc-hvr's 12 opens that failed as it was lost play again once it is back"

# ---- 3. More channels than the largest split: the rest is told -----------
activate_window 0
filter_tree nb-wide
menu_at $((SPX + SPW / 2)) "$(row_y 2)"
shot "$OUT/wide-menu.png"
pick "Open all channels"
TOLD="No window of this page was left for these channels, so they were not opened: nb-wide:Channel 65, nb-wide:Channel 66"
# Under the load of 64 streams starting the prompt may be mapped a while
# before it is painted: its text's box turns the prompt's white.
tips=$(wait_widget m_Tips 20 "$TOLD") || { shot "$OUT/wide-untold.png"; fail "the channels left out were not told"; }
prompt_painted() {
  local x y w h
  read -r x y w h <<< "$tips"
  shot "$T/p.png"
  [ "$(convert "$T/p.png" -crop "${w}x${h}+${x}+${y}" +repage -colorspace gray \
       -format '%[fx:mean > 0.7]' info:)" = 1 ]
}
wait_until prompt_painted 20 || { shot "$OUT/wide-unpainted.png"; fail "the prompt was never painted"; }
prompt_told "$TOLD" wide-told
opened "$WIDE" 0 0
opened "$WIDE" 63 63
grep -q "open device $WIDE channel 6[45] " "$LOG" && fail "a channel beyond the 64 windows was opened"
wait_until '[ "$(streams_of nb-wide)" = 64 ]' 60 ||
  { shot "$OUT/wide-streams-failed.png"; fail "the simulator streams $(streams_of nb-wide) of nb-wide's channels, not 64"; }
mapfile -t P64 < <(panes 64)
[ "${#P64[@]}" = 64 ] || { shot "$OUT/wide-split-failed.png"; fail "expected 64 panes, saw ${#P64[@]}"; }
# The panes of 64 are too small for picture_moves' measure: a picture whose
# time text and square move changes in fewer pixels there.
small_panes_move() {
  local rects=("$@") changes k
  for _ in $(seq 1 15); do
    shot "$T/a.png"; sleep 2; shot "$T/b.png"
    convert "$T/a.png" "$T/b.png" -compose difference -composite -colorspace gray \
      -threshold 8% "$T/diff.mpc"
    mapfile -t changes < <(per_pane "$T/diff.mpc" '%[fx:round(mean*w*h)]' "${!rects[@]}")
    MISSING=
    for k in "${!rects[@]}"; do [ "${changes[$k]}" -ge 20 ] || MISSING+="$k "; done
    [ -z "$MISSING" ] && return 0
  done
  cp "$T/b.png" "$OUT/wide-still.png"
  return 1
}
small_panes_move "${P64[0]}" "${P64[31]}" "${P64[63]}" ||
  fail "nb-wide's Open all: no moving picture in panes $MISSING (of windows 1, 32, 64)"
shot "$OUT/wide-open-all.png"
echo "ok: nb-wide's 66 channels: 64 windows play, the simulator streams 64, the two left out are told (screenshots in $OUT)"
