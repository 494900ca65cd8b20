#!/usr/bin/env bash
# The PTZ pad's scan and pattern toggles end to end: the client against the
# sample world, logged in as admin.
# - on hc-hvr's Channel 1 (an Hcbridge camera) scan, which the family has no
#   command for, and pattern, before the camera has one recorded, reach
#   nothing or are refused: a prompt tells it and the toggle turns off
#   again; once a pattern is recorded through the set-up dialog the toggle
#   runs it on the camera and stops it again;
# - on mb-ipc's Channel 1 (a Modelbridge camera, whose library has neither)
#   scan and pattern are told as refused, nothing reaches the camera and
#   the toggles turn off again.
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
start_world_for_catalogue "$WORLD" "$DATA"

# The prompt's text (English) for a command the camera did not carry out.
REFUSED='The camera did not carry out this command.*'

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
  wait_widget m_Tips 10 "$REFUSED" > /dev/null || {
    shot "$OUT/$cam-$toggle-untold.png"
    fail "$cam: $toggle was not told as refused: $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"
  }
  shot "$OUT/$cam-$toggle-refused.png"
  click_widget m_OKBtn
  wait_until '[ -z "$(layout_trace; widget_box m_Tips)" ]' 5 || fail "the prompt did not close"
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

# ---- mb-ipc in the second window: neither scan nor pattern ---------------
wait_for_line "$LOG" "^info zorv.ui.live: device mb-ipc online\$" 20 || fail "mb-ipc not online"
activate_window 1
# Under the filter mb-ipc: Root, the three family groups, mb-ipc, Channel 1.
open_channel_one mb-ipc "$MB" 5 1
activate_window 1
refused mb-ipc ptzScan unreached
refused mb-ipc ptzPattern unreached
echo "ok: the pad's scan and pattern either run on the camera or are told as refused (screenshots in $OUT)"
