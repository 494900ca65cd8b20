#!/usr/bin/env bash
# Real-process checks of the program start under a virtual X display:
# login dialog, refused second start, "-Auto" pass, restart on 773, the
# crash dump, a quiet console, and damaged SDK and settings files.
# Usage: startup_check.sh RUN_DIR OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"

# A private copy of the runtime tree: its own User folder and its own guard.
seed_admin_tree "$RUN"
# A tree made world-readable by hand, with the operator's own copies and
# what a killed save of ours left behind.
cp "$T/User/Config.ini" "$T/User/Config.ini.backup"
cp "$T/User/admin/userinfo.xml" "$T/User/admin/data.xml.backup"
echo notes > "$T/User/admin/notes.xml.old1234"
echo half > "$T/User/admin/userlist.xml.zorv-save~Ab12Cd"
find "$T/User" -type d -exec chmod 0755 {} +
find "$T/User" -type f -exec chmod 0644 {} +
EXE=$T/bin/Zorv3
# Every Qt message line names its kind and category, so a debug line or a
# line written past the message handler is told apart from a warning.
export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
unset QT_LOGGING_RULES
# A private port for the backup program the main window starts.
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))

# Fails unless stdout file $1 is empty and stderr file $2 holds only
# warnings and errors of the message handler.
quiet_console() {
  [ ! -s "$1" ] || fail "$3 printed on standard output: $(head -c 400 "$1")"
  local noise
  noise=$(grep -Ev '^(warning|critical|fatal) ' "$2" | head -n 5 || true)
  [ -z "$noise" ] || fail "$3 printed on standard error: $noise"
}

# 1. The first start shows the login dialog.
(cd "$T" && exec "$EXE" > "$T/first.out" 2> "$T/first.err") & A=$!; PIDS+=("$A")
WA=$(window_of "$A") || fail "no login dialog"
[ "$(xdotool getwindowname "$WA")" = "Zorv3 Check" ] || fail "login title: $(xdotool getwindowname "$WA")"
import -window root "$OUT/login.png"
echo "ok: login dialog shown"

# 2. A second normal start shows the translated prompt and exits 0.
"$EXE" & B=$!; PIDS+=("$B")
WB=$(window_of "$B") || fail "second start showed nothing"
[ "$(xdotool getwindowname "$WB")" = "Prompt" ] || fail "prompt title: $(xdotool getwindowname "$WB")"
import -window root "$OUT/second-start.png"
answer_window "$WB" Return
wait_exit "$B" 5
[ "$RC" = 0 ] || fail "second start ended with $RC"
echo "ok: second start refused with the prompt, exit 0"

# 3. The marker in another case is refused too; "-Auto" passes.
"$EXE" -auto & C=$!; PIDS+=("$C")
WC=$(window_of "$C") || fail "-auto showed nothing"
[ "$(xdotool getwindowname "$WC")" = "Prompt" ] || fail "-auto was not refused"
answer_window "$WC" Return
wait_exit "$C" 5
[ "$RC" = 0 ] || fail "-auto ended with $RC"
"$EXE" -Auto & D=$!; PIDS+=("$D")
WD=$(window_of "$D") || fail "-Auto showed nothing"
[ "$(xdotool getwindowname "$WD")" = "Zorv3 Check" ] || fail "-Auto did not reach its login dialog"
kill -9 "$D"; wait "$D" 2>/dev/null || true
echo "ok: -Auto reaches its login dialog, -auto is refused"

# 4. Log in, log out: the loop ends with 773 and one "-Auto" process starts.
press_in "$WA" Return || fail "the login dialog went before its Return"
WM=$(main_window "$A" "$WA") || fail "no main window"
import -window root "$OUT/main.png"
LOOSE=$(find "$T/User" \( -perm /077 \) -print | head -n 5)
[ -z "$LOOSE" ] || fail "left readable by others: $LOOSE"
for f in Config.ini.backup admin/data.xml.backup admin/notes.xml.old1234; do
  [ -f "$T/User/$f" ] || fail "the operator's $f was removed"
