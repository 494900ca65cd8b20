#!/usr/bin/env bash
# Real-process check of the stores read after the login: a device list cut
# short is kept aside as it was, told once in the notice after the login by
# the name it now has, and logged, and the tree starts again from Root; the
# next start tells nothing; a list cut again goes beside the first copy,
# which stays; a missing list is not told and starts from Root too; an
# empty one is told. The alarm and operator log and the index of local
# recordings overwritten with random bytes are kept aside as they were,
# told once after the login and logged, and the login's operator-log entry
# goes into the new log; the next start tells nothing and adds its own
# entry. A folder in the place of preview.xml (the live windows of the
# last exit) is kept aside whole and told once; the close writes a new
# file. Stores that are links to themselves are kept aside as links and
# told. A log and record index held by another program during the login
# let the window come; the login's entry is written once the lock goes.
# A user whose record is cut short is refused at the login and his
# record left as it was.
# Usage: stores_check.sh RUN_DIR OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"

seed_admin_tree "$RUN"
EXE=$T/bin/Zorv3
export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
unset QT_LOGGING_RULES
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))
DATA=$T/User/admin/data.xml
shot() { import -window root "$1"; }

# told KEPT SHOT [WORDS]: the notice of this start names KEPT after WORDS
# (a pattern; by default the device list's); it is looked at, then
# answered on its own window.
told() {
  local wn words=${3:-"The device list could not be read[.].* ${1//./[.]}"}
  wn=$(risen_notice "$A") || { shot "$OUT/$2-untold.png"; fail "$1 was not told"; }
  eval "$(xdotool getwindowgeometry --shell "$wn")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  wait_widget textEdit 10 "$words" > /dev/null ||
    fail "the notice does not name $1: $(grep 'widget .*textEdit' "$T/layout.txt" | tail -n 1)"
  import -window root "$OUT/$2.png"
  import -window "$wn" "$OUT/$2-notice.png"
  answer_window "$wn" Escape
}

# tree_has_root SHOT WHAT: the live tree shows the Root group, so that
# devices can be filed, after WHAT.
tree_has_root() {
  wait_item m_devTreeView Root 20 > /dev/null || {
    shot "$OUT/$1.png"
    fail "no Root row in the live tree after $2: $(grep ' item .*m_devTreeView ' "$T/layout.txt" || true)"
  }
}

# untold_start LOG WHAT SHOT [--ended-ok]: the client stopped (or already
# closed, with --ended-ok) and started again; the login tells nothing (a
# notice would have risen before the settings page shows) and logs no
# kept copy.
untold_start() {
  stop_client ${4:-}
  start_traced_as_admin "$1" "$2"
  open_tab tabpage_SystemManage CSystemManagePage
  [ -z "$(xdotool search --all --onlyvisible --pid "$A" --name '^Prompt$' 2>/dev/null || true)" ] ||
    { shot "$OUT/$3.png"; fail "$2 told again"; }
  ! grep -q "store unreadable" "$1" || fail "$2 logged a kept copy"
}

# 1. A device list cut to its first 500 bytes.
head -c 500 "$RUN/User/admin/data.xml" > "$DATA"
cp "$DATA" "$T/cut.xml"
start_traced_as_admin "$T/cut.err" "a device list cut short"
told "$DATA.bad" cut-data
cmp -s "$T/cut.xml" "$DATA.bad" || fail "the cut device list was not kept aside as it was"
grep -q "^warning zorv.core: store unreadable, kept aside as \"$DATA.bad\"" "$T/cut.err" ||
  fail "the kept copy was not logged: $(grep -i aside "$T/cut.err" || true)"
[ "$(grep -c "^warning zorv.core: store unreadable" "$T/cut.err")" = 1 ] || fail "logged more than once"
tree_has_root cut-data-no-root "the cut list"
echo "ok: a device list cut short kept aside, named in the notice, logged; the tree shows Root"

# 2. The next start reads the list written in its place: nothing is told.
untold_start "$T/next.err" "the next start" next-told
cmp -s "$T/cut.xml" "$DATA.bad" || fail "the kept copy changed"
echo "ok: the next start tells nothing, the kept copy stays"

# 3. Cut again: the new copy goes beside the first, which stays.
stop_client
head -c 300 "$RUN/User/admin/data.xml" > "$DATA"
cp "$DATA" "$T/cut2.xml"
start_traced_as_admin "$T/again.err" "a device list cut again"
told "$DATA.1.bad" cut-again
cmp -s "$T/cut2.xml" "$DATA.1.bad" || fail "the second cut was not kept aside as it was"
cmp -s "$T/cut.xml" "$DATA.bad" || fail "the first copy was touched"
echo "ok: a second cut kept beside the first"

