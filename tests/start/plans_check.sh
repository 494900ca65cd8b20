#!/usr/bin/env bash
# The Plans tab end to end: the client against the sample world, logged in
# as admin.
# - Storage plan: every day's set-up button in view; Channel 1 of nb-dvr
#   double-clicked into the plan, Wednesday set through its button, and
#   saved: the saved week holds Wednesday's section. The operator agrees to
#   restart the backup program, which (Archivist3) is told to restart and
#   reads the saved plan: one channel, seven days.
# - Monitor plan: a new task made on the page, Channel 1 of nb-dvr and of
#   hc-dvr dragged into its window, saved to MonitorScheme.xml.
# - The task started through the monitor-scheme runner as the client
#   starts it (the plan that ran at the last exit, preview.xml) shows its
#   two channels in turn in the live grid: the streams are read back from
#   the simulator's control port.
# Tabs, buttons, fields and rows are found where the client traces them
# (xwindows.sh), the business page's entries where it traces them.
# Usage: plans_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$3"
LOG=$T/client.err
FAIL_LOGS=("$LOG:40" "$T/archivist.log" "$T/simdev.out:20")
rm -f "$OUT"/*.png

copy_run_tree "$RUN" User
DATA=$T/User/admin/data.xml
dev_id() { sed -n "s/.*<Device ID=\"\([0-9]*\)\" .*DevName=\"$1\".*/\1/p" "$DATA"; }
NB=$(dev_id nb-dvr) HC=$(dev_id hc-dvr)
[ -n "$NB" ] && [ -n "$HC" ] || fail "seed catalogue changed"
start_world "$WORLD" --ephemeral
point_catalogue_at_world "$DATA"
read -r _ CTL_HOST CTL_PORT < <(grep '^control ' "$T/simdev.out")
streams() {
  python3 - "$CTL_HOST" "$CTL_PORT" "streams $1" <<'PY' | awk '{print $2}'
import socket, sys
with socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=5) as s:
    s.sendall((sys.argv[3] + "\n").encode())
    out = b""
    while not out.endswith(b"\n"):
        chunk = s.recv(4096)
        if not chunk:
            break
        out += chunk
print(out.decode().strip())
PY
}

export ZORV_ARCHIVIST3_LOG=$T/archivist.log
CHECK_LOG_RULES='zorv.ui.main.info=true;zorv.ui.plans.info=true;zorv.ui.plans.debug=true'
start_client_and_login
shot() { import -window root "$1"; }
lines() { grep -c -- "$1" "$LOG" || true; }
open_plans() { open_tab tabpage_BusinessManage CBusManagePage; }
for n in nb-dvr hc-dvr; do
  wait_for_line "$LOG" "^info zorv.ui.live: device $n online\$" 20 || fail "$n not online"
done

# ---- 1. Storage plan -------------------------------------------------------
open_plans
wait_for_line "$LOG" "business entry shown: CStorePlanPage" 5 || fail "no storage plan page"
ROW=$(wait_item m_TreeDevice 'Root/Netbridge/nb-dvr/Channel 1' 5) ||
  { shot "$OUT/storage-failed.png"; fail "the storage plan's tree shows no nb-dvr Channel 1"; }
click_box "$ROW" 1 2
wait_for_line "$LOG" "storage camera added: device $NB channel 0" 5 ||
  { shot "$OUT/storage-failed.png"; fail "a double click on nb-dvr Channel1 added no camera"; }
# Every day's set-up button lies inside the page's view at the default
# window size: no scrolling to find it.
VIEW=$(wait_widget 'CStorePlanPage/centerScroll/qt_scrollarea_viewport' 5) || fail "no storage plan view"
read -r vx vy vw vh <<< "$VIEW"
for d in 0 1 2 3 4 5 6; do
  B=$(widget_box "CStorePlanTable/daySet$d")
  [ -n "$B" ] || fail "no set-up button of day $d"
  read -r bx by bw bh <<< "$B"
  [ "$bx" -ge "$vx" ] && [ $((bx + bw)) -le $((vx + vw)) ] && [ "$by" -ge "$vy" ] &&
    [ $((by + bh)) -le $((vy + vh)) ] ||
    { shot "$OUT/storage-failed.png"; fail "the set-up button of day $d ($B) lies outside the view ($VIEW)"; }
