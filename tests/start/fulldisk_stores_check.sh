#!/usr/bin/env bash
# Real-process check of the databases on a full User folder: with no room
# left on its file system, the start and the login keep the alarm and
# operator log and the index of local recordings in place byte for byte
# (nothing kept aside, nothing made beside them by the start's check), the
# login tells in one box that the disk is full naming the log and the
# settings files it could not save, the notice after it tells it of the
# index; once room returns the login's held row reaches the
# log, and the next login's row joins it without a word.
# Usage: fulldisk_stores_check.sh RUN_DIR OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
own_mounts "$@"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"

seed_admin_tree "$RUN"
EXE=$T/bin/Zorv3
export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
unset QT_LOGGING_RULES
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))
USERS=$T/User
LOGDB=$USERS/ProcessInfo.db
INDEX=$USERS/StoryageInfo.db
shot() { import -window root "$OUT/$1.png"; }

# login_entries: how many login entries of the administrator the log holds
# (nothing when it cannot be read).
login_entries() {
  python3 - "$LOGDB" <<'PY' 2>/dev/null
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True)
print(db.execute("SELECT count(*) FROM adminoperater WHERE description = 'Logged in[admin]'").fetchone()[0])
PY
}

# A log and an index as earlier runs left them: the last hour's operator
# entries (recent, so the log's retention keeps them) and a recording, in
# write-ahead mode, closed.
python3 - "$LOGDB" "$INDEX" <<'PY'
import datetime, sqlite3, sys
log = sqlite3.connect(sys.argv[1])
log.execute("PRAGMA journal_mode=WAL")
log.execute("CREATE TABLE adminalarm(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, channelNo INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime)")
log.execute("CREATE TABLE adminoperater(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, description VARCHAR(256) NOT NULL)")
for i in range(40):
    log.execute("INSERT INTO adminoperater(receiveTime, description) VALUES(?, ?)",
                ((datetime.datetime.now() - datetime.timedelta(minutes=60 - i)).strftime("%Y-%m-%d %H:%M:%S"),
                 "Configure the device[%d]" % i))
log.commit()
log.close()
index = sqlite3.connect(sys.argv[2])
index.execute("PRAGMA journal_mode=WAL")
for table in ("ManualRecord", "Picture"):
    index.execute("CREATE TABLE %s (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER NOT NULL, ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER NOT NULL, endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize INTEGER NOT NULL, fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT NULL)" % table)
index.execute("INSERT INTO ManualRecord(devID,ip,channelNo,startTime,endTime,recordType,filesize,fileDriver,filePath) VALUES(1,'127.0.1.1',1,1780300000,1780300060,4,2048,'/','/rec/a.h264')")
index.commit()
index.close()
PY
[ ! -e "$LOGDB-wal" ] && [ ! -e "$INDEX-wal" ] || fail "the seeded databases left journals"

# The User folder moves onto a small disk of its own, filled to the last byte.
cp -a "$USERS" "$T/User.seed"
small_disk "$USERS" 4m
cp -a "$T/User.seed/." "$USERS/"
sha256sum "$LOGDB" "$INDEX" > "$T/before.sha"
fill_disk "$USERS" 0
echo "User folder: $(df -k --output=avail "$USERS" | tail -1 | tr -d ' ') KiB free"

