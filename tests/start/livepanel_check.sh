#!/usr/bin/env bash
# Live side panel end to end: the client against the sample world, logged
# in as admin, with nb-dvr's Channel 1 opened into the first window.
# - the PTZ pad's up button held for a second tilts the simulated camera;
# - a preset set through the set-up dialog and called from the pad's preset
#   combo moves the camera to it;
# - after nb-dvr drops and comes back, the pad moves it again;
# - a tour started from the tool tabs' tour list shows its channels (nb-dvr,
#   then hc-dvr) in turn in the grid.
# The camera's state and the streams are read back from the simulator's
# control port; the controls are found through the panel's layout trace.
# Usage: livepanel_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
NB=$(dev_id nb-dvr) HC=$(dev_id hc-dvr)
[ -n "$NB" ] && [ -n "$HC" ] || fail "seed catalogue changed"
# One task of one window that tours nb-dvr's and hc-dvr's first channels.
STAY=6
cat > "$T/User/admin/MonitorScheme.xml" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<MonitorScheme>
    <Tasks idCreator="1">
        <Task id="1" name="Patrol" windows="1">
            <Window wndNO="1">
                <Channel id="$NB" no="0" subStream="1" timeSpan="$STAY" presetPos="-1" />
                <Channel id="$HC" no="0" subStream="1" timeSpan="$STAY" presetPos="-1" />
            </Window>
        </Task>
    </Tasks>
</MonitorScheme>
XML

