#!/usr/bin/env bash
# Real-process checks of the main window under a virtual X display: the
# engine it starts, the tabs a user's rights give, full screen, the version
# dialog, log-out with 773 and a new "-Auto" process, and preview.xml
# bringing the live windows back at the next start.
# Usage: mainwindow_check.sh RUN_DIR OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"
LOG=$T/zorv3.log
FAIL_LOGS=("$LOG")

copy_run_tree "$RUN"
mkdir -p "$T/User/admin" "$T/User/oper"
cp "$RUN/User/admin/userinfo.xml" "$RUN/User/admin/userlist.xml" "$T/User/admin/"
# The seed administrator's stored password (the empty one) serves the
# operator as well.
PW=$(sed -n 's/.*UserPassword="\([0-9A-F]*\)".*/\1/p' "$RUN/User/admin/userinfo.xml")
cat > "$T/User/oper/userinfo.xml" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<Userinfo UserName="oper" PicturePath="" UserPhone="" UserPassword="$PW" UserID="2" UserType="0" UserPower="17" />
XML
cat > "$T/User/admin/data.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<GlobalID ID="10" />
<OrgInfo>
    <Org ID="1" OrgID="0" OrgName="Root" OrgType="0" />
</OrgInfo>
<DeviceInfo>
    <Device ID="6" bIp="0" MAC="" DevName="Gate" Adress="127.0.1.6" Port="8000" UserName="admin" PassWord="" TotalChannel="4" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0" OrgID="1" />
    <Device ID="7" bIp="0" MAC="" DevName="Hall" Adress="127.0.1.7" Port="8000" UserName="admin" PassWord="" TotalChannel="2" DigitChannel="0" AlarmChannel="0" DevFac="0" DevType="0" OrgID="1" />
</DeviceInfo>
XML
printf '[Basic]\nRecoverPreview=true\n' > "$T/User/admin/Config.ini"
# Three live windows of nine panes; a fourth, stopped one is not brought back.
WNDS='        <Wnd WndNo="0" RealPlayType="1" DevID="6" ChannelNo="0" PlayStatus="1" ShowType="0" NerverFocus="0" />
        <Wnd WndNo="4" RealPlayType="0" DevID="6" ChannelNo="3" PlayStatus="1" ShowType="0" NerverFocus="0" />
        <Wnd WndNo="8" RealPlayType="0" DevID="7" ChannelNo="1" PlayStatus="1" ShowType="0" NerverFocus="0" />'
cat > "$T/User/admin/preview.xml" <<XML
<?xml version="1.0" encoding="UTF-8" ?>
<preview>
    <monitor ScreenNumber="9" bProj="0" ProjName="">
$WNDS
        <Wnd WndNo="5" RealPlayType="0" DevID="7" ChannelNo="0" PlayStatus="0" ShowType="0" NerverFocus="0" />
    </monitor>
</preview>
XML
global_config() {  # the user the login dialog offers
  printf '[Basic]\nTitle=Zorv3 Check\nLanguage=English\n[Login]\nUser=%s\n' "$1" > "$T/User/Config.ini"
}
global_config admin
EXE=$T/bin/Zorv3
export QT_LOGGING_RULES="zorv.ui.main.info=true;zorv.start.debug=true"
# A private port for the backup program and its link.
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))