# 1. Start and log in on the full disk: one box tells that the log cannot
# be written because the disk is full, naming the file, and that the
# login's own saves of both Config.ini files could not be made, naming
# them; no other box follows it, and the login goes on.
start_traced "$T/full.err" "a full User folder"
hold_notices
press_in "$WL" Return || fail "the login dialog went before its Return"
WP=$(new_window "$A" '^Prompt$' 30) || { shot full-login-failed; fail "the full disk was not told at the login"; }
wait_widget m_Tips 10 "The log database cannot be written: the disk is full[.].*${LOGDB//./[.]} .*The disk is full, so this file could not be saved[.].*" > /dev/null ||
  { shot full-login-untold; fail "the login's box does not tell the full disk: $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
TOLD=$(grep 'widget .*/m_Tips ' "$T/layout.txt" | tail -n 1)
for f in "$USERS/Config.ini" "$USERS/admin/Config.ini"; do
  grep -qF " $f" <<< "$TOLD" || { shot full-login-unnamed; fail "the login's box does not name $f: $TOLD"; }
done
[ "$(xdotool search --all --onlyvisible --pid "$A" --name '^Prompt$' | wc -l)" = 1 ] ||
  { shot full-login-boxes; fail "the login showed more than one box"; }
shot full-login
import -window "$WP" "$OUT/full-login-prompt.png"
answer_window "$WP" Return
WM=$(main_window "$A" "$WL") || { shot full-no-main; fail "no main window after the full disk was told"; }
echo "ok: the login tells in one box that the disk is full, naming the log and both Config.ini files, and goes on"

# 2. The notice after the login tells it of the record index.
wn=$(risen_notice "$A") || { shot full-index-untold; fail "the record index's full disk was not told"; }
eval "$(xdotool getwindowgeometry --shell "$wn")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
wait_widget textEdit 10 ".*The index of local recordings cannot be written: the disk is full[.].*${INDEX//./[.]}.*" > /dev/null ||
  fail "the notice does not tell the index's full disk: $(grep 'widget .*textEdit' "$T/layout.txt" | tail -n 1)"
# No box followed the login's: the notice stands alone.
[ -z "$(widget_box m_Tips)" ] ||
  { shot full-told-again; fail "a second box followed the login's: $(grep 'widget .*/m_Tips ' "$T/layout.txt" | tail -n 1)"; }
shot full-notice
import -window "$wn" "$OUT/full-notice-window.png"
answer_window "$wn" Escape
echo "ok: the notice after the login tells the record index's full disk, naming it"

# 3. Both databases stay in place byte for byte; nothing is kept aside.
sha256sum -c --quiet "$T/before.sha" || fail "a database changed on the full disk"
ls "$USERS" | grep -q '\.bad' && fail "something was kept aside: $(ls -A "$USERS")"
! grep -q "kept aside" "$T/full.err" || fail "a kept copy was logged: $(grep 'kept aside' "$T/full.err")"
grep -q "log database cannot take rows" "$T/full.err" || fail "the full log was not logged"
# The check's own reader may not open the log on a full disk (it needs room
# for its index beside it); what the log holds is counted once room returns.
case "$(login_entries)" in "" | 0) ;; *) fail "the log took the login's entry on a full disk?" ;; esac
echo "ok: both databases stay in place byte for byte, nothing kept aside"

# 4. Room returns: the login's held entry reaches the log.
free_disk "$USERS"
wait_until '[ "$(login_entries)" = 1 ]' 30 ||
  fail "the login's entry did not reach the log once room returned ($(login_entries || echo unreadable))"
held=$(python3 -c 'import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM adminoperater").fetchone()[0])' "$LOGDB") ||
  fail "the log could not be read once room returned"
[ "$held" -ge 41 ] || fail "the earlier entries are gone from the log ($held entries)"
shot room-again
echo "ok: once room returns the login's held entry reaches the log, beside the earlier ones"

# 5. The next login tells nothing and its entry joins the log.
stop_client
start_traced_as_admin "$T/next.err" "the start after room returned"
open_tab tabpage_SystemManage CSystemManagePage
[ -z "$(xdotool search --all --onlyvisible --pid "$A" --name '^Prompt$' 2>/dev/null || true)" ] ||
  { shot next-told; fail "the next start told something"; }
wait_until '[ "$(login_entries)" = 2 ]' 30 || fail "the next login's entry did not join the log"
ls "$USERS" | grep -q '\.bad' && fail "something was kept aside: $(ls -A "$USERS")"
shot next-start
echo "ok: the next login tells nothing and its entry joins the log"
stop_client
echo "full-disk database checks passed"
