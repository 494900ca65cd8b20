# Shared by the recorded-video page's real-process checks (sourced after
# checkrun.sh): screen grabs, clicks, and the positions the page traces in
# the zorv.ui.record category (the caller sets LOG).
shot() { import -window root "$1"; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
# The last traced position of a target: "X Y" of the line matching $1.
latest_trace() { awk '/zorv.ui.record: layout trace begins/ {n = 0; delete l} {l[++n] = $0} END {for (i = 1; i <= n; i++) print l[i]}' "$LOG"; }
# The search tree's rows as last traced ("d5+ c5.0v*s ...").
search_tree_rows() { { latest_trace | grep "zorv.ui.record: search tree rows:" || true; } | tail -n 1 | sed 's/.*search tree rows: //'; }
where() {
  { latest_trace | grep -E "zorv.ui.record: $1 at " || true; } | tail -n 1 | sed -E 's/.* at ([0-9-]+) ([0-9-]+).*/\1 \2/'
}
# Waits up to $2 s for a traced position of $1; prints "X Y". A target not
# traced yet may lie outside its tree's view: the tree is scrolled down a
# step at a time, and back to its top after fifteen steps (each scroll traces
# the rows in view again: the next step follows that trace, or a second).
wait_where() {
  local p steps=0 tx ty traces end=$((SECONDS + $2))
  while :; do
    p=$(where "$1")
    if [ -n "$p" ]; then echo "$p"; return 0; fi
    [ "$SECONDS" -lt "$end" ] || return 1
    if read -r tx ty < <(where "(tree row|channel box|local row [0-9]*) [0-9]* [0-9]*"); then
      traces=$(grep -c "zorv.ui.record: layout trace begins" "$LOG" || true)
      xdotool mousemove "$tx" "$ty"; sleep 0.2
      if [ "$steps" -lt 15 ]; then
        xdotool click 5; steps=$((steps + 1))
      else
        xdotool click --repeat 15 --delay 30 4; steps=0
      fi
      for _ in $(seq 1 20); do
        [ "$(grep -c "zorv.ui.record: layout trace begins" "$LOG" || true)" -gt "$traces" ] && break
        sleep 0.05
      done
    fi
    # The trace's lines follow its first at once.
    sleep 0.2
  done
}
# Succeeds when the last trace shows the search tree's first row in view
# first: the tree stands at its top.
tree_at_top() {
  local first top
  first=$(latest_trace | grep -m 1 -E "zorv.ui.record: (tree row|channel box) " |
    sed -E 's/.*: tree row 0 ([0-9]+) at .*/g\1/; s/.*: tree row 1 ([0-9]+) at .*/d\1/' || true)
  top=$(search_tree_rows | awk '{print $1}' | sed -E 's/^([gd][0-9]+).*/\1/' || true)
  [ -n "$top" ] && [ "$first" = "$top" ]
}
# Scrolls the search tree back to its first row, fifteen steps at a time
# (the most wait_where goes down in one go) up to three times, and waits for
# the trace of the rows in view then; fails the check when the tree does not
# stand at its top, or when no row of it is traced to scroll.
tree_top() {
  local tx ty
  for _ in 1 2 3; do
    tree_at_top && return 0
    read -r tx ty < <(where "(tree row|channel box) [0-9]* [0-9]*") ||
      { fail "no row of the search tree traced to scroll it to its top"; return 1; }
    xdotool mousemove "$tx" "$ty"; sleep 0.2
    xdotool click --repeat 15 --delay 30 4
    wait_until tree_at_top "${CLIENT_WAIT_SECONDS:-10}" && return 0
  done
  fail "the search tree did not come back to its top row (rows: $(search_tree_rows))"
}
# Opens device $1's row in the search tree (from the top, a double click)
# and ticks its channel 1 where the trace puts the box.
tick_first_channel() {
  local dx dy bx by
  tree_top
  read -r dx dy < <(wait_where "tree row 1 $1" 60) || fail "device $1 is not in the search tree"
  xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
  read -r bx by < <(wait_where "channel box $1 0" 10) || fail "channel 1 of device $1 not shown"
  click_at "$bx" "$by"
  # The trace that showed the box may still be written: the caller reads
  # the search button from it next.
  wait_until '[ -n "$(where "search button")" ]' 5 || fail "no search button traced after the tick"
}
# How many record queries the client has had answered.
queries_answered() { count_lines "record query [0-9]* answered: result 0"; }
# search_now N: clicks the search button and waits up to 30 s for N more
# record queries answered (one a ticked channel).
search_now() {
  local want x y
  want=$(($(queries_answered) + $1))
  read -r x y < <(wait_where "search button" 5) || fail "no search button"
  click_at "$x" "$y"
  wait_until '[ "$(queries_answered)" -ge "$want" ]' 30 ||
    fail "the search of $1 channel(s) was not answered"
}
# search_first_channels ID...: channel 1 of each device ticked in the search
# tree, in that order (the order of the panes they play in), and searched.
search_first_channels() {
  local dev
  for dev in "$@"; do
    tick_first_channel "$dev"
    sleep 0.3
  done
  search_now $#
}
# Clicks the Playback tab, up to three times, until the playback window
# shows.
open_playback() {
  for _ in 1 2 3; do
    click_widget tabpage_PlayBack
    wait_for_line "$LOG" "zorv.ui.record: playback window shown" 5 && break
  done
  grep -q "zorv.ui.record: playback window shown" "$LOG" || fail "the Playback tab opened no playback window"
}
# How many lines of the client's log match $1.
count_lines() { grep -c -- "$1" "$LOG" || true; }
# The window's pane trace, every half second: "pane states (sync S):
# W:state/play/speed/pictures/device/shown time ..." for its nine panes.
# pane_line prints the last; field_of prints field $2 (1 state, 2 play,
# 3 speed, 4 pictures, 5 device, 6 shown time) of pane $1 in trace line $3;
# next_line waits for the next beat's line.
pane_line() { { grep "zorv.ui.record: pane states (sync" "$LOG" || true; } | tail -n 1; }
field_of() { tr ' ' '\n' <<< "$3" | sed -n "s/^$1:\([^ ]*\)$/\1/p" | cut -d/ -f"$2"; }
next_line() {
  local n
  n=$(count_lines "pane states (sync")
  for _ in $(seq 1 60); do [ "$(count_lines "pane states (sync")" -gt "$n" ] && break; sleep 0.1; done
  pane_line
}
# pictures_drawn PANE FIRST [SECONDS]: waits up to SECONDS (20) for pane
# PANE to have drawn ten pictures more than trace line FIRST tells; LINE
# gets the last trace line read.
pictures_drawn() {
  local end=$((SECONDS + ${3:-20}))
  while :; do
    LINE=$(next_line)
    [ $(($(field_of "$1" 4 "$LINE") - $(field_of "$1" 4 "$2"))) -ge 10 ] && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
  done
}
# held_pictures PANE SECONDS: waits up to SECONDS for pane PANE to show no
# more pictures (its count stands for three beats, longer than a picture
# time of the checks' worlds); HELD gets the count.
held_pictures() {
  local end=$((SECONDS + $2)) now same=0
  HELD=-1
  while [ "$SECONDS" -lt "$end" ]; do
    now=$(field_of "$1" 4 "$(next_line)")
    if [ "$now" = "$HELD" ]; then
      same=$((same + 1))
      [ "$same" -lt 3 ] || return 0
    else
      HELD=$now same=0
    fi
  done
  return 1
}
# The result list is a window of its own over the page. Its links are traced
# with its place each time it shows, and the page's own traces that follow
# (a page settling, a tree scroll) do not list them again: they are read
# from the list's last showing, not from the page's last trace.
# open_result_list clicks the Results button of the page's last trace and
# waits up to $1 s (10) for the list to show; result_link waits up to $2 s
# (5) for "X Y" of link $1 ("play link 2", "download link 1") in the list as
# last shown; close_result_list clicks the close box in its title bar and
# waits up to 5 s for the list to go (a click on it while a box of the client
# is open is not taken): 1 when the list was not traced or stays.
open_result_list() {
  local x y lists
  read -r x y < <(where "result button")
  [ -n "${y:-}" ] || return 1
  lists=$(count_lines "zorv.ui.record: result list at ")
  click_at "$x" "$y"
  wait_until '[ "$(count_lines "zorv.ui.record: result list at ")" -gt "$lists" ]' "${1:-10}"
}
result_trace() {
  awk '/zorv.ui.record: result list at / {n = 0; delete l} {l[++n] = $0} END {for (i = 1; i <= n; i++) print l[i]}' "$LOG"
}
result_link() {
  local p end=$((SECONDS + ${2:-5}))
  while :; do
    p=$({ result_trace | grep -E "zorv.ui.record: $1 at " || true; } | head -n 1 |
      sed -E 's/.* at ([0-9-]+) ([0-9-]+).*/\1 \2/')
    if [ -n "$p" ]; then echo "$p"; return 0; fi
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
close_result_list() {
  local qx qy qw qh w
  read -r qx qy qw qh < <(where_rect "result list")
  [ -n "${qh:-}" ] || return 1
  w=$(xdotool search --all --onlyvisible --pid "$A" --name '^Search results$' 2>/dev/null | head -n 1 || true)
  [ -n "$w" ] || return 0
  click_at $((qx + qw - 12)) $((qy + 12))
  wait_until "! window_shown $w" 5
}
# queue_recording [N] [open]: the recording of the result list's row N (1)
# queued for download from the list, shown from the search page (which the
# Results button needs), with the download page open behind it; the prompt
# that tells it is queued closed, and the list unless "open" is given.
queue_recording() {
  local n=${1:-1} hx hy lx ly
  read -r hx hy < <(wait_where "page header 0" 5) || fail "no search page header"
  click_at "$hx" "$hy"
  wait_until '[ -n "$(where "result button")" ]' 10 || fail "the search page did not open"
  open_result_list || fail "the Results button showed no result list"
  read -r lx ly < <(result_link "download link $n") || fail "no Download link on row $n"
  read -r hx hy < <(wait_where "page header 2" 5) || fail "no download page header"
  click_at "$hx" "$hy"
  click_at "$lx" "$ly"
  close_prompt || fail "queuing row $n showed no prompt"
  [ -n "${2:-}" ] || close_result_list || fail "the result list was not traced or did not close"
}
# The last traced rectangle of a target: "X Y W H" of the line matching $1.
where_rect() {
  { grep -E "zorv.ui.record: $1 at " "$LOG" || true; } | tail -n 1 |
    sed -E 's/.* at ([0-9-]+) ([0-9-]+) size ([0-9]+) ([0-9]+).*/\1 \2 \3 \4/'
}
# A double click on the time line at second $1 of the day. It goes to the
# line's colour bar (last traced): the bar's width is the day, and a click
# x pixels from its left edge picks second x * 86400 / width, so the click
# is on the first pixel that holds second $1, in the bar's middle row.
line_click() {
  local bx by bw bh
  read -r bx by bw bh < <(where_rect "day bar") || fail "no day bar traced"
  xdotool mousemove $((bx + (bw * $1 + 86399) / 86400)) $((by + bh / 2)); sleep 0.2
  xdotool click --repeat 2 --delay 80 1
}
# Closes a "Prompt" box of the client not answered before (its OK is the
# default button), waiting up to 10 s for it; its screenshot is left in
# $T/prompt.png. Fails the check when the box stays.
close_prompt() {
  local w
  w=$(new_window "$A" '^Prompt$' 10) || return 1
  shot "$T/prompt.png"
  answer_window "$w" Return
}
# Chooses file $1 with the bar's open button: its path typed into the
# dialog's name field (clicked first, some 54 pixels above the dialog's
# bottom edge, so that it has the keyboard), typed again while the dialog
# stays open; $2 names a screenshot of the dialog with the path typed.
open_file() {
  local ox oy fd X Y WIDTH HEIGHT SCREEN WINDOW
  read -r ox oy < <(wait_where "open button" 10) || fail "no open button traced"
  click_at "$((ox + 8))" "$((oy + 8))"
  fd=$(named_window "$A" '^Select a record file$' 10) || fail "the open button showed no file dialog"
  for _ in 1 2 3; do
    eval "$(xdotool getwindowgeometry --shell "$fd")"
    click_at $((X + WIDTH / 2)) $((Y + HEIGHT - 54))
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    [ -z "${2:-}" ] || shot "$2"
    xdotool key Return
    wait_until "! window_shown $fd" 5 && return 0
  done
  fail "the file dialog stays after the name $1"
}
# index_rows CHANNEL FILE...: manual-record rows of device $ARCHIVE's channel
# CHANNEL (from 0) in the local record index, ten seconds apart.
index_rows() {
python3 - "$T/User/StoryageInfo.db" "$ARCHIVE" "$1" "${@:2}" <<'PY' || fail "the local record index took no rows"
import os, sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
device, channel, files = int(sys.argv[2]), int(sys.argv[3]), sys.argv[4:]
db.execute("CREATE TABLE IF NOT EXISTS ManualRecord (id INTEGER PRIMARY KEY AUTOINCREMENT,"
           "devID INTEGER NOT NULL, ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, "
           "startTime INTEGER NOT NULL, endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, "
           "filesize INTEGER NOT NULL, fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) "
           "NOT NULL)")
start = int(time.time()) - 600
for i, path in enumerate(files):
    db.execute("INSERT INTO ManualRecord (devID,ip,channelNo,startTime,endTime,recordType,"
               "fileSize,fileDriver,filePath) VALUES (?,?,?,?,?,?,?,?,?)",
               (device, "127.0.1.5", channel, start + 10 * i, start + 10 * i + 6, 4,
                os.path.getsize(path) // 1024, "/", path))
db.commit()
PY
}
# open_local_tree: the local search page shown, device $ARCHIVE's row opened.
open_local_tree() {
  local hx hy dx dy
  read -r hx hy < <(wait_where "page header 1" 5) || fail "no local search header"
  click_at "$hx" "$hy"
  read -r dx dy < <(wait_where "local row 1 0 $ARCHIVE" 20) || fail "device $ARCHIVE is not in the local tree"
  xdotool mousemove "$dx" "$dy"; sleep 0.2; xdotool click --repeat 2 --delay 80 1
}
# search_local CHANNEL COUNT: device $ARCHIVE's channel CHANNEL (from 0)
# chosen in the open local tree, the local search finds its COUNT rows and
# lists them.
search_local() {
  local cx cy sx sy lists
  read -r cx cy < <(wait_where "local row 2 $ARCHIVE $1" 20) ||
    fail "channel $(($1 + 1)) of device $ARCHIVE not in the local tree"
  click_at "$cx" "$cy"
  lists=$(count_lines "zorv.ui.record: result list at ")
  read -r sx sy < <(wait_where "local search button" 5) || fail "no local search button"
  click_at "$sx" "$sy"
  wait_for_line "$LOG" "local search of type 4: $2 entries" 10 ||
    fail "the local search did not find the $2 rows: $(grep 'local search of type' "$LOG" | tail -n 1)"
  wait_until '[ "$(count_lines "zorv.ui.record: result list at ")" -gt "$lists" ]' 10 ||
    fail "the result list did not show"
}