done
[ ! -e "$T/User/admin/userlist.xml.zorv-save~Ab12Cd" ] || fail "a killed save's leftover stayed"
echo "ok: a loose tree made owner-only, the operator's copies kept, our leftover cleared"
# Log out through the system menu key at the right of the title strip.
eval "$(xdotool getwindowgeometry --shell "$WM")"
menu_by_click "$WM" $((WIDTH - 113)) 16 > /dev/null || { import -window root "$OUT/menu-failed.png"; fail "no system menu"; }
xdotool key Down Return
WQ=$(new_window "$A" '^Prompt$' 30) || { import -window root "$OUT/logout-failed.png"; fail "no log-out question"; }
answer_window "$WQ" Return
wait_exit "$A" 60
[ "$RC" != timeout ] || import -window root "$OUT/logout-timeout.png"
# A process status keeps 8 bits: 773 reads as 773 % 256.
[ "$RC" = $((773 % 256)) ] || fail "main window ended with $RC, not 773"
# The old process starts the new one before it ends.
NEW=
for _ in $(seq 1 100); do
  NEW=$(pgrep -f "^$EXE" || true)
  [ -n "$NEW" ] && break
  sleep 0.1
done
[ "$(echo "$NEW" | grep -c .)" = 1 ] || fail "expected one new process, got: $NEW"
ARGS=$(tr '\0' ' ' < "/proc/$NEW/cmdline")
[ "$ARGS" = "$EXE -Auto " ] || fail "restart arguments: $ARGS"
PIDS+=("$NEW")
echo "ok: 773 started exactly one '-Auto' process"
quiet_console "$T/first.out" "$T/first.err" "a start, log-in and log-out"
echo "ok: nothing but warnings on the console"

# 5. A crash writes Test.dmp into the current directory, owner-only.
window_of "$NEW" > /dev/null || fail "restarted instance shows nothing"
CWD=$T/crashcwd; mkdir -p "$CWD"
(cd "$CWD" && exec "$EXE" -Auto) & E=$!; PIDS+=("$E")
window_of "$E" > /dev/null || fail "crash candidate shows nothing"
kill -SEGV "$E"
wait "$E" 2>/dev/null || true
[ -s "$CWD/Test.dmp" ] || fail "no Test.dmp"
[ "$(stat -c %a "$CWD/Test.dmp")" = 600 ] || fail "Test.dmp mode $(stat -c %a "$CWD/Test.dmp")"
grep -q 'SIGSEGV' "$CWD/Test.dmp" || fail "Test.dmp names no signal"
echo "ok: crash dump written"

# 6. Debug lines are there when asked for, and only then.
(cd "$T" && QT_LOGGING_RULES='zorv.*.debug=true' exec "$EXE" -Auto > "$T/loud.out" 2> "$T/loud.err") &
F=$!; PIDS+=("$F")
window_of "$F" > /dev/null || fail "start with debug traces shows nothing"
kill "$F"; wait "$F" 2>/dev/null || true
[ ! -s "$T/loud.out" ] || fail "debug traces went to standard output"
grep -q '^debug zorv\.start: appDir:' "$T/loud.err" || fail "no debug trace when asked for"
echo "ok: debug traces shown on request"

# 7. A damaged SDK catalogue is named to the operator, kept aside, and the
# client still reaches its main window.
printf '<NetSDK><Total Number="1"><NetSDKName path="Net' > "$T/bin/SDK/SDKInfo.xml"
(cd "$T" && exec "$EXE" -Auto) & G=$!; PIDS+=("$G")
WG=$(window_of "$G") || fail "start over a damaged catalogue shows nothing"
press_in "$WG" Return || fail "the login dialog went before its Return"
WP=$(new_window "$G" '^Prompt$' 30) || { import -window root "$OUT/damaged-sdk-failed.png"; fail "a damaged catalogue was not reported"; }
import -window root "$OUT/damaged-sdk.png"
answer_window "$WP" Return
main_window "$G" > /dev/null || fail "no main window after a damaged catalogue"
import -window root "$OUT/damaged-sdk-main.png"
[ -s "$T/bin/SDK/SDKInfo.xml.bad" ] || fail "the damaged catalogue was not kept aside"
echo "ok: a damaged catalogue reported by name, kept aside, main window reached"