done
caught_up
shot "$OUT/plans-storage-page.png"
# Wednesday through its button: 08:00 to 17:30 in the first section.
before=$(visible_windows "$A")
click_widget 'CStorePlanTable/daySet3'
DAY=$(window_after "$A" "$before") || { shot "$OUT/storage-failed.png"; fail "no day's dialog"; }
# ups N: N presses of Up.
ups() { for _ in $(seq 1 "$1"); do echo Up; done; }
set_time() {  # the time edit $1 (at 00:00) stepped up to $2 hours, $3 minutes
  local b x y
  b=$(wait_widget "CTimeSect/$1" 5) || fail "no time field $1 in the day's dialog"
  read -r x _ _ _ <<< "$b"
  read -r _ y <<< "$(centre "$b")"
  xdotool mousemove $((x + 8)) "$y" click 1
  # Home: the hours; Tab: the minutes.
  press_in "$DAY" Home $(ups "$2") Tab $(ups "$3") || fail "the day's dialog went before its keys"
}
set_time m_edbeg1 8 0
set_time m_edend1 17 30
caught_up
shot "$OUT/plans-storage-day.png"
click_widget 'CTimeSect/m_btnOK'
for _ in $(seq 1 50); do
  [ -z "$(widget_box 'CTimeSect/m_btnOK')" ] && break
  layout_trace
  sleep 0.1
done
[ -z "$(widget_box 'CTimeSect/m_btnOK')" ] || { shot "$OUT/storage-failed.png"; fail "the day's dialog did not close"; }
caught_up
shot "$OUT/plans-storage-wednesday.png"
click_widget 'CStorePlanPage/(.*/)?m_btnSavePlan'
wait_for_line "$LOG" "storage plan saved: 1 cameras, results 0 0" 5 || fail "the plan was not saved"
python3 - "$T/User/admin/backupPeriod.xml" <<'PY' || fail "backupPeriod.xml: $(cat "$T/User/admin/backupPeriod.xml")"
import sys, xml.etree.ElementTree as ET
weeks = {w.get('WeekNo'): [(p.get('StartTime'), p.get('EndTime')) for p in w.iter('Period')]
         for w in ET.parse(sys.argv[1]).getroot().iter('Week')}
assert weeks.get('3') == [('28800', '63000')], weeks
assert all(not v for k, v in weeks.items() if k != '3'), weeks
PY
WQ=$(new_window "$A" '^Prompt$' 10) || fail "no restart question after the save"
shot "$OUT/plans-storage-saved.png"
answer_window "$WQ" Return
wait_for_line "$T/archivist.log" "command qprocess::restart" 10 || fail "the backup program got no restart"
wait_for_line "$T/archivist.log" "plan backup=0 channels=1 periods=0 weeks=7" 10 ||
  fail "the backup program did not read the saved plan"
grep -q "DevID=\"$NB\"" "$T/User/admin/backup.xml" || fail "backup.xml: $(cat "$T/User/admin/backup.xml")"
echo "ok: the storage plan is saved and the backup program restarted with one channel and 7 days"

# ---- 2. Monitor plan made on the page ----------------------------------------
ENTRY=$(business_entry monitor)
[ -n "$ENTRY" ] || fail "the business page traced no monitor plan entry"
click_box "$ENTRY"
wait_for_line "$LOG" "business entry shown: CMonitorPlanWidget" 5 || fail "no monitor plan editor"
caught_up
click_widget 'CMonitorTaskList/CPushButton'  # the list's new-item button
# The new task shows its first window's tab.
TAB=$(wait_traced 10 tab_box m_tabBar 'Window ?1') || { shot "$OUT/task-failed.png"; fail "the new task shows no tab Window 1"; }
click_widget 'CMonitorPlanWidget/(.*/)?TaskNameEdit'
xdotool key --clearmodifiers ctrl+a BackSpace
xdotool type --delay 30 "Gate tour"
layout_trace
TAB=$(tab_box m_tabBar 'Window ?1')
[ -n "$TAB" ] || { shot "$OUT/task-failed.png"; fail "the new task shows no tab Window 1"; }
click_box "$TAB"
caught_up
drag() {  # from box $1's centre to box $2's, in steps a drag notices
  local x y tx ty
  read -r x y <<< "$(centre "$1")"
  read -r tx ty <<< "$(centre "$2")"
  xdotool mousemove "$x" "$y"
  sleep 0.2
  xdotool mousedown 1
  for s in 4 8 12 16 24 32; do xdotool mousemove $((x - s)) $((y + s)); sleep 0.05; done
  for s in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((x + (tx - x) * s / 8)) $((y + (ty - y) * s / 8))
    sleep 0.05
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
}
# The task's window: the editor's centre.
WINDOW=$(wait_widget 'CMonitorPlanWidget/m_center' 5) || fail "no task window in the editor"
ROW=$(wait_item 'CMonitorPlanWidget/(.*/)?treeView' '.*/nb-dvr/Channel 1' 5) ||
  fail "the monitor plan's tree shows no nb-dvr Channel 1"