# 4. A missing list is a fresh one: not told as damaged.
stop_client
rm -f "$DATA"
start_traced_as_admin "$T/missing.err" "a missing device list"
tree_has_root missing-data-no-root "a missing list"
shot "$OUT/missing-data.png"
open_tab tabpage_SystemManage CSystemManagePage
[ -z "$(xdotool search --all --onlyvisible --pid "$A" --name '^Prompt$' 2>/dev/null || true)" ] ||
  { shot "$OUT/missing-told.png"; fail "a missing list was told"; }
! grep -q "store unreadable" "$T/missing.err" || fail "a missing list was logged as kept aside"
[ ! -e "$DATA.2.bad" ] || fail "a missing list left a copy"
echo "ok: a missing device list is not told; the tree shows Root"

# 5. An empty list holds nothing readable: told, kept beside the others.
stop_client
: > "$DATA"
start_traced_as_admin "$T/empty.err" "an empty device list"
told "$DATA.2.bad" empty-data
[ -f "$DATA.2.bad" ] && [ ! -s "$DATA.2.bad" ] || fail "the empty list was not kept aside"
cmp -s "$T/cut.xml" "$DATA.bad" && cmp -s "$T/cut2.xml" "$DATA.1.bad" || fail "an earlier copy was touched"
echo "ok: an empty device list told and kept aside"

# 6. The log and the record index overwritten with 700 random bytes each.
# login_entries DB: how many operator-log entries of the login the
# administrator's table of database DB holds (nothing when it cannot be read).
login_entries() {
  python3 - "$1" <<'PY' 2>/dev/null
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
print(db.execute("SELECT count(*) FROM adminoperater WHERE description = 'Logged in[admin]'").fetchone()[0])
PY
}
stop_client
LOGDB=$T/User/ProcessInfo.db
INDEX=$T/User/StoryageInfo.db
head -c 700 /dev/urandom > "$LOGDB"
head -c 700 /dev/urandom > "$INDEX"
rm -f "$LOGDB-wal" "$LOGDB-shm" "$INDEX-wal" "$INDEX-shm"
cp "$LOGDB" "$T/log-garbage.db"
cp "$INDEX" "$T/index-garbage.db"
start_traced_as_admin "$T/databases.err" "a damaged log and record index"
told "$LOGDB.bad" damaged-databases \
  "The alarm and operator log could not be read[.].* ${LOGDB//./[.]}[.]bad.*The index of local recordings could not be read[.].* ${INDEX//./[.]}[.]bad"
cmp -s "$T/log-garbage.db" "$LOGDB.bad" || fail "the damaged log was not kept aside as it was"
cmp -s "$T/index-garbage.db" "$INDEX.bad" || fail "the damaged index was not kept aside as it was"
for kept in "$LOGDB.bad" "$INDEX.bad"; do
  [ "$(grep -c "^warning zorv.core: store unreadable, kept aside as \"$kept\"" "$T/databases.err")" = 1 ] ||
    fail "$kept was not logged once: $(grep -i aside "$T/databases.err" || true)"
done
wait_until '[ "$(login_entries "$LOGDB")" = 1 ]' 20 ||
  fail "the login's entry is not in the new log ($(login_entries "$LOGDB" || echo unreadable))"
python3 -c 'import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute("SELECT count(*) FROM ManualRecord, Picture")' "$INDEX" ||
  fail "the new record index cannot be read"
echo "ok: a damaged log and record index kept aside, told and logged; the login's entry is in the new log"

untold_start "$T/databases-next.err" "the start after the damaged databases" databases-next-told
wait_until '[ "$(login_entries "$LOGDB")" = 2 ]' 20 ||
  fail "the next login's entry did not join the new log ($(login_entries "$LOGDB" || echo unreadable))"
cmp -s "$T/log-garbage.db" "$LOGDB.bad" && cmp -s "$T/index-garbage.db" "$INDEX.bad" ||
  fail "a kept database changed"
[ ! -e "$LOGDB.1.bad" ] && [ ! -e "$INDEX.1.bad" ] || fail "a sound database was kept aside again"
echo "ok: the next start tells nothing and its login's entry joins the new log"

