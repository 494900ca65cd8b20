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
source "$(dirname "$0")/xwindows.sh"
check_init "$3"
LOG=$T/client.err
FAIL_LOGS=("$LOG:60" "$T/simdev.out:20")
rm -f "$OUT"/*.png

copy_run_tree "$RUN" User
DATA=$T/User/admin/data.xml
[ -s "$DATA" ] || fail "the seed administrator has no data.xml"
dev_id() { sed -n "s/.*<Device ID=\"\([0-9]*\)\" .*DevName=\"$1\".*/\1/p" "$DATA"; }
NB=$(dev_id nb-dvr)
[ -n "$NB" ] || fail "seed catalogue changed"
STAY=12
cat > "$T/User/admin/alarmlink.xml" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<AlarmLink>
    <AlarmDevice DevID="$NB" Channel="0" ChannelType="0">
        <MotionDetecet AlarmRecord="0" TimeBefore="10" TimeAfter="60" Emap="0" Capture="1" Sound="1">
            <Policy DevID="$NB" Channel="0" window="0" Prepoint="0" stayTime="$STAY" Stream="2" Decoder="0" DecoderChanner="-1" />
            <Policy DevID="$NB" Channel="1" window="1" Prepoint="0" stayTime="$STAY" Stream="2" Decoder="0" DecoderChanner="-1" />
        </MotionDetecet>
    </AlarmDevice>
</AlarmLink>
XML
printf '[Alarm]\nPopDialog=true\n' > "$T/User/admin/Config.ini"

start_world "$WORLD" --ephemeral
point_catalogue_at_world "$DATA"
read -r _ CTL_ADDR CTL_PORT < <(grep '^control ' "$T/simdev.out")
control() { python3 - "$CTL_ADDR" "$CTL_PORT" "$1" <<'PY'
import socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=10)
s.sendall((sys.argv[3] + "\n").encode())
print(s.makefile().readline().strip())
PY
}
export CHECK_LOG_RULES='zorv.ui.alarm.info=true'
start_client_and_login
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr online\$" 20 || fail "nb-dvr not online"
shot() { import -window root "$1"; }
geometry() {  # window id -> "x y w h"
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}
window_sized() {  # width height seconds -> the client's visible window of that size
  for _ in $(seq 1 $(($3 * 10))); do
    for c in $(xdotool search --onlyvisible --pid "$A" 2>/dev/null || true); do
      local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
      eval "$(xdotool getwindowgeometry --shell "$c" 2>/dev/null || true)"
      [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] && { echo "$c"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
read -r MX MY MW MH < <(geometry "$WM")

# ---- 1. The alarm: pop-up, panes, ticker, picture -------------------------
answer=$(control "alarm nb-dvr 0 4 on")
case "$answer" in "OK sent "[1-9]*) ;; *) fail "the simulator did not send the alarm: $answer" ;; esac
POP=$(window_sized 768 576 20) || { shot "$OUT/no-popup.png"; fail "no alarm-video pop-up"; }
wait_for_line "$LOG" "alarm pane 0 opens device $NB channel 0" 10 || fail "pane 0 was not opened"
wait_for_line "$LOG" "alarm pane 1 opens device $NB channel 1" 10 || fail "pane 1 was not opened"
read -r PX PY PW PH < <(geometry "$POP")
# The panes: a 3 x 3 grid below the 23-pixel title strip.
pane_rect() {  # pane -> crop geometry, inset by 8 pixels
  local cw=$(((PW - 2) / 3)) ch=$(((PH - 24) / 3))
  local x=$((PX + 1 + ($1 % 3) * cw)) y=$((PY + 23 + ($1 / 3) * ch))
  echo "$((cw - 16))x$((ch - 16))+$((x + 8))+$((y + 8))"
}
moving() {  # pane image-a image-b -> succeeds when the pane shows a moving picture
  local r; r=$(pane_rect "$1")
  local changed shaded
  changed=$(convert "$2" "$3" -crop "$r" +repage -compose difference -composite -colorspace gray \
    -threshold 8% -format '%[fx:round(mean*w*h)]' info:)
  shaded=$(convert "$3" -crop "$r" +repage -colorspace gray -format '%[fx:standard_deviation > 0.02]' info:)
  [ "$shaded" = 1 ] && [ "$changed" -ge 200 ]
}
# Three grabs 1.5 s apart: a pane moves when both pairs differ (a pane that
# is only being cleared changes once).
grab3() { shot "$T/a.png"; sleep 1.5; shot "$T/b.png"; sleep 1.5; shot "$T/c.png"; }
moves() { moving "$1" "$T/a.png" "$T/b.png" && moving "$1" "$T/b.png" "$T/c.png"; }
seen0= seen1=
for _ in $(seq 1 10); do
  grab3
  moves 0 && seen0=1
  moves 1 && seen1=1
  [ -n "$seen0" ] && [ -n "$seen1" ] && break