# 8. A damaged per-user Config.ini (UTF-16) is kept aside, the defaults are
# written in its place, and the operator is told once.
kill -9 "$G"; wait "$G" 2>/dev/null || true
printf '\xff\xfe[\0O\0t\0h\0e\0r\0s\0]\0\n\0' > "$T/User/admin/Config.ini"
cp "$T/User/admin/Config.ini" "$T/damaged.ini"
(cd "$T" && exec "$EXE" -Auto) & H=$!; PIDS+=("$H")
WH=$(window_of "$H") || fail "start over a damaged Config.ini shows nothing"
# The notice rises under the pointer and stays while the main window is found.
hold_notices
press_in "$WH" Return || fail "the login dialog went before its Return"
main_window "$H" > /dev/null || fail "no main window after a damaged Config.ini"
WT=$(new_window "$H" '^Prompt$' 30) || { import -window root "$OUT/damaged-settings-failed.png"; fail "a damaged Config.ini was not reported"; }
wait_until "notice_risen $WT" 15 || fail "the notice did not rise into place"
import -window root "$OUT/damaged-settings.png"
cmp -s "$T/damaged.ini" "$T/User/admin/Config.ini.bad" || fail "the damaged Config.ini was not kept aside as it was"
grep -q '^AlarmLogSaveTime=10' "$T/User/admin/Config.ini" || fail "the defaults were not written in its place"
echo "ok: a damaged Config.ini kept aside, the defaults written, the operator told"

# 9. A damaged global Config.ini (UTF-16): kept aside as it was, told in a
# notice naming the kept copy, the defaults written at once; the autostart
# entry the file could not speak for stays ticked, and OK saves.
kill -9 "$H"; wait "$H" 2>/dev/null || true
printf '\xff\xfe[\0L\0o\0g\0i\0n\0]\0\n\0' > "$T/User/Config.ini"
cp "$T/User/Config.ini" "$T/damaged-global.ini"
ENTRY=$(autostart_folder)/ZorvClient.desktop
mkdir -p "$(dirname "$ENTRY")"
printf '[Desktop Entry]\nType=Application\nName=ZorvClient\nExec="%s"\n' "$EXE" > "$ENTRY"
start_traced_as_admin "$T/global.err" "a damaged global Config.ini"
WN=$(new_window "$A" '^Prompt$' 30) || { import -window root "$OUT/damaged-global-failed.png"; fail "a damaged global Config.ini was not reported"; }
wait_until "notice_risen $WN" 15 || fail "the notice did not rise into place"
# The pointer on the notice keeps it up while it is read.
eval "$(xdotool getwindowgeometry --shell "$WN")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
import -window root "$OUT/damaged-global.png"
wait_widget textEdit 5 "The program settings file could not be read[.].* $T/User/Config[.]ini[.]bad" > /dev/null ||
  fail "the notice does not name the kept copy: $(grep 'widget .*textEdit' "$LOG" | tail -n 1)"
cmp -s "$T/damaged-global.ini" "$T/User/Config.ini.bad" || fail "the damaged global Config.ini was not kept aside as it was"
grep -q '^Language=English' "$T/User/Config.ini" || fail "the defaults were not written: $(cat "$T/User/Config.ini")"
grep -q '^AutoStart=true' "$T/User/Config.ini" || fail "the autostart entry was taken as off"
grep -q '^User=admin' "$T/User/Config.ini" || fail "the login was not remembered after the defaults"
echo "ok: a damaged global Config.ini kept aside, named in the notice, the defaults written"
# The next start finds the file the load wrote (no notice over the
# settings page's OK), and saving the settings works.
kill -9 "$A"; wait "$A" 2>/dev/null || true
start_traced_as_admin "$T/global2.err" "the start after a damaged global Config.ini"
open_tab tabpage_SystemManage CSystemManagePage
wait_widget m_ckbAutoStart 5 > /dev/null || fail "no autostart box on the settings page"
import -window root "$OUT/damaged-global-settings.png"
SAVED_AS=$(stat -c %i "$T/User/Config.ini")
click_widget 'CSystemManagePage/(.*/)?m_btnOK'
# Nothing changed: the file is written and nothing is asked (the stored
# 1 MB minimum, shown as 1 GB, is no change of the storage settings).
wait_until '[ "$(stat -c %i "$T/User/Config.ini")" != "$SAVED_AS" ]' 10 ||
  fail "OK did not write the global Config.ini"
! wait_widget m_Tips 2 '.+' > /dev/null || {
  import -window root "$OUT/damaged-global-asked.png"
  fail "OK with nothing changed asked: $(grep 'widget .*/m_Tips ' "$T/layout.txt" | tail -n 1)"; }
grep -q '^AutoStart=true' "$T/User/Config.ini" || fail "OK wrote the autostart switch off"
[ -f "$ENTRY" ] || fail "OK with nothing changed removed the autostart entry"
echo "ok: the settings saved over the defaults, the autostart entry kept"