wait_log() { wait_for_line "$LOG" "$1" "$2"; }  # a line matching $1 within $2 s
click() { xdotool mousemove --window "$1" "$2" "$3"; sleep 0.2; xdotool click 1; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
geometry() {  # sets WX WY WW WH of window $1
  eval "$(xdotool getwindowgeometry --shell "$1")"
  WX=$X; WY=$Y; WW=$WIDTH; WH=$HEIGHT
}
# The system-menu key and the full-screen button: at the right end of the
# title strip (40 high) and of the tab row below it.
menu_key() { geometry "$1"; menu_by_click "$1" $((WW - 113)) 16; }
fullscreen_button() { geometry "$1"; click "$1" $((WW - 30)) 55; }

login() {  # start a process with "$@", log in; sets P and WM
  : > "$LOG"
  (cd "$T" && exec "$EXE" "$@") 2>>"$LOG" >/dev/null &
  P=$!; PIDS+=("$P")
  local w; w=$(window_of "$P" 60 '^Zorv3 Check$') || fail "no login dialog"
  press_in "$w" Return || fail "the login dialog went before its Return"
  wait_log "engine started" 20 || fail "engine did not start"
  WM=$(main_window "$P" "$w") || fail "no main window"
  # The main window has laid out the tabs the user may see.
  wait_log "tabs shown: " 20 || fail "the main window told no tabs shown"
}

# 1. Administrator: engine, adapters and player loaded, module threads run,
#    the saved windows come back, every tab is shown.
login
grep -q "engine started: adapters 0,4,13 players 0 module threads 6" "$LOG" || fail "engine: $(grep 'engine started' "$LOG")"
for lib in Netbridge/libNetbridge.so Hcbridge/libHcbridge.so Modelbridge/libModelbridge.so Player/libFenwyx.so; do
  grep -q "$T/bin/SDK/$lib" "/proc/$P/maps" || fail "$lib is not loaded"
done
grep -q "tabs shown: Monitor,Playback,UserManage,DeviceManage,Business,SystemManage" "$LOG" || fail "admin tabs: $(grep 'tabs shown' "$LOG")"
wait_log "preview loaded: 3 windows of 9" 10 || fail "preview not restored"
for w in "window 0 device 6 channel 0 stream 1" "window 4 device 6 channel 3 stream 0" "window 8 device 7 channel 1 stream 0"; do
  grep -q "restored $w" "$LOG" || fail "not restored: $w"
done
import -window root "$OUT/main.png"
echo "ok: engine started, adapters and player loaded, six module threads, windows restored"

# 1b. The Users tab holds the user page with the administrator's card.
# A click that reaches the window before its native panes are mapped can be
# lost under load; clicking a tab again is harmless.
for _ in 1 2 3; do
  click "$WM" 243 55
  wait_log "page shown: CPersonnelManagePage" 5 && break
done
grep -q "page shown: CPersonnelManagePage" "$LOG" || fail "the Users tab shows no user page"
sleep 0.5
import -window root "$OUT/users.png"
click "$WM" 53 55
for _ in $(seq 1 100); do
  [ "$(grep -c 'page shown: CDisplayWidget' "$LOG")" -ge 2 ] && break; sleep 0.1
done
[ "$(grep -c 'page shown: CDisplayWidget' "$LOG")" -ge 2 ] || fail "the Live view tab did not come back"
echo "ok: the Users tab shows the user page"

# 2. Full screen hides the title strip; the pointer at the top shows it.
# The window manager and the painting follow the log line in their own time:
# each reading waits for its state.
full_screen() { geometry "$WM"; [ "$WX,$WY" = "0,0" ] && [ "$WW" = 1280 ]; }
strip_at_top() {  # the screenshot $1 has the title strip's colour at the top
  import -window root "$1"
  [ "$(pixel "$1" 390 5)" = "srgb(30,38,51)" ]
}
fullscreen_button "$WM"
wait_log "full screen on" 5 || fail "full screen not entered"
wait_until full_screen 10 || fail "full-screen geometry $WX,$WY ${WW}x$WH"
wait_until '! strip_at_top "$OUT/fullscreen.png"' 10 || fail "title strip still shown"
xdotool mousemove 640 1; sleep 0.2; xdotool mousemove 640 2
wait_log "title strip shown" 5 || fail "pointer at the top did not show the strip"
wait_until 'strip_at_top "$OUT/fullscreen-strip.png"' 10 || fail "strip not drawn at the top"
fullscreen_button "$WM"
wait_log "full screen off" 5 || fail "full screen not left"
echo "ok: full screen hides the strip, y < 3 shows it"

# 3. The version dialog from the logo, once the window has left full screen.
wait_until '! full_screen' 10 || fail "full-screen geometry kept after full screen off: $WX,$WY ${WW}x$WH"
click "$WM" 60 20
WV=$(new_window "$P" '^Zorv3 version information$' 10) || fail "no version dialog"
sleep 0.5
import -window root "$OUT/version.png"
answer_window "$WV" Escape
echo "ok: version dialog"

# 4. Log out: 773, one new "-Auto" process with its login dialog; the
#    windows are written back to preview.xml.
menu_key "$WM" > /dev/null || fail "no system menu"
xdotool key Down Return
WT=$(new_window "$P" '^Prompt$' 10) || fail "no log-out question"
answer_window "$WT" Return
wait_exit "$P" 60
[ "$RC" = $((773 % 256)) ] || fail "log-out ended with $RC"
NEW=$(pgrep -f "^$EXE" || true)
[ "$(echo "$NEW" | grep -c .)" = 1 ] || fail "expected one new process, got: $NEW"
[ "$(tr '\0' ' ' < "/proc/$NEW/cmdline")" = "$EXE -Auto " ] || fail "restart arguments"
PIDS+=("$NEW")
window_of "$NEW" 60 '^Zorv3 Check$' > /dev/null || fail "the new process shows no login dialog"
grep -q "modules stopped" "$LOG" && grep -q "dispatch thread stopped" "$LOG" || fail "teardown incomplete"
grep -q 'ScreenNumber="9"' "$T/User/admin/preview.xml" || fail "preview.xml: $(cat "$T/User/admin/preview.xml")"
[ "$(grep -c '<Wnd ' "$T/User/admin/preview.xml")" = 3 ] || fail "preview.xml windows: $(cat "$T/User/admin/preview.xml")"
diff <(echo "$WNDS") <(grep '<Wnd ' "$T/User/admin/preview.xml") || fail "preview.xml differs"
kill -9 "$NEW"; wait "$NEW" 2>/dev/null || true
echo "ok: log-out ends with 773, a new -Auto process shows its login dialog, preview.xml written"

# 5. The next start brings the same panes back.
login
wait_log "preview loaded: 3 windows of 9" 10 || fail "second start did not restore the windows"
geometry "$WM"
WT=
for _ in 1 2 3; do
  click "$WM" $((WW - 17)) 16   # close button
  WT=$(new_window "$P" '^Prompt$' 5) && break
done
[ -n "$WT" ] || fail "no shutdown question"
answer_window "$WT" Return
wait_exit "$P" 60
[ "$RC" = 0 ] || fail "close ended with $RC"
echo "ok: the next start brings the same windows back; close ends with 0"

# 6. A user with rights 0 and 4 sees Monitor, DeviceManage, Business and
#    SystemManage only.
global_config oper
login
grep -q "tabs shown: Monitor,DeviceManage,Business,SystemManage$" "$LOG" || fail "operator tabs: $(grep 'tabs shown' "$LOG")"
import -window root "$OUT/main-operator.png"
kill -9 "$P"; wait "$P" 2>/dev/null || true
echo "main window checks passed"