# 7. The live windows of the last exit (brought back at the login) with a
# folder in the place of their file, as a save that could never be made
# leaves it: the folder is kept aside whole, told once after the login and
# logged; the client goes on, and its close writes the windows to a new
# preview.xml; the next start reads it and tells nothing.
stop_client
PREVIEW=$T/User/admin/preview.xml
printf '[Basic]\nRecoverPreview=true\n' > "$T/User/admin/Config.ini"
mkdir "$PREVIEW"
echo "the operator's own notes" > "$PREVIEW/notes.txt"
start_traced_as_admin "$T/preview.err" "a folder in the place of preview.xml"
told "$PREVIEW.bad" preview-folder \
  "The live windows of the last exit could not be read[.].* ${PREVIEW//./[.]}[.]bad"
[ -d "$PREVIEW.bad" ] && [ "$(cat "$PREVIEW.bad/notes.txt")" = "the operator's own notes" ] ||
  fail "the folder was not kept aside whole: $(ls -lA "$PREVIEW.bad" 2>&1)"
[ "$(grep -c "^warning zorv.core: store unreadable, kept aside as \"$PREVIEW.bad\"" "$T/preview.err")" = 1 ] ||
  fail "the kept folder was not logged once: $(grep -i aside "$T/preview.err" || true)"
# It lives on: a page opens, the live view comes back.
open_tab tabpage_SystemManage CSystemManagePage
open_tab tabpage_Monitor CDisplayWidget
caught_up "the live view after the notice"
shot "$OUT/preview-folder-lives.png"
click_widget "CMainWidget/.*closeBtn"
WQ=$(new_window "$A" '^Prompt$' 10) || fail "closing the client asked nothing"
answer_window "$WQ" Return
wait_exit "$A" 60
[ "$RC" = 0 ] || fail "the close ended with $RC"
[ -f "$PREVIEW" ] || fail "the close wrote no preview.xml: $(ls -lA "$T/User/admin")"
grep -q '<monitor ScreenNumber="[0-9]*"' "$PREVIEW" || fail "preview.xml written: $(cat "$PREVIEW")"
! grep -q "preview.xml could not be written" "$T/preview.err" || fail "the close could not write preview.xml"
echo "ok: a folder in the place of preview.xml kept aside, told and logged; the close writes a new file"

untold_start "$T/preview-next.err" "the start after the kept preview.xml" preview-next-told \
  --ended-ok
[ ! -e "$PREVIEW.1.bad" ] || fail "the new preview.xml was kept aside again"
[ "$(cat "$PREVIEW.bad/notes.txt")" = "the operator's own notes" ] || fail "the kept folder changed"
echo "ok: the next start reads the new preview.xml and tells nothing"

# 7b. Stores that are links to themselves cannot be read: each link is
# kept aside as the link it is, named in the notice after the login and
# logged; the close writes a new preview.xml (a file, not through the
# link); the next start tells nothing.
stop_client
ADMIN=$T/User/admin
SELF_LINKED="alarmlink.xml backup.xml MonitorScheme.xml maps/map.info preview.xml"
mkdir -p "$ADMIN/maps"
for f in $SELF_LINKED; do rm -rf "${ADMIN:?}/$f"; ln -s "$ADMIN/$f" "$ADMIN/$f"; done
start_traced_as_admin "$T/selflinks.err" "stores that are links to themselves"
# preview.xml.bad holds the folder of step 7: this copy goes beside it.
told "$PREVIEW.1.bad" self-links ".*The live windows of the last exit could not be read[.].* ${PREVIEW//./[.]}[.]1[.]bad"
notice=$(grep -E 'widget [^ ]*/textEdit [0-9]+ [0-9]+ [0-9]+ [0-9]+ .' "$T/layout.txt" | tail -n 1)
for f in $SELF_LINKED; do
  kept=$ADMIN/$f.bad
  [ "$f" != preview.xml ] || kept=$PREVIEW.1.bad
  [[ $notice == *"$kept"* ]] || fail "the notice does not name $kept: $notice"
  [ -L "$kept" ] || fail "the link $f was not kept aside as a link: $(ls -lA "$(dirname "$kept")")"
  [ "$(grep -c "^warning zorv.core: store unreadable, kept aside as \"$kept\"" "$T/selflinks.err")" = 1 ] ||
    fail "the kept link $f was not logged once: $(grep -i aside "$T/selflinks.err" || true)"