start_world_for_catalogue "$WORLD" "$DATA"
# One line to the simulator's control port; prints its answer.
sim() {
  ctl "$1"
  echo "$CTL_ANSWER"
}
# A field of the camera's PTZ state ("tilt", "preset", ...).
ptz_field() { sim "ptz nb-dvr 0" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
streams() { sim "streams $1" | awk '{print $2}'; }

export CHECK_LOG_RULES="zorv.ui.live.panel.debug=true"
start_client_and_login
for n in nb-dvr hc-dvr; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 20 || fail "$n not online"
done

# "X Y W H" of a control from the newest layout trace that names it.
ctl_rect() {
  local line
  line=$(grep " layout [^ ]* $1 " "$LOG" | tail -n 1)
  [ -n "$line" ] || return 1
  awk '{print $(NF-3), $(NF-2), $(NF-1), $NF}' <<< "$line"
}
# Waits until the layout trace names control $1; fails otherwise.
wait_ctl() {
  for _ in $(seq 1 50); do ctl_rect "$1" > /dev/null && return 0; sleep 0.1; done
  shot "$OUT/missing-$1.png"
  fail "no control $1 on the screen"
}
# Moves the mouse to the point at fractions $2, $3 (percent) of control $1.
point_at() {
  local x y w h
  wait_ctl "$1"
  read -r x y w h < <(ctl_rect "$1")
  xdotool mousemove $((x + w * $2 / 100)) $((y + h * $3 / 100))
  sleep 0.2
}
click_ctl() { point_at "$1" 50 50; xdotool click 1; }
# The number of panel layout traces so far: each tab change lays out anew.
panel_traces() { grep -c " layout " "$LOG" || true; }
# Clicks control $1 and waits until the panel is laid out anew and drawn
# still: a picture taken then shows what the click opened.
click_ctl_drawn() {
  local traces
  traces=$(panel_traces)
  click_ctl "$1"
  wait_until '[ "$(panel_traces)" -gt "$traces" ]' 10 || fail "a click on $1 changed no panel"
  wait_until panel_still 20 || fail "the panel was not drawn still after a click on $1 (last change: $PANEL_DIFF)"
}

# ---- 1. Channel 1 of nb-dvr into the first window -------------------------
open_nb_dvr_channel_one
wait_until '[ "$(streams nb-dvr)" -ge 1 ]' 20 || fail "nb-dvr sends no stream"
mapfile -t P4 < <(panes 4)
read -r px py pw ph <<< "${P4[0]}"
xdotool mousemove $((px + pw / 2)) $((py + ph / 2)) click 1
wait_until 'pane_shows "${P4[0]}"' 20 || fail "nb-dvr Channel 1: no picture in window 1"
shot "$OUT/panel-ptz.png"

# ---- 2. The up button held for a second tilts the camera ----------------
tilt0=$(ptz_field tilt)
point_at ptzUp 50 8
xdotool mousedown 1
sleep 1
xdotool mouseup 1
wait_until '[ "$(ptz_field tilt)" -gt "$tilt0" ]' 10 ||
  fail "holding up did not tilt the camera ($(sim 'ptz nb-dvr 0'))"
echo "ok: the up button tilts the camera ($(sim 'ptz nb-dvr 0'))"

# ---- 3. A preset set in the set-up dialog, called from the pad ----------
click_ctl m_btnConfig
DLG=$(new_window "$A" '^PTZ set-up' 10) || { shot "$OUT/no-setup.png"; fail "the set-up dialog did not open"; }
wait_ctl m_btnAddPoint
wait_until panel_still 20 || fail "the panel was not drawn still beside the set-up dialog (last change: $PANEL_DIFF)"
shot "$OUT/setup-dialog.png"
# The keys go to the dialog once it holds the focus.
click_ctl m_spinPoint
press_in "$DLG" ctrl+a || fail "the set-up dialog went before its number was typed"
xdotool type --delay 20 5
click_ctl m_editName
press_in "$DLG" ctrl+a || fail "the set-up dialog went before its name was typed"
xdotool type --delay 20 Gate
click_ctl m_btnAddPoint
wait_until 'sim "ptz nb-dvr 0" | grep -q "presets=[^ ]*5"' 10 ||
  { shot "$OUT/preset-failed.png"; fail "the set-up dialog set no preset 5 ($(sim 'ptz nb-dvr 0'))"; }
shot "$OUT/setup-dialog-set.png"
answer_window "$DLG" Escape
# Away from the preset first, then back by the pad's preset call.
point_at ptzRight 92 50
xdotool mousedown 1
sleep 0.5
xdotool mouseup 1
click_ctl m_cmbPreset
press_in "$WM" ctrl+a || fail "the main window went before the preset was typed"
xdotool type --delay 20 5
xdotool key --clearmodifiers Return
click_ctl ptzPresetCall
wait_until '[ "$(ptz_field preset)" = 5 ]' 10 ||
  { shot "$OUT/call-failed.png"; fail "the preset call did not move the camera ($(sim 'ptz nb-dvr 0'))"; }
echo "ok: preset 5 set in the dialog and called from the pad ($(sim 'ptz nb-dvr 0'))"

# ---- 4. The device drops and comes back: the pad moves it again ---------
online=$(grep -c "device nb-dvr online\$" "$LOG")
sim "drop nb-dvr" > /dev/null
wait_until '[ "$(grep -c "device nb-dvr online\$" "$LOG")" -gt "$online" ]' 30 ||
  fail "nb-dvr did not come back after its connections were dropped"
tilt0=$(ptz_field tilt)
point_at ptzUp 50 8
xdotool mousedown 1
sleep 1
xdotool mouseup 1
wait_until '[ "$(ptz_field tilt)" -gt "$tilt0" ]' 10 ||
  { shot "$OUT/after-drop-failed.png"; fail "after the drop the up button did not tilt the camera"; }
echo "ok: after a drop and return the pad moves the camera again"

# ---- 5. The tools: colour first, then the tour list ----------------------
point_at section_Tools 50 2
xdotool click 1
wait_ctl tab_ColorContral
wait_until panel_still 20 || fail "the panel was not drawn still with the tools open (last change: $PANEL_DIFF)"
shot "$OUT/panel-tools-colour.png"
click_ctl_drawn tab_More
shot "$OUT/panel-tools-more.png"
click_ctl_drawn tab_PlanTask
wait_ctl m_BtnExecute
shot "$OUT/panel-tools-tours.png"
click_ctl m_BtnExecute
# The task's one window tours nb-dvr, then hc-dvr.
wait_until '[ "$(streams nb-dvr)" -ge 1 ] && [ "$(streams hc-dvr)" = 0 ]' 20 ||
  { shot "$OUT/tour-failed.png"; fail "the tour did not show nb-dvr alone"; }
# The grid shows the task's one window, wider than a pane of four.
mapfile -t P1 < <(panes 1)
read -r _ _ tw _ <<< "${P1[0]:-0 0 0 0}"
[ "$tw" -gt $((pw * 3 / 2)) ] || { shot "$OUT/tour-failed.png"; fail "the tour did not switch to one pane"; }
wait_until 'pane_shows "${P1[0]}"' 20 || { shot "$OUT/tour-failed.png"; fail "the tour's nb-dvr: no picture"; }
shot "$OUT/tour-first.png"
wait_until '[ "$(streams hc-dvr)" -ge 1 ] && [ "$(streams nb-dvr)" = 0 ]' $((STAY * 3)) ||
  { shot "$OUT/tour-failed.png"; fail "the tour did not go on to hc-dvr"; }
wait_until 'pane_shows "${P1[0]}"' 20 || { shot "$OUT/tour-failed.png"; fail "the tour's hc-dvr: no picture"; }
shot "$OUT/tour-second.png"
wait_until '[ "$(streams nb-dvr)" -ge 1 ] && [ "$(streams hc-dvr)" = 0 ]' $((STAY * 3)) ||
  { shot "$OUT/tour-failed.png"; fail "the tour did not come back to nb-dvr"; }
echo "ok: the tour shows nb-dvr and hc-dvr in turn (screenshots in $OUT)"
