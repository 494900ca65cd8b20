# Shared by the alarm pop-up's real-process checks (sourced after
# checkrun.sh, seedcheck.sh and xwindows.sh; the caller sets T, A, the client's pid, and
# OUT): the linkage that opens nb-dvr's channels 1 and 2 in the pop-up's
# first two panes, the simulator's alarms (through checkrun.sh's control),
# the pop-up's window and its panes, and whether a pane shows a moving
# picture.

# alarm_linkage DATA STAY [STAY2]: gives the administrator of catalogue
# DATA (the seed_check one) a motion linkage on nb-dvr's channel 1
# (picture, sound, channels 1 and 2 in panes 1 and 2 for STAY s) and the
# pop-up on alarms; with STAY2 also one on channel 3 (sound, channels 3
# and 4 in panes 3 and 4 for STAY2 s). Sets NB, nb-dvr's id.
alarm_linkage() {
  local data=$1 stay=$2 stay2=${3:-} user second=
  user=$(dirname "$data")
  NB=$(dev_id nb-dvr)
  [ -n "$NB" ] || fail "seed catalogue changed"
  [ -z "$stay2" ] || second="
    <AlarmDevice DevID=\"$NB\" Channel=\"2\" ChannelType=\"0\">
        <MotionDetecet AlarmRecord=\"0\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"0\" Capture=\"0\" Sound=\"1\">
            <Policy DevID=\"$NB\" Channel=\"2\" window=\"2\" Prepoint=\"0\" stayTime=\"$stay2\" Stream=\"2\" Decoder=\"0\" DecoderChanner=\"-1\" />
            <Policy DevID=\"$NB\" Channel=\"3\" window=\"3\" Prepoint=\"0\" stayTime=\"$stay2\" Stream=\"2\" Decoder=\"0\" DecoderChanner=\"-1\" />
        </MotionDetecet>
    </AlarmDevice>"
  cat > "$user/alarmlink.xml" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<AlarmLink>
    <AlarmDevice DevID="$NB" Channel="0" ChannelType="0">
        <MotionDetecet AlarmRecord="0" TimeBefore="10" TimeAfter="60" Emap="0" Capture="1" Sound="1">
            <Policy DevID="$NB" Channel="0" window="0" Prepoint="0" stayTime="$stay" Stream="2" Decoder="0" DecoderChanner="-1" />
            <Policy DevID="$NB" Channel="1" window="1" Prepoint="0" stayTime="$stay" Stream="2" Decoder="0" DecoderChanner="-1" />
        </MotionDetecet>
    </AlarmDevice>$second
</AlarmLink>
XML
  printf '[Alarm]\nPopDialog=true\n' > "$user/Config.ini"
}

# raise_alarm STATE [CHANNEL]: nb-dvr's motion alarm on CHANNEL (0-based,
# default 0) goes on or off; fails the check unless the simulator sent it.
raise_alarm() {
  local answer
  answer=$(control "alarm nb-dvr ${2:-0} 4 $1")
  case "$answer" in "OK sent "[1-9]*) ;; *) fail "the simulator did not send the alarm ($1): $answer" ;; esac
}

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
# popup_window SECONDS: waits for the pop-up (768 x 576) and sets POP and
# its geometry PX PY PW PH.
popup_window() {
  POP=$(window_sized 768 576 "$1") || return 1
  read -r PX PY PW PH < <(geometry "$POP")
}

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
# panes_move PANE...: waits up to 30 s until every pane given has moved.
panes_move() {
  local p left=("$@") still
  for _ in $(seq 1 10); do
    grab3
    still=()
    for p in "${left[@]}"; do moves "$p" || still+=("$p"); done
    left=("${still[@]}")
    [ "${#left[@]}" = 0 ] && return 0
  done
  MISSING="${left[*]}"
  return 1
}
# popup_crop IMAGE FILE: the pop-up's part of screenshot IMAGE, into FILE.
popup_crop() { convert "$1" -crop "${PW}x${PH}+${PX}+${PY}" +repage "$2"; }