done
click_widget "CMainWidget/.*closeBtn"
WQ=$(new_window "$A" '^Prompt$' 10) || fail "closing the client asked nothing"
answer_window "$WQ" Return
wait_exit "$A" 60
[ "$RC" = 0 ] || fail "the close ended with $RC"
[ -f "$PREVIEW" ] && [ ! -L "$PREVIEW" ] || fail "the close wrote no preview.xml file: $(ls -lA "$ADMIN")"
[ -L "$PREVIEW.1.bad" ] || fail "the close replaced the kept link"
echo "ok: stores that are links to themselves kept aside as links, told and logged; the close writes a new preview.xml"
untold_start "$T/selflinks-next.err" "the start after the kept links" selflinks-next-told \
  --ended-ok
echo "ok: the next start tells nothing"

# 7c. The log and the record index held by another program during the
# login, as its sqlite3 holds them with "BEGIN EXCLUSIVE": the main window
# comes while they are held, nothing is told as unreadable and both stay
# in place; the login's entry waits, logged, and is written once the lock
# goes.
stop_client
BEFORE=$(login_entries "$LOGDB")
python3 - "$LOGDB" "$INDEX" "$T/held" "$T/release" <<'PY' &
import os, sqlite3, sys, time
held = [sqlite3.connect(path, isolation_level=None, timeout=0) for path in sys.argv[1:3]]
for db in held:
    db.execute("BEGIN EXCLUSIVE")
open(sys.argv[3], "w").close()
end = time.time() + 120
while not os.path.exists(sys.argv[4]) and time.time() < end:
    time.sleep(0.1)
for db in held:
    db.execute("ROLLBACK")
PY
HOLDER=$!
PIDS+=("$HOLDER")
wait_until '[ -e "$T/held" ]' 20 || fail "the databases could not be held"
start_traced_as_admin "$T/held.err" "a log and record index held by another program" "" held
kill -0 "$HOLDER" 2>/dev/null || fail "the lock went before the main window came"
open_tab tabpage_SystemManage CSystemManagePage
shot "$OUT/held-databases.png"
[ -z "$(xdotool search --all --onlyvisible --pid "$A" --name '^Prompt$' 2>/dev/null || true)" ] ||
  fail "a held database was told as a fault"
[ "$(login_entries "$LOGDB")" = "$BEFORE" ] || fail "the login's entry was written through the lock"
grep -qF "warning zorv.core: log rows are held until the file takes them: $LOGDB" "$T/held.err" ||
  fail "the held entry was not logged: $(grep zorv.core "$T/held.err" || true)"
touch "$T/release"
wait "$HOLDER" || fail "the holder could not let the databases go"
wait_until '[ "$(login_entries "$LOGDB")" = $((BEFORE + 1)) ]' 30 ||
  fail "the login's entry was not written once the lock went ($(login_entries "$LOGDB"), before $BEFORE)"
[ ! -e "$LOGDB.1.bad" ] && [ ! -e "$INDEX.1.bad" ] || fail "a held database was kept aside"
! grep -q "store unreadable" "$T/held.err" || fail "a held database was logged as unreadable"
echo "ok: a held log and record index: the window comes while they are held, nothing told; the login's entry is written once the lock goes"

# 8. A user whose record is cut short (a user of his own: the
# administrator's is needed above) is refused at the login with an empty
# password: the prompt tells why, nothing is loaded for him and the record
# stays as it was for the administrator to mend.
stop_client
BOB=$T/User/bob
mkdir -p "$BOB"
head -c $(($(stat -c %s "$RUN/User/admin/userinfo.xml") / 2)) "$RUN/User/admin/userinfo.xml" > "$BOB/userinfo.xml"
cp "$BOB/userinfo.xml" "$T/bob-cut.xml"
sed -i 's/^User=admin$/User=bob/' "$T/User/Config.ini"
grep -q '^User=bob$' "$T/User/Config.ini" || fail "the login was not offered to bob: $(cat "$T/User/Config.ini")"
refused_login "$T/bob.err" "a cut user record" cut-record
wait_widget m_Tips 10 "This user's record cannot be read, so .*" > /dev/null ||
  { shot "$OUT/cut-record-untold.png"; fail "the refusal does not tell why: $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"; }
shot "$OUT/cut-record.png"
import -window "$WP" "$OUT/cut-record-prompt.png"
answer_window "$WP" Return
window_shown "$WL" || fail "the login dialog went after the refusal"
! grep -q "page shown:" "$LOG" || fail "the client went on past the refused login"
cmp -s "$T/bob-cut.xml" "$BOB/userinfo.xml" || fail "the cut record was changed"
[ "$(ls -A "$BOB")" = userinfo.xml ] || fail "something was written for bob: $(ls -A "$BOB")"
echo "ok: a cut user record refused with its prompt, nothing loaded, the record as it was"
stop_client
echo "stores checks passed"
