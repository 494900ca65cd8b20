#!/usr/bin/env bash
# The PTZ pad's scan and pattern toggles end to end: the client against the
# sample world, logged in as admin.
# - on hc-hvr's Channel 1 (an Hcbridge camera) scan, which the family has no
#   command for, and pattern, before the camera has one recorded, reach
#   nothing or are refused: a prompt tells it and the toggle turns off
#   again; once a pattern is recorded through the set-up dialog the toggle
#   runs it on the camera and stops it again; Left ends the running
#   pattern on the camera and the toggle turns off with it, so that one
#   click runs the pattern again;
# - on mb-ipc's Channel 1 (a Modelbridge camera, whose library has neither)
#   scan and pattern are told as refused, nothing reaches the camera and
#   the toggles turn off again;
# - hc-hvr dropped and kept away: a held Left, a preset call and the cruise
#   toggle are each told once that the device is not online (the held key
#   after its release), and the cruise toggle turns off again;
# - on hc-hvr one motion program runs at a time: the cruise toggle ends a
#   running pattern on the camera and turns the pattern toggle off, the
#   pattern toggle ends a running cruise, and one click runs the ended one
#   again;
# - after Close all video, the selected empty window 0 filled by "Open all"
#   of a video group whose first entry is hc-hvr's Channel 1: Left turns
#   hc-hvr and the set-up gear opens the set-up dialog, with no click on
#   the window.
# The camera's state is read from the simulator's control port, the
# controls and the prompt from the client's layout trace, the toggles'
# on/off pictures from the screen.
# Usage: ptzpad_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
source "$(dirname "$0")/seedcheck.sh"
seed_check "$3" "$RUN"
# A video group "Patrol" under the root group: hc-hvr's four channels, then
# mb-ipc's first (five entries: "Open all" asks for the nine-window split).
add_video_group Patrol hc-hvr:0 hc-hvr:1 hc-hvr:2 hc-hvr:3 mb-ipc:0
start_world_for_catalogue "$WORLD" "$DATA"

# The prompt's text (English) for a command the camera did not carry out,
# and for one whose device is not connected.
REFUSED='The camera did not carry out this command.*'
AWAY='The device is not online\.'
# How many prompts telling that the device is away the pad has shown.
away_told() { grep -c "^info zorv.ui.live.panel: PTZ pad tells Tip.The device is not online!\$" "$LOG" || true; }
CHECK_LOG_RULES="zorv.ui.live.panel.info=true"

