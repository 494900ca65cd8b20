#!/usr/bin/env bash
# Alarms end to end: the client against the sample world, logged in as
# admin, with a linkage on nb-dvr's channel 1 (motion: picture, sound, two
# cameras in the pop-up for 12 s). A motion alarm raised through the
# simulator's control port opens the alarm-video pop-up with moving
# pictures in both panes, rolls a ticker line, lists the alarm in the
# notice dialog and writes the linked picture; the panes close after their
# stay once the alarm has ended. The notice dialog's log search finds the
# operation log.
# Usage: alarm_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/alarmpopup.sh"
seed_check "$3" "$RUN"
STAY=12
alarm_linkage "$DATA" "$STAY"

start_world "$WORLD" --ephemeral
point_catalogue_at_world "$DATA"
export CHECK_LOG_RULES='zorv.ui.alarm.info=true'
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"
read -r MX MY MW MH < <(geometry "$WM")

# ---- 1. The alarm: pop-up, panes, ticker, picture -------------------------
raise_alarm on
popup_window 20 || { shot "$OUT/no-popup.png"; fail "no alarm-video pop-up"; }
wait_for_line "$LOG" "alarm pane 0 opens device $NB channel 0" 10 || fail "pane 0 was not opened"
wait_for_line "$LOG" "alarm pane 1 opens device $NB channel 1" 10 || fail "pane 1 was not opened"
panes_move 0 1 || { popup_crop "$T/c.png" "$OUT/popup.png"; fail "the pop-up's panes show no moving pictures (still: $MISSING)"; }
popup_crop "$T/c.png" "$OUT/popup.png"
echo "ok: the alarm opened the pop-up with moving pictures in panes 1 and 2"

wait_for_line "$LOG" "ticker shows \[.*\] .* nb-dvr_" 40 || fail "no ticker line for the alarm"
xdotool windowactivate --sync "$WM" 2>/dev/null || true
caught_up
shot "$T/main.png"
convert "$T/main.png" -crop "${MW}x40+${MX}+$((MY + MH - 40))" +repage "$OUT/ticker.png"
echo "ok: the ticker rolls the alarm"

wait_for_line "$LOG" "notice dialog takes alarm [0-9]*: device $NB channel 0 type 1" 10 ||
  fail "the notice dialog did not take the alarm"
for _ in $(seq 1 100); do
  PIC=$(find "$T/User/admin/Picture" -type f \( -name '*.jpg' -o -name '*.bmp' \) 2>/dev/null | head -n 1)
  [ -n "$PIC" ] && break
  sleep 0.2
done
[ -n "${PIC:-}" ] || fail "no linked picture was written"
echo "ok: the linked picture was written: $(basename "$PIC")"

# ---- 2. The notice dialog from the ticker --------------------------------
xdotool mousemove $((MX + 40)) $((MY + MH - 12)) click 1
NOTE=$(window_sized 660 350 10) || { shot "$OUT/no-notice.png"; fail "a click on the ticker showed no notice dialog"; }
wait_for_line "$LOG" "notice dialog shown with [1-9][0-9]* rows" 10 || fail "the notice dialog lists no alarm"
caught_up
read -r NX NY NW NH < <(geometry "$NOTE")
shot "$T/notice.png"
convert "$T/notice.png" -crop "${NW}x${NH}+${NX}+${NY}" +repage "$OUT/notice-dialog.png"
echo "ok: the notice dialog lists the alarm"

# ---- 3. The log search: the operation log of today ------------------------
read -r VX VY < <(grep -o 'log search view at [0-9]*,[0-9]*' "$LOG" | tail -n 1 | sed 's/.* at //; s/,/ /')
xdotool mousemove "$VX" "$VY" click 1
wait_for_line "$LOG" "log search pane: search at" 10 || fail "the log search view did not open"
read -r SX SY OX OY < <(grep -o 'search at [0-9]*,[0-9]* operations at [0-9]*,[0-9]*' "$LOG" | tail -n 1 |
  sed 's/search at //; s/ operations at / /; s/,/ /g')
xdotool mousemove "$OX" "$OY" click 1
sleep 0.3
xdotool mousemove "$SX" "$SY" click 1
# The search runs within the click: the client caught up has shown it.
caught_up
shot "$T/search.png"
convert "$T/search.png" -crop "${NW}x${NH}+${NX}+${NY}" +repage "$OUT/log-search.png"
echo "ok: the log search ran"
# The dialog's close box: it must not cover the panes looked at below.
xdotool mousemove $((NX + NW - 12)) $((NY + 11)) click 1
wait_until "! window_shown $NOTE" 10 || fail "the notice dialog did not close with its close box"

# ---- 4. The alarm ends; the panes close after their stay ------------------
raise_alarm off
wait_for_line "$LOG" "alarm pane 0 closed" $((STAY + 20)) || fail "pane 0 did not close after its stay"
wait_for_line "$LOG" "alarm pane 1 closed" 5 || fail "pane 1 did not close after its stay"
pane0_still() { grab3; ! moving 0 "$T/a.png" "$T/b.png" && ! moving 0 "$T/b.png" "$T/c.png"; }
wait_until pane0_still 20 || fail "pane 0 still moves after its stay"
popup_crop "$T/c.png" "$OUT/popup-after-stay.png"
echo "ok: the panes closed after their stay"

# ---- 5. Closed by the operator, the pop-up returns with the next alarm ----
xdotool mousemove $((PX + PW - 12)) $((PY + 11)) click 1
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --pid "$A" 2>/dev/null | grep -qx "$POP" || break
  sleep 0.1
done
opened=$(grep -c "alarm pane 0 opens device $NB channel 0" "$LOG")
raise_alarm on
for _ in $(seq 1 100); do
  [ "$(grep -c "alarm pane 0 opens device $NB channel 0" "$LOG")" -gt "$opened" ] && break
  sleep 0.1
done
[ "$(grep -c "alarm pane 0 opens device $NB channel 0" "$LOG")" -gt "$opened" ] || fail "the second alarm opened no pane"
window_sized 768 576 10 > /dev/null || fail "the pop-up did not return with the second alarm"
panes_move 0 || { cp "$T/c.png" "$OUT/second-alarm-failed.png"; fail "the second alarm shows no moving picture"; }
raise_alarm off
echo "ok: the pop-up returns with moving pictures for the next alarm"

# ---- 6. The device drops while its camera shows, and returns --------------
# Counted before the drop: the device may be back before it is seen offline.
online=$(grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG")
control "drop nb-dvr" > /dev/null
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr offline\$" 20 || fail "nb-dvr was not seen offline"
for _ in $(seq 1 600); do
  [ "$(grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG")" -gt "$online" ] && break
  sleep 0.1
done
[ "$(grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG")" -gt "$online" ] || fail "nb-dvr did not come back"
opened=$(grep -c "alarm pane 1 opens device $NB channel 1" "$LOG")
raise_alarm on
for _ in $(seq 1 100); do
  [ "$(grep -c "alarm pane 1 opens device $NB channel 1" "$LOG")" -gt "$opened" ] && break
  sleep 0.1
done
panes_move 1 || { cp "$T/c.png" "$OUT/after-drop-failed.png"; cp "$LOG" "$OUT/client.err"; fail "after the device returned, its alarm shows no moving picture in pane 2"; }
popup_crop "$T/c.png" "$OUT/popup-after-return.png"
raise_alarm off
echo "ok: after the device dropped and returned, its next alarm plays in the pop-up (screenshots in $OUT)"
cp "$LOG" "$OUT/client.err"
