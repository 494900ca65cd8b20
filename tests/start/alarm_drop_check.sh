#!/usr/bin/env bash
# A device dropped during an alarm: the client against the sample world,
# logged in as admin, with a linkage on nb-dvr's channel 1 that shows its
# channels 1 and 2 in the pop-up's first two panes for two minutes. While
# both panes play, nb-dvr drops every connection and refuses to log in for
# a while: both panes leave the last picture at once and say why they are
# empty ("Stream error.") under the camera's title, and keep saying it.
# The device comes back within the stay; its next alarm plays in both
# panes again.
# Usage: alarm_drop_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/seedcheck.sh"
source "$(dirname "$0")/xwindows.sh"
source "$(dirname "$0")/alarmpopup.sh"
source "$(dirname "$0")/livepage.sh"
seed_check "$3" "$RUN"
alarm_linkage "$DATA" 120

start_world_for_catalogue "$WORLD" "$DATA"
export CHECK_LOG_RULES='zorv.ui.alarm.info=true'
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"
online_count() { grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG" || true; }
opened_count() { grep -c "alarm pane $1 opens device $NB channel $1" "$LOG" || true; }

# ---- 1. The alarm plays in panes 1 and 2 -----------------------------------
raise_alarm on
popup_window 20 || { shot "$OUT/no-popup.png"; fail "no alarm-video pop-up"; }
for p in 0 1; do
  wait_for_line "$LOG" "alarm pane $p opens device $NB channel $p" 10 || fail "pane $p was not opened"
done
panes_move 0 1 || { popup_crop "$T/c.png" "$OUT/playing-failed.png"; fail "panes $MISSING show no moving picture"; }
popup_crop "$T/c.png" "$OUT/playing.png"
raise_alarm off
echo "ok: the alarm plays in panes 1 and 2"

# ---- 2. The device drops: the panes say why they are empty ----------------
TEXT="Stream error."
before=$(online_count)
said=$(grep -c "alarm pane [01] says \"$TEXT\"" "$LOG" || true)
mark=$(wc -l < "$LOG")
ctl misbehave nb-dvr garbage
ctl drop nb-dvr
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr offline\$" 30 || fail "nb-dvr was not seen offline"
for _ in $(seq 1 100); do
  [ "$(grep -c "alarm pane [01] says \"$TEXT\"" "$LOG" || true)" -ge $((said + 2)) ] && break
  sleep 0.2
done
# What the panes show a few seconds later: still the text (nothing cleared
# them afterwards), in red over no picture, under the title strip.
sleep 3
grab3
popup_crop "$T/c.png" "$OUT/popup-during-drop.png"
for p in 0 1; do
  # The pane's changes since the drop: the last one is the text, and a
  # title follows its last reset.
  tail -n +$((mark + 1)) "$LOG" | grep -E "alarm pane $p (says|reset|titled|closed|opens)" > "$T/pane$p.txt" || true
  grep -q "says \"$TEXT\"" "$T/pane$p.txt" || fail "pane $((p + 1)) was given no text for the lost device"
  case "$(tail -n 1 "$T/pane$p.txt")" in *"says \"$TEXT\"") ;;
    *) fail "pane $((p + 1)) lost its text afterwards: $(tail -n 1 "$T/pane$p.txt")" ;; esac
  awk '/ reset$/ {b = ""} {b = b $0 "\n"} END {printf "%s", b}' "$T/pane$p.txt" | grep -q "titled \"nb-dvr:Channel $((p + 1))\"" ||
    fail "pane $((p + 1)) has no title of its camera after the drop"
  if moves "$p"; then fail "pane $((p + 1)) still moves after the drop"; fi
  red=$(convert "$T/c.png" -crop "$(pane_rect "$p")" +repage -fuzz 30% -fill white -opaque '#ff0000' \
    -fill black +opaque white -colorspace gray -format '%[fx:round(mean*w*h)]' info:)
  [ "$red" -ge 40 ] || fail "pane $((p + 1)) shows no text (red pixels: $red)"
done
echo "ok: nb-dvr dropped during the alarm: panes 1 and 2 say \"$TEXT\" under their titles"

# ---- 3. Back within the stay: the next alarm plays again -------------------
ctl misbehave nb-dvr none
for _ in $(seq 1 120); do [ "$(online_count)" -gt "$before" ] && break; sleep 0.5; done
[ "$(online_count)" -gt "$before" ] || fail "nb-dvr did not log in again"
o0=$(opened_count 0) o1=$(opened_count 1)
raise_alarm on
for _ in $(seq 1 100); do
  [ "$(opened_count 0)" -gt "$o0" ] && [ "$(opened_count 1)" -gt "$o1" ] && break
  sleep 0.1
done
[ "$(opened_count 0)" -gt "$o0" ] && [ "$(opened_count 1)" -gt "$o1" ] ||
  fail "the alarm after the return opened no pane"
panes_move 0 1 || { popup_crop "$T/c.png" "$OUT/back-failed.png"; fail "after the return panes $MISSING do not play"; }
popup_crop "$T/c.png" "$OUT/popup-after-return.png"
raise_alarm off
echo "ok: nb-dvr is back: its next alarm plays in panes 1 and 2 (screenshots in $OUT)"