# The PTZ state of camera $1's channel 0, and one field of it ("track",
# "last", ...).
ptz_state() {
  ctl "ptz $1 0"
  echo "$CTL_ANSWER"
}
ptz_field() { ptz_state "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
# crop_toggle NAME FILE: toggle NAME as the screen shows it now, the mouse
# away from it.
crop_toggle() {
  local box x y w h
  box=$(wait_widget "$1" 5) || fail "no toggle $1"
  read -r x y w h <<< "$box"
  xdotool mousemove 1 1
  import -window root "$T/screen.png"
  convert "$T/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$2"
}
# looks_as NAME FILE: toggle NAME looks as picture FILE.
looks_as() {
  crop_toggle "$1" "$T/now.png"
  [ "$(compare -metric AE "$T/now.png" "$2" null: 2>&1 || true)" = 0 ]
}
# off_look NAME: keeps the look of toggle NAME, off, in T/NAME-off.png once
# two looks in a row agree.
off_look() {
  wait_until "crop_toggle $1 '$T/$1-off.png' && looks_as $1 '$T/$1-off.png'" 10 ||
    fail "toggle $1 does not settle"
}
# refused CAMERA TOGGLE: a click on TOGGLE is told as refused, leaves the
# camera's last PTZ command as it was when $3 is "unreached", and the toggle
# is off again after the prompt's OK.
refused() {
  local cam=$1 toggle=$2 last
  last=$(ptz_field "$cam" last)
  click_widget "$toggle"
  prompt_told "$REFUSED" "$cam-$toggle-refused"
  wait_until "looks_as $toggle '$T/$toggle-off.png'" 5 ||
    { shot "$OUT/$cam-$toggle-left-on.png"; fail "$cam: $toggle stayed on after the refusal"; }
  if [ "${3:-}" = unreached ]; then
    [ "$(ptz_field "$cam" last)" = "$last" ] || fail "$cam: $toggle reached the camera ($(ptz_state "$cam"))"
  fi
  echo "ok: $cam: $toggle refused, told, and off again"
}

start_client_and_login
# Under the filter hc-hvr: Root, Netbridge, Hcbridge, hc-hvr, Channel 1.
HC=$(dev_id hc-hvr)
MB=$(dev_id mb-ipc)
[ -n "$HC" ] && [ -n "$MB" ] || fail "seed catalogue changed"
wait_for_line "$LOG" "^info zorv.ui.live: device hc-hvr online\$" 20 || fail "hc-hvr not online"
open_channel_one hc-hvr "$HC" 4 0
activate_window 0
off_look ptzScan
off_look ptzPattern
shot "$OUT/hc-hvr-pad.png"

# ---- hc-hvr: scan reaches nothing, pattern is refused until recorded -----
refused hc-hvr ptzScan unreached
refused hc-hvr ptzPattern
[ "$(ptz_field hc-hvr track)" = 0 ] || fail "hc-hvr runs a pattern it never recorded ($(ptz_state hc-hvr))"

# A pattern recorded through the set-up dialog's start and stop.
DIALOG=CTitleDialog
click_widget m_btnConfig
wait_widget "$DIALOG/.*m_btnStartSet" 10 > /dev/null ||
  { shot "$OUT/no-setup.png"; fail "the set-up dialog did not open"; }
click_widget "$DIALOG/.*m_btnStartSet"
wait_until '[ "$(ptz_field hc-hvr track)" = 1 ]' 10 || fail "hc-hvr records no pattern ($(ptz_state hc-hvr))"
click_widget "$DIALOG/.*m_btnStopSet"
wait_until '[ "$(ptz_field hc-hvr track)" = 2 ]' 10 || fail "hc-hvr kept no pattern ($(ptz_state hc-hvr))"
click_widget "$DIALOG/titlebar/QToolButton"
wait_until 'layout_trace; [ -z "$(widget_box "$DIALOG/.*m_btnStartSet")" ]' 10 ||
  fail "the set-up dialog did not close"

click_widget ptzPattern
wait_until '[ "$(ptz_field hc-hvr track)" = 3 ]' 10 ||
  { shot "$OUT/hc-hvr-pattern-failed.png"; fail "the pattern toggle did not run hc-hvr's pattern ($(ptz_state hc-hvr))"; }
[ -z "$(layout_trace; widget_box m_Tips)" ] || fail "a pattern the camera runs was told as refused"
looks_as ptzPattern "$T/ptzPattern-off.png" && fail "the pattern toggle is off while the pattern runs"
shot "$OUT/hc-hvr-pattern-running.png"
click_widget ptzPattern
wait_until '[ "$(ptz_field hc-hvr track)" = 2 ]' 10 ||
  { shot "$OUT/hc-hvr-pattern-stop-failed.png"; fail "the pattern toggle did not stop hc-hvr's pattern ($(ptz_state hc-hvr))"; }
wait_until "looks_as ptzPattern '$T/ptzPattern-off.png'" 5 || fail "the pattern toggle stayed on after the stop"
echo "ok: hc-hvr: a recorded pattern runs from the pad and stops"

# ---- hc-hvr: Left ends the running pattern, and the toggle with it -------
click_widget ptzPattern
wait_until '[ "$(ptz_field hc-hvr track)" = 3 ]' 10 ||
  fail "the pattern toggle did not run hc-hvr's pattern again ($(ptz_state hc-hvr))"
wait_until "! looks_as ptzPattern '$T/ptzPattern-off.png'" 5 ||
  fail "the pattern toggle is off while the pattern runs"
pan=$(ptz_field hc-hvr pan)
xdotool mousemove $(pad_left) click 1
wait_until '[ "$(ptz_field hc-hvr track)" = 2 ]' 10 ||
  { shot "$OUT/hc-hvr-left-pattern-runs.png"; fail "Left did not end hc-hvr's pattern ($(ptz_state hc-hvr))"; }
[ "$(ptz_field hc-hvr pan)" -lt "$pan" ] || fail "Left did not turn hc-hvr left ($(ptz_state hc-hvr))"
wait_until "looks_as ptzPattern '$T/ptzPattern-off.png'" 5 ||
  { shot "$OUT/hc-hvr-left-pattern-on.png"; fail "the pattern toggle stayed on after Left ended the pattern"; }
[ -z "$(layout_trace; widget_box m_Tips)" ] || fail "a move the camera took was told"
shot "$OUT/hc-hvr-left-ended-pattern.png"
click_widget ptzPattern
wait_until '[ "$(ptz_field hc-hvr track)" = 3 ]' 10 ||
  { shot "$OUT/hc-hvr-pattern-not-again.png"; fail "one click on the pattern toggle after Left did not run the pattern ($(ptz_state hc-hvr))"; }
wait_until "! looks_as ptzPattern '$T/ptzPattern-off.png'" 5 ||
  fail "the pattern toggle is off while the pattern runs again"
click_widget ptzPattern
wait_until '[ "$(ptz_field hc-hvr track)" = 2 ]' 10 || fail "the pattern toggle did not stop the pattern ($(ptz_state hc-hvr))"
wait_until "looks_as ptzPattern '$T/ptzPattern-off.png'" 5 || fail "the pattern toggle stayed on after the stop"
echo "ok: hc-hvr: Left ends the running pattern, the toggle turns off, one click runs it again"

# ---- hc-hvr: one motion program at a time --------------------------------
# program_state CRUISING TRACK: the camera cruises (1) or not (0), and its
# pattern's state is TRACK.
program_state() { [ "$(ptz_field hc-hvr cruising)" = "$1" ] && [ "$(ptz_field hc-hvr track)" = "$2" ]; }
# toggles_show ON OFF: toggle ON looks on and toggle OFF off.
toggles_show() { ! looks_as "$1" "$T/$1-off.png" && looks_as "$2" "$T/$2-off.png"; }
# takes_over ON OFF CRUISING TRACK: a click on toggle ON leaves the camera
# in that state (OFF's program ended) and the toggles showing it.
takes_over() {
  click_widget "$1"
  wait_until "program_state $3 $4" 10 ||
    { shot "$OUT/hc-hvr-$1-and-$2.png"; fail "$1 did not end $2 on hc-hvr ($(ptz_state hc-hvr))"; }
  wait_until "toggles_show $1 $2" 5 ||
    { shot "$OUT/hc-hvr-$1-toggles.png"; fail "with $1 running, the toggles do not show $1 on and $2 off"; }
  shot "$OUT/hc-hvr-$1-ended-$2.png"
}
off_look ptzCruise
click_widget ptzPattern
wait_until 'program_state 0 3' 10 || fail "the pattern toggle did not run hc-hvr's pattern ($(ptz_state hc-hvr))"
takes_over ptzCruise ptzPattern 1 2
takes_over ptzPattern ptzCruise 0 3
click_widget ptzCruise
wait_until 'program_state 1 2' 10 ||
  { shot "$OUT/hc-hvr-cruise-not-again.png"; fail "one click on the cruise toggle after the pattern did not run the cruise ($(ptz_state hc-hvr))"; }
click_widget ptzCruise
wait_until 'program_state 0 2' 10 || fail "the cruise toggle did not stop the cruise ($(ptz_state hc-hvr))"
wait_until "looks_as ptzCruise '$T/ptzCruise-off.png'" 5 || fail "the cruise toggle stayed on after the stop"
[ -z "$(layout_trace; widget_box m_Tips)" ] || fail "a program the camera ran was told"
echo "ok: hc-hvr: a cruise ends the pattern and a pattern the cruise, on the camera and on the toggles"

# ---- mb-ipc in the second window: neither scan nor pattern ---------------
wait_for_line "$LOG" "^info zorv.ui.live: device mb-ipc online\$" 20 || fail "mb-ipc not online"
activate_window 1
# Under the filter mb-ipc: Root, the three family groups, mb-ipc, Channel 1.
open_channel_one mb-ipc "$MB" 5 1
activate_window 1
refused mb-ipc ptzScan unreached
refused mb-ipc ptzPattern unreached

# ---- hc-hvr away: each action told once as not online --------------------
activate_window 0
off_look ptzCruise
ctl misbehave hc-hvr garbage
ctl drop hc-hvr
wait_for_line "$LOG" "^info zorv.ui.live: device hc-hvr offline\$" 30 || fail "hc-hvr was not seen offline"
# away_action BEFORE NAME: the action just done (NAME, BEFORE the count of
# away prompts before it) is told once as not online.
away_action() {
  local before=$1
  prompt_told "$AWAY" "hc-hvr-away-$2"
  [ "$(away_told)" = $((before + 1)) ] || fail "hc-hvr away: $2 was told $(($(away_told) - before)) times"
  echo "ok: hc-hvr away: $2 told once as not online"
}
# A held Left: nothing is told while it is held (two layout traces long),
# once after its release.
told=$(away_told)
xdotool mousemove $(pad_left) mousedown 1
layout_trace
layout_trace
[ -z "$(widget_box m_Tips)" ] || { xdotool mouseup 1; fail "hc-hvr away: told while Left is held"; }
xdotool mouseup 1
away_action "$told" left-held
told=$(away_told)
click_widget ptzPresetCall
away_action "$told" preset-call
told=$(away_told)
click_widget ptzCruise
away_action "$told" cruise
wait_until "looks_as ptzCruise '$T/ptzCruise-off.png'" 5 ||
  { shot "$OUT/hc-hvr-away-cruise-on.png"; fail "the cruise toggle stayed on for a device away"; }
shot "$OUT/hc-hvr-away-pad.png"
[ "$(away_told)" = 3 ] || fail "hc-hvr away: $(away_told) prompts for three actions"

# ---- hc-hvr back: the pad moves it again without a word ------------------
online_count() { grep -c "^info zorv.ui.live: device hc-hvr online\$" "$LOG" || true; }
# left_turns: one click on Left turns hc-hvr left within 2 s (its stream,
# which PTZ rides on, may still be opening again after the return).
left_turns() {
  local before
  before=$(ptz_field hc-hvr pan)
  xdotool mousemove $(pad_left) click 1
  wait_until "[ \"\$(ptz_field hc-hvr pan)\" -lt $before ]" 2
}
online=$(online_count)
ctl misbehave hc-hvr none
wait_until '[ "$(online_count)" -gt "$online" ]' 30 || fail "hc-hvr did not come back"
wait_until left_turns 30 || fail "Left did not turn hc-hvr once it was back ($(ptz_state hc-hvr))"
[ -z "$(layout_trace; widget_box m_Tips)" ] || fail "a move of hc-hvr back online was told"
[ "$(away_told)" = 3 ] || fail "hc-hvr back: told as away again"
shot "$OUT/hc-hvr-back.png"
echo "ok: hc-hvr back: Left turns it, nothing told"

# ---- Close all video, then "Open all" of a video group into window 0 -----
mapfile -t P4 < <(panes 4)
[ "${#P4[@]}" = 4 ] || fail "expected 4 panes, saw ${#P4[@]}"
# Window 2 is empty: its menu holds its title and Close All Video.
before=$(client_windows)
read -r x y w h <<< "${P4[2]}"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
menu=$(menu_after "$A" "$before") || { shot "$OUT/no-window-menu.png"; fail "no menu on window 2 (windows: $(client_windows | tr '\n' ' '))"; }
shot "$OUT/close-all-menu.png"
xdotool key --clearmodifiers Up Return
wait_until '[ "$(streams_of hc-hvr)" = 0 ] && [ "$(streams_of mb-ipc)" = 0 ]' 15 ||
  { shot "$OUT/close-all-failed.png"; fail "Close all video left streams running (menu $menu)"; }
activate_window 0
# The rows' geometry from the tree without a filter (a filter's text would
# read as a row); then under a filter no device matches: Root, the three
# family groups, Patrol.
filter_tree ""
tree_geometry
filter_tree "Patrol"
before=$(client_windows)
xdotool mousemove $((SPX + SPW / 2)) "$(row_y 4)" click 3
menu=$(menu_after "$A" "$before") || { shot "$OUT/no-group-menu.png"; fail "no menu on the video group"; }
shot "$OUT/group-menu.png"
# Edit Group, Open All Channel, ...
xdotool key --clearmodifiers Down Down Return
wait_until '[ "$(streams_of hc-hvr)" -ge 1 ]' 20 ||
  { shot "$OUT/open-all-failed.png"; fail "Open all of the video group opened nothing on hc-hvr (menu $menu)"; }
shot "$OUT/group-opened.png"
# Left and the gear act on window 0, which stayed selected.
wait_until left_turns 20 ||
  { shot "$OUT/group-left-failed.png"; fail "Left did not turn hc-hvr after Open all into the selected window ($(ptz_state hc-hvr))"; }
[ -z "$(layout_trace; widget_box m_Tips)" ] || fail "a move after Open all was told"
click_widget m_btnConfig
wait_widget "$DIALOG/.*m_btnStartSet" 10 > /dev/null ||
  { shot "$OUT/group-no-setup.png"; fail "the set-up gear opened nothing after Open all"; }
shot "$OUT/group-setup.png"
click_widget "$DIALOG/titlebar/QToolButton"
wait_until 'layout_trace; [ -z "$(widget_box "$DIALOG/.*m_btnStartSet")" ]' 10 ||
  fail "the set-up dialog did not close"
shot "$OUT/group-pad.png"
echo "ok: after Close all video, Open all of a video group into the selected window 0: Left turns hc-hvr and the gear opens the set-up"
echo "ok: the pad's scan and pattern either run on the camera or are told as refused, a move ends a running pattern, and a device away is told once an action (screenshots in $OUT)"