# 10. Without a global Config.ini the texts are translated (English), and
# the login's keys join the defaults written at the load.
kill -9 "$A"; wait "$A" 2>/dev/null || true
rm -f "$T/User/Config.ini"
start_traced_as_admin "$T/nofile.err" "a start without the global Config.ini"
for tab in "tabpage_Monitor Live view" "tabpage_SystemManage Settings"; do
  wait_widget "${tab%% *}" 5 "${tab#* }" > /dev/null ||
    fail "tab ${tab%% *} reads $(grep "widget .*${tab%% *} " "$T/layout.txt" | tail -n 1)"
done
import -window root "$OUT/no-global-config.png"
grep -q '^Language=English' "$T/User/Config.ini" || fail "no language written: $(cat "$T/User/Config.ini")"
grep -q '^User=admin' "$T/User/Config.ini" || fail "the login was not remembered: $(cat "$T/User/Config.ini")"
echo "ok: translated texts without a global Config.ini; the file holds the defaults and the login"

# 11. A global Config.ini with a hand-made slip (a section name without its
# "]") and a password key of its own, under which the administrator's
# password is stored: the login takes the key, the file is kept aside once
# with its keys handed on, the settings save, and the next start logs in
# with the same key.
kill -9 "$A"; wait "$A" 2>/dev/null || true
KEY=00112233445566778899AABBCCDDEEFF
printf '[Security]\nPasswordKey=%s\n[Login]\nUser=admin\n[Basic\nLanguage=English\n' "$KEY" > "$T/User/Config.ini"
cp "$T/User/Config.ini" "$T/keyed-global.ini"
rm -f "$T/User/Config.ini.bad"
# "Keyed-2026" enciphered under that key.
sed -i 's/UserPassword="[0-9A-F]*"/UserPassword="5832ED5ABF862466588D3775F6F34EBF"/' "$T/User/admin/userinfo.xml"
start_traced_as_admin "$T/keyed.err" "a global Config.ini with its own key and a slip" Keyed-2026 keyed-login
WN=$(new_window "$A" '^Prompt$' 30) || { import -window root "$OUT/keyed-failed.png"; fail "the file with a slip was not reported"; }
wait_until "notice_risen $WN" 15 || fail "the notice did not rise into place"
import -window root "$OUT/keyed-main.png"
cmp -s "$T/keyed-global.ini" "$T/User/Config.ini.bad" || fail "the file with a slip was not kept aside as it was"
grep -q "^PasswordKey=$KEY\$" "$T/User/Config.ini" || fail "the password key was not handed on: $(cat "$T/User/Config.ini")"
# The notice stands over the settings page's OK until it closes itself
# (not while the pointer rests on it).
xdotool mousemove 10 10
wait_until "! window_shown $WN" 20 ||
  { import -window root "$OUT/keyed-notice-stays.png"; fail "the notice did not close by itself"; }
open_tab tabpage_SystemManage CSystemManagePage
GLOBAL_AS=$(stat -c %i "$T/User/Config.ini")
USER_AS=$(stat -c %i "$T/User/admin/Config.ini")
click_widget 'CSystemManagePage/(.*/)?m_btnOK'
# Each file that reaches the disk is a new one put in place.
wait_until '[ "$(stat -c %i "$T/User/Config.ini")" != "$GLOBAL_AS" ] &&
  [ "$(stat -c %i "$T/User/admin/Config.ini")" != "$USER_AS" ]' 15 || {
  import -window root "$OUT/keyed-save-failed.png"
  fail "OK did not write both Config.ini files"; }
import -window root "$OUT/keyed-saved.png"
grep -q "^PasswordKey=$KEY\$" "$T/User/Config.ini" || fail "the save lost the password key"
echo "ok: logged in under the file's own key, the file kept aside with its keys handed on, the settings saved"
kill -9 "$A"; wait "$A" 2>/dev/null || true
start_traced_as_admin "$T/keyed2.err" "the start after the settings were saved" Keyed-2026 keyed-relogin
import -window root "$OUT/keyed-relogin.png"
[ ! -e "$T/User/Config.ini.1.bad" ] || fail "the saved file was kept aside again"
grep -q "^PasswordKey=$KEY\$" "$T/User/Config.ini" || fail "the password key is gone after the second login"
echo "ok: the next start logs in again under the file's key"
echo "startup checks passed"