done
convert "$T/c.png" -crop "${PW}x${PH}+${PX}+${PY}" +repage "$OUT/popup.png"
[ -n "$seen0" ] && [ -n "$seen1" ] || fail "the pop-up's panes show no moving pictures (0:${seen0:-no} 1:${seen1:-no})"
echo "ok: the alarm opened the pop-up with moving pictures in panes 1 and 2"

wait_for_line "$LOG" "ticker shows \[.*\] .* nb-dvr_" 40 || fail "no ticker line for the alarm"
xdotool windowactivate --sync "$WM" 2>/dev/null || true
sleep 0.5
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
sleep 0.5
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
sleep 1
shot "$T/search.png"
convert "$T/search.png" -crop "${NW}x${NH}+${NX}+${NY}" +repage "$OUT/log-search.png"
echo "ok: the log search ran"
# The dialog's close box: it must not cover the panes looked at below.
xdotool mousemove $((NX + NW - 12)) $((NY + 11)) click 1
sleep 0.5

# ---- 4. The alarm ends; the panes close after their stay ------------------
control "alarm nb-dvr 0 4 off" > /dev/null
wait_for_line "$LOG" "alarm pane 0 closed" $((STAY + 20)) || fail "pane 0 did not close after its stay"
wait_for_line "$LOG" "alarm pane 1 closed" 5 || fail "pane 1 did not close after its stay"
sleep 1
grab3
if moving 0 "$T/a.png" "$T/b.png" || moving 0 "$T/b.png" "$T/c.png"; then fail "pane 0 still moves after its stay"; fi
convert "$T/c.png" -crop "${PW}x${PH}+${PX}+${PY}" +repage "$OUT/popup-after-stay.png"
echo "ok: the panes closed after their stay"

# ---- 5. Closed by the operator, the pop-up returns with the next alarm ----
xdotool mousemove $((PX + PW - 12)) $((PY + 11)) click 1
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --pid "$A" 2>/dev/null | grep -qx "$POP" || break
  sleep 0.1
done
opened=$(grep -c "alarm pane 0 opens device $NB channel 0" "$LOG")
answer=$(control "alarm nb-dvr 0 4 on")
case "$answer" in "OK sent "[1-9]*) ;; *) fail "the simulator did not send the second alarm: $answer" ;; esac
for _ in $(seq 1 100); do
  [ "$(grep -c "alarm pane 0 opens device $NB channel 0" "$LOG")" -gt "$opened" ] && break
  sleep 0.1
done
[ "$(grep -c "alarm pane 0 opens device $NB channel 0" "$LOG")" -gt "$opened" ] || fail "the second alarm opened no pane"
window_sized 768 576 10 > /dev/null || fail "the pop-up did not return with the second alarm"
seen0=
for _ in $(seq 1 10); do
  grab3
  moves 0 && { seen0=1; break; }
done
[ -n "$seen0" ] || { cp "$T/c.png" "$OUT/second-alarm-failed.png"; fail "the second alarm shows no moving picture"; }
control "alarm nb-dvr 0 4 off" > /dev/null
echo "ok: the pop-up returns with moving pictures for the next alarm"

# ---- 6. The device drops while its camera shows, and returns --------------
control "drop nb-dvr" > /dev/null
wait_for_line "$LOG" "^info zorv.ui.live: device nb-dvr offline\$" 20 || fail "nb-dvr was not seen offline"
online=$(grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG")
for _ in $(seq 1 600); do
  [ "$(grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG")" -gt "$online" ] && break
  sleep 0.1
done
[ "$(grep -c "^info zorv.ui.live: device nb-dvr online\$" "$LOG")" -gt "$online" ] || fail "nb-dvr did not come back"
opened=$(grep -c "alarm pane 1 opens device $NB channel 1" "$LOG")
answer=$(control "alarm nb-dvr 0 4 on")
case "$answer" in "OK sent "[1-9]*) ;; *) fail "the returned device sent no alarm: $answer" ;; esac
for _ in $(seq 1 100); do
  [ "$(grep -c "alarm pane 1 opens device $NB channel 1" "$LOG")" -gt "$opened" ] && break
  sleep 0.1
done
seen1=
for _ in $(seq 1 10); do
  grab3
  moves 1 && { seen1=1; break; }
done
[ -n "$seen1" ] || { cp "$T/c.png" "$OUT/after-drop-failed.png"; cp "$LOG" "$OUT/client.err"; fail "after the device returned, its alarm shows no moving picture in pane 2"; }
convert "$T/c.png" -crop "${PW}x${PH}+${PX}+${PY}" +repage "$OUT/popup-after-return.png"
control "alarm nb-dvr 0 4 off" > /dev/null
echo "ok: after the device dropped and returned, its next alarm plays in the pop-up (screenshots in $OUT)"
cp "$LOG" "$OUT/client.err"
