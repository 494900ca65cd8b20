#!/usr/bin/env bash
# An end signal while a box of the login is up ends the client there. With a
# sound log database that cannot be opened (a folder where the index of its
# journal goes: a damaged file would be kept aside and a new log made),
# the login tells so in a box; one SIGTERM, SIGINT or SIGHUP then ends the
# client with code 0: no main window shows and no backup program starts.
# Answered with OK instead, the box lets the login go on to the main window
# and its backup program, and one SIGTERM ends both.
# Usage: login_signal_check.sh RUN_DIR OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"
rm -f "$OUT"/*.png

copy_run_tree "$RUN"
mkdir -p "$T/User/admin"
python3 -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1]); db.execute("PRAGMA journal_mode=WAL")
db.execute("CREATE TABLE kept(id INTEGER PRIMARY KEY)"); db.commit(); db.close()' "$T/User/ProcessInfo.db"
mkdir "$T/User/ProcessInfo.db-shm"
# The seed administrator: its stored password is the empty one.
cp "$RUN/User/admin/userinfo.xml" "$T/User/admin/userinfo.xml"
printf '[Basic]\nTitle=Zorv3 Check\nLanguage=English\n[Login]\nUser=admin\n' > "$T/User/Config.ini"
export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))
BACKUP=$T/bin/Archivist3
backup_running() { pgrep -f "^$BACKUP" > /dev/null; }

# Starts the client, logs in with OK and waits for the box telling that the
# log database cannot be opened; sets A, LOG and BOX. $1 names the round.
login_to_the_box() {
  LOG=$T/$1.err
  export ZORV_ARCHIVIST3_LOG=$T/archivist-$1.log
  FAIL_LOGS=("$LOG:40" "$ZORV_ARCHIVIST3_LOG")
  (cd "$T" && QT_LOGGING_RULES='zorv.start.info=true;zorv.start.layout.debug=true' \
    exec "$T/bin/Zorv3" 2> "$LOG") &
  A=$!
  PIDS+=("$A")
  local wl
  wl=$(new_window "$A" '^Zorv3 Check$' 30) || fail "$1: no login dialog"
  press_in "$wl" Return || fail "$1: the login dialog went before its Return"
  BOX=$(new_window "$A" '^Prompt$' 30) || fail "$1: the login showed no box"
  wait_widget m_Tips 10 'The log database cannot be opened\. .*/User/ProcessInfo\.db' > /dev/null ||
    fail "$1: the box tells $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"
  import -window root "$OUT/$1-box.png"
}

for sig in TERM INT HUP; do
  login_to_the_box "$sig"
  kill -s "$sig" "$A"
  wait_exit "$A" 30
  [ "$RC" = 0 ] || fail "SIG$sig at the login's box: the client ended with $RC"
  import -window root "$OUT/$sig-after.png"
  grep -q "zorv.start: signal [0-9]* closes the client" "$LOG" || fail "SIG$sig was not told"
  [ ! -e "$ZORV_ARCHIVIST3_LOG" ] && ! backup_running ||
    fail "SIG$sig at the login's box: the backup program was started"
  echo "ok: SIG$sig at the login's box ends the client with 0, no backup program started"
done

# Beside it: the box answered, the login goes on, and a signal ends the
# main window and its backup program.
login_to_the_box answered
answer_window "$BOX" Return
WM=$(main_window "$A" "" 60) || fail "no main window after the box was answered"
wait_for_line "$ZORV_ARCHIVIST3_LOG" "^args " 30 || fail "the main window started no backup program"
import -window root "$OUT/answered-main.png"
kill -s TERM "$A"
wait_exit "$A" 60
[ "$RC" = 0 ] || fail "SIGTERM at the main window: the client ended with $RC"
wait_until '! backup_running' 30 || fail "the backup program still runs after the client ended"
echo "ok: the box answered, the main window and its backup program start; SIGTERM ends both"
echo "login signal checks passed"
