#!/usr/bin/env bash
# A device dropped during an alarm: the client against the sample world,
# logged in as admin, with a linkage on nb-dvr's channel 1 that shows its
# channels 1 and 2 in the pop-up's first two panes for two minutes. While
# both panes play, nb-dvr drops every connection and refuses to log in for
# a while: both panes leave the last picture at once and say why they are
# empty ("Stream error.") under the camera's title, and keep saying it.
# The device comes back within the stay; its next alarm plays in both
# panes again. Then an alarm of channel 3 (panes 3 and 4, a stay of
# STAY2 s) is still on when nb-dvr drops again: its panes say why they
# are empty until the stay is over and then close; the device, back,
# reports the alarm still on (it tells a new session of its alarms that
# are on), which opens them again.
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
# Long enough that the panes still play when the check, having seen them
# move, drops the device: on a busy machine that takes over half a minute.
STAY2=90
alarm_linkage "$DATA" 120 "$STAY2"

start_world_for_catalogue "$WORLD" "$DATA"
export CHECK_LOG_RULES='zorv.ui.alarm.info=true'
start_client_and_login
# nb-dvr tells a new session of its alarms that are on.
[ "$(control "alarm-replay nb-dvr on")" = OK ] || fail "the simulator refused the alarm replay"
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"
online_count() { grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG" || true; }
offline_count() { grep -c "^info zorv.ui.live: device nb-dvr offline\$" "$LOG" || true; }
opened_count() { grep -c "alarm pane $1 opens device $NB channel $1" "$LOG" || true; }
count_of() { grep -c "$1" "$LOG" || true; }
# wait_count PATTERN AT-LEAST SECONDS: waits until the log holds that many
# lines of PATTERN.
wait_count() {
  for _ in $(seq 1 $(($3 * 5))); do [ "$(count_of "$1")" -ge "$2" ] && return 0; sleep 0.2; done
  return 1
}
# come_back BEFORE: nb-dvr behaves again; waits until it has come online
# more than BEFORE times.
come_back() {
  ctl misbehave nb-dvr none
  for _ in $(seq 1 120); do [ "$(online_count)" -gt "$1" ] && return 0; sleep 0.5; done
  fail "nb-dvr did not log in again"
}
# reopened P Q OP OQ: waits (20 s at the most) until panes P and Q have
# been opened more than OP and OQ times.
reopened() {
  for _ in $(seq 1 200); do
    [ "$(opened_count "$1")" -gt "$3" ] && [ "$(opened_count "$2")" -gt "$4" ] && return 0
    sleep 0.1
  done
  return 1
}
red_pixels() {  # pane -> red pixels of the text over it in $T/c.png
  convert "$T/c.png" -crop "$(pane_rect "$1")" +repage -fuzz 30% -fill white -opaque '#ff0000' \
    -fill black +opaque white -colorspace gray -format '%[fx:round(mean*w*h)]' info:
}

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
  red=$(red_pixels "$p")
  [ "$red" -ge 40 ] || fail "pane $((p + 1)) shows no text (red pixels: $red)"
done
echo "ok: nb-dvr dropped during the alarm: panes 1 and 2 say \"$TEXT\" under their titles"

# ---- 3. Back within the stay: the next alarm plays again -------------------
come_back "$before"
o0=$(opened_count 0) o1=$(opened_count 1)
raise_alarm on
reopened 0 1 "$o0" "$o1" || fail "the alarm after the return opened no pane"
panes_move 0 1 || { popup_crop "$T/c.png" "$OUT/back-failed.png"; fail "after the return panes $MISSING do not play"; }
popup_crop "$T/c.png" "$OUT/popup-after-return.png"
raise_alarm off
echo "ok: nb-dvr is back: its next alarm plays in panes 1 and 2 (screenshots in $OUT)"

# ---- 4. An alarm still on at the drop: the stay closes its panes -----------
closed_before=$(count_of "alarm pane [23] closed")
raise_alarm on 2
for p in 2 3; do
  wait_for_line "$LOG" "alarm pane $p opens device $NB channel $p" 20 || fail "pane $((p + 1)) was not opened"
done
panes_move 2 3 || { popup_crop "$T/c.png" "$OUT/second-failed.png"; fail "panes $MISSING show no moving picture"; }
popup_crop "$T/c.png" "$OUT/second-playing.png"
before=$(online_count) gone=$(offline_count)
said=$(count_of "alarm pane [23] says \"$TEXT\"")
closed=$(count_of "alarm pane [23] closed")
o2=$(opened_count 2) o3=$(opened_count 3)
[ "$closed" = "$closed_before" ] || fail "the stay of panes 3 and 4 ended before the drop: STAY2 is too short"
ctl misbehave nb-dvr garbage
ctl drop nb-dvr
wait_count "^info zorv.ui.live: device nb-dvr offline\$" $((gone + 1)) 30 || fail "nb-dvr was not seen offline again"
wait_count "alarm pane [23] says \"$TEXT\"" $((said + 2)) 20 || fail "panes 3 and 4 were given no text for the lost device"
# The device stays away: the stay that began with the video ends, and the
# pop-up closes both panes, text and title.
wait_count "alarm pane [23] closed" $((closed + 2)) $((STAY2 + 30)) ||
  { shot "$T/c.png"; popup_crop "$T/c.png" "$OUT/stay-over-failed.png"; fail "panes 3 and 4 were not closed after their stay"; }
# The pane's stop button alone gives a few dozen red pixels, the text
# several hundred; pictured until both closed panes are painted so.
texts_cleared() {
  shot "$T/c.png"
  for p in 2 3; do
    red=$(red_pixels "$p")
    [ "$red" -lt 100 ] || return 1
  done
}
wait_until texts_cleared 10 ||
  { popup_crop "$T/c.png" "$OUT/popup-after-stay.png"; fail "pane $((p + 1)) still shows its text after the stay (red pixels: $red)"; }
popup_crop "$T/c.png" "$OUT/popup-after-stay.png"
[ "$(opened_count 2)" = "$o2" ] || fail "pane 3 opened while its device was away"
echo "ok: the alarm on at the drop: panes 3 and 4 said \"$TEXT\", then closed after their stay"

# ---- 5. Back with the alarm still on: it is raised again -------------------
come_back "$before"
reopened 2 3 "$o2" "$o3" || fail "the alarm still on at the return opened no pane"
panes_move 2 3 || { popup_crop "$T/c.png" "$OUT/raised-again-failed.png"; fail "after the return panes $MISSING do not play"; }
popup_crop "$T/c.png" "$OUT/popup-raised-again.png"
raise_alarm off 2
echo "ok: nb-dvr is back with the alarm still on: panes 3 and 4 play it again (screenshots in $OUT)"