drag "$ROW" "$WINDOW"
wait_for_line "$LOG" "channels dropped into window 1 : 1" 5 ||
  { shot "$OUT/drop-failed.png"; fail "nb-dvr Channel1 was not dropped into window 1"; }
before=$(lines "channels dropped into window 1 : 1")
# hc-dvr lies below the tree's fold: filter the tree for it. The name
# filter lies above the tree's first row (the root group).
TREE=$(wait_widget 'CMonitorPlanWidget/(.*/)?treeView' 5) || fail "no tree in the monitor plan editor"
ROOT=$(wait_item 'CMonitorPlanWidget/(.*/)?treeView' Root 5) || fail "no root group in the editor's tree"
read -r tx ty tw _ <<< "$TREE"
read -r _ ry _ _ <<< "$ROOT"
xdotool mousemove $((tx + tw / 3)) $(((ty + ry) / 2)) click 1
sleep 0.2
xdotool type --delay 20 "hc-dvr"
ROW=$(wait_item 'CMonitorPlanWidget/(.*/)?treeView' '.*/hc-dvr/Channel 1' 5) ||
  { shot "$OUT/plans-tree-filtered.png"; fail "the filtered tree shows no hc-dvr Channel 1"; }
shot "$OUT/plans-tree-filtered.png"
drag "$ROW" "$WINDOW"
for _ in $(seq 1 30); do [ "$(lines "channels dropped into window 1 : 1")" -gt "$before" ] && break; sleep 0.1; done
[ "$(lines "channels dropped into window 1 : 1")" -gt "$before" ] ||
  { shot "$OUT/drop-failed.png"; fail "hc-dvr Channel1 was not dropped into window 1"; }
caught_up
shot "$OUT/plans-monitor-task.png"
click_widget 'CMonitorPlanWidget/(.*/)?OKBtn'  # save the task
wait_for_line "$LOG" "monitor task saved: Gate tour id 1 windows 1 result 0" 5 ||
  fail "the task was not saved: $(grep 'monitor task' "$LOG" | tail -n 2)"
SCHEME=$T/User/admin/MonitorScheme.xml
python3 - "$SCHEME" "$NB" "$HC" <<'PY' || fail "MonitorScheme.xml: $(cat "$SCHEME")"
import sys, xml.etree.ElementTree as ET
path, nb, hc = sys.argv[1:]
task = [t for t in ET.parse(path).getroot().iter('Task') if t.get('name') == 'Gate tour']
assert len(task) == 1, 'one task named Gate tour'
channels = [(c.get('id'), c.get('no')) for c in task[0].iter('Channel')]
assert channels == [(nb, '0'), (hc, '0')], channels
PY
echo "ok: the monitor task made on the page is stored with nb-dvr and hc-dvr in its window"

# ---- 3. The task runs in the live grid ------------------------------------
# The live page's tour list starts a task through the scheme runner; the
# client does the same at start for the plan that ran at the last exit.
kill -9 "$A"
wait_exit "$A" 10
python3 - "$T/User/admin/Config.ini" <<'PY'
import os, re, sys
path = sys.argv[1]
s = open(path).read() if os.path.exists(path) else ''
s = re.sub(r'(?m)^RecoverPreview=.*\n', '', s)
if '[Basic]' in s:
    s = s.replace('[Basic]\n', '[Basic]\nRecoverPreview=true\n', 1)
else:
    s += '\n[Basic]\nRecoverPreview=true\n'
open(path, 'w').write(s)
PY
cat > "$T/User/admin/preview.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<preview>
    <monitor ScreenNumber="4" bProj="1" ProjName="Gate tour" />
</preview>
XML
start_client_and_login
wait_until '[ "$(streams nb-dvr)" -ge 1 ] && [ "$(streams hc-dvr)" = 0 ]' 30 ||
  { shot "$OUT/tour-failed.png"; grep -i "preview" "$LOG" || true; cat "$T/User/admin/Config.ini"; fail "the task did not show nb-dvr first ($(streams nb-dvr), $(streams hc-dvr))"; }
sleep 2
shot "$OUT/plans-tour-first.png"
wait_until '[ "$(streams hc-dvr)" -ge 1 ] && [ "$(streams nb-dvr)" = 0 ]' 40 ||
  { shot "$OUT/tour-failed.png"; fail "the task did not go on to hc-dvr"; }
sleep 2
shot "$OUT/plans-tour-second.png"
wait_until '[ "$(streams nb-dvr)" -ge 1 ] && [ "$(streams hc-dvr)" = 0 ]' 40 ||
  { shot "$OUT/tour-failed.png"; fail "the task did not come back to nb-dvr"; }
echo "ok: the task shows nb-dvr and hc-dvr in turn in the live grid (screenshots in $OUT)"
