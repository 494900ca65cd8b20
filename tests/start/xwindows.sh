# Shared by the real-process checks (sourced).
# window_of PID [SECONDS [NAME]]: prints the id of the first visible window
# of process PID, named like NAME (a pattern) when given, waiting up to
# SECONDS (60); fails when none shows in that time or the process has ended.
# Both must hold: without --all, xdotool takes a window that meets either.
window_of() {
  local pid=$1 deadline=$((SECONDS + ${2:-60})) w
  local named=()
  [ -z "${3:-}" ] || named=(--name "$3")
  while :; do
    w=$(xdotool search --all --onlyvisible --pid "$pid" "${named[@]}" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}

# named_window PID NAME [SECONDS]: window_of for a name, waiting up to
# SECONDS (10).
named_window() { window_of "$1" "${3:-10}" "$2"; }

# The windows the check answered (answer_window), as " PID:ID PID:ID ... ".
# A box answered may still show for a moment, and the next box often bears
# its title: a check never takes it for the next one. The id goes with its
# process: the server hands the ids of a process that ended to the next.
ANSWERED_WINDOWS=" "

# new_window PID NAME [SECONDS]: prints the id of a visible window of
# process PID named like NAME (a pattern) that the check has not answered
# before, waiting up to SECONDS (10); fails when none shows in that time or
# the process has ended.
new_window() {
  local pid=$1 name=$2 deadline=$((SECONDS + ${3:-10})) w
  while :; do
    for w in $(xdotool search --all --onlyvisible --pid "$pid" --name "$name" 2>/dev/null || true); do
      case $ANSWERED_WINDOWS in *" $pid:$w "*) ;; *) echo "$w"; return 0 ;; esac
    done
    [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
}

# Succeeds while window $1 is shown (mapped and viewable).
window_shown() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# answered WINDOW: notes that the check has answered WINDOW.
answered() { ANSWERED_WINDOWS+="$(xdotool getwindowpid "$1" 2>/dev/null || echo 0):$1 "; }

# gone WINDOW WHAT: waits up to 20 s for WINDOW, which the check answered
# with WHAT, to go; fails the check when it stays.
gone() {
  wait_until "! window_shown $1" 20 ||
    fail "window $1 ('$(xdotool getwindowname "$1" 2>/dev/null || true)') still shows after $2"
}

# press_in WINDOW KEY...: presses KEYs in WINDOW; fails, pressing nothing,
# when the window has gone (closed or hidden).
press_in() {
  local w=$1 focused=
  shift
  timeout 5 xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w" 2>/dev/null || true
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$w" ] && focused=yes
  # Looked at after the focus, just before the keys: a hidden window still
  # takes keys sent to it, and keys pressed on the keyboard would reach the
  # window that has the focus now.
  window_shown "$w" || return 1
  # Pressed on the keyboard while the window holds the focus, so the release
  # goes the same way as the press. "key --window" would send the release
  # as an event once the press moved the focus (a box it closed or opened),
  # and the key would stay down in the server for the windows after it.
  if [ -n "$focused" ]; then
    xdotool key --clearmodifiers "$@"
  else
    # Not focused (a busy window manager): the keys are sent to the window
    # itself, so they reach no other one; none stays down.
    xdotool key --clearmodifiers --window "$w" "$@" 2>/dev/null
  fi
}

# answer_window WINDOW KEY...: presses KEYs in WINDOW (a box found with
# new_window), notes it answered and waits for it to go.
answer_window() {
  local w=$1
  shift
  answered "$w"
  # A box that went before the keys came fails the send; what the answer
  # must lead to is the caller's to check.
  press_in "$w" "$@" || echo "note: window $w went before '$*' reached it"
  gone "$w" "$*"
}

# visible_windows PID: the ids of process PID's visible windows, sorted (to
# tell a window a click opens from those shown before it).
visible_windows() { xdotool search --all --onlyvisible --pid "$1" --class '.' 2>/dev/null | sort || true; }

# menu_after PID BEFORE [SECONDS]: prints the id of a visible menu of process
# PID that is not among BEFORE (visible_windows before a click), once one
# shows, waiting up to SECONDS (10); fails when none does. A tooltip the
# pointer raised on the way is not taken for the menu.
menu_after() { typed_window_after "$1" "$2" "${3:-10}" '_MENU'; }

# typed_window_after PID BEFORE SECONDS TYPES: menu_after for the windows
# whose type matches TYPES (an extended regular expression).
typed_window_after() {
  local pid=$1 before=$2 deadline=$((SECONDS + $3)) w
  while :; do
    for w in $(comm -13 <(echo "$before") <(visible_windows "$pid")); do
      xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -Eq "$4" && { echo "$w"; return 0; }
    done
    [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}

# menu_by_click WINDOW X Y: clicks at X Y of WINDOW until a menu of its
# process shows (a window just mapped may not take the first click), three
# tries at most; prints the menu's id. Keys pressed then reach the menu,
# which holds the keyboard while it shows.
menu_by_click() {
  local w=$1 x=$2 y=$3 pid before menu
  pid=$(xdotool getwindowpid "$w") || return 1
  for _ in 1 2 3; do
    before=$(visible_windows "$pid")
    xdotool mousemove --window "$w" "$x" "$y" click 1
    menu=$(menu_after "$pid" "$before" 5) && { echo "$menu"; return 0; }
  done
  return 1
}

# Prints the id of process $1's main window, waiting up to $3 s: the largest
# visible window at least 800 wide other than $2 (the panes' native windows
# and the login dialog bear the main window's name).
main_window() {
  local pid=$1 skip=${2:-} secs=${3:-20} best c found
  for _ in $(seq 1 $((secs * 10))); do
    best=0 found=
    for c in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true); do
      [ "$c" = "$skip" ] && continue
      local WIDTH=0 HEIGHT=0 X Y SCREEN WINDOW
      eval "$(xdotool getwindowgeometry --shell "$c" 2>/dev/null || true)"
      if [ $((WIDTH * HEIGHT)) -gt "$best" ] && [ "$WIDTH" -ge 800 ]; then
        best=$((WIDTH * HEIGHT)) found=$c
      fi
    done
    [ -n "$found" ] && { echo "$found"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The places of the client's widgets, traced on request in its
# zorv.start.layout category (start_client_and_login turns it on; the
# caller sets A, the client's pid, and LOG, its standard error).
# layout_trace_within SECONDS: asks for a trace, waits up to SECONDS for it
# to end and keeps the lines of the last trace ended in T/layout.txt; 1 when
# none ended in time (the file holds the one before), 2 when the client has
# ended.
layout_trace_within() {
  local n
  n=$(grep -c "zorv.start.layout: layout trace ends" "$LOG" || true)
  kill -USR1 "$A" || return 2
  local traced=1
  for _ in $(seq 1 $(($1 * 10))); do
    if [ "$(grep -c "zorv.start.layout: layout trace ends" "$LOG" || true)" -gt "$n" ]; then
      traced=0
      break
    fi
    sleep 0.1
  done
  awk '/zorv.start.layout: layout trace begins/ {n = 0; delete l}
       /zorv.start.layout: (widget|item|tab) / {l[++n] = $0}
       END {for (i = 1; i <= n; i++) print l[i]}' "$LOG" > "$T/layout.txt"
  return "$traced"
}
# layout_trace: the same within 5 s, for a reader that looks the state up in
# it and waits on that; it fails only when the client has ended.
layout_trace() { layout_trace_within 5 || [ $? = 1 ]; }
# traced_box KIND PATH TEXT SKIP FIRST: "X Y W H" (fields FIRST on) of the
# last traced KIND line (widget, item, tab) whose path ends in PATH and
# whose text (what follows its first SKIP fields) matches TEXT whole.
traced_box() {
  awk -v k="$1" -v p="(^|/)$2\$" -v t="^$3\$" -v skip="$4" -v f="$5" '$3 == k && $4 ~ p {
      s = $0; for (i = 1; i <= skip; i++) sub(/^[^ ]* /, "", s)
      if (s ~ t) b = $f " " $(f + 1) " " $(f + 2) " " $(f + 3) }
    END {if (b) print b}' "$T/layout.txt"
}
# widget_box PATH [TEXT]: "X Y W H" of the traced widget whose path of
# names ends in PATH (an extended regular expression; an unnamed widget goes
# by its class) and, given TEXT, whose text (a button's, a label's, a
# window's title) matches TEXT whole; from the last trace.
widget_box() { traced_box widget "$1" "${2:-.*}" 8 5; }
# tab_box BAR TEXT: "X Y W H" of the tab of tab bar BAR (a path as for
# widget_box) whose text matches TEXT whole; from the last trace.
tab_box() { traced_box tab "$1" "$2" 9 6; }
# item_box VIEW TEXT [COLUMN]: "X Y W H" of the traced row or cell of item
# view VIEW (a path as for widget_box) whose texts, from the top of its tree
# joined by '/', match TEXT whole; with COLUMN, of the table's cell in that
# column of the same row. From the last trace.
item_box() {
  awk -v p="(^|/)$1\$" -v t="^$2\$" -v col="${3:-}" '$3 == "item" && $4 ~ p {
      s = $0; for (i = 1; i <= 10; i++) sub(/^[^ ]* /, "", s)
      box[$5 " " $6] = $7 " " $8 " " $9 " " $10
      if (s ~ t) { b = box[$5 " " $6]; row = $5 } }
    END {if (b && col != "") b = box[row " " col]; if (b) print b}' "$T/layout.txt"
}
# cell_box VIEW ROW COLUMN: "X Y W H" of the traced cell in ROW and COLUMN
# of table VIEW (a path as for widget_box); from the last trace.
cell_box() {
  awk -v p="(^|/)$1\$" -v r="$2" -v c="$3" '$3 == "item" && $4 ~ p && $5 == r && $6 == c {
      b = $7 " " $8 " " $9 " " $10 }
    END {if (b) print b}' "$T/layout.txt"
}
# wait_traced SECONDS COMMAND...: traces until COMMAND (one of the *_box
# helpers) finds its box, up to SECONDS; prints the box.
wait_traced() {
  local secs=$1 b
  shift
  for _ in $(seq 1 $((secs * 2))); do
    layout_trace
    b=$("$@")
    [ -n "$b" ] && { echo "$b"; return 0; }
    sleep 0.4
  done
  return 1
}
# wait_widget PATH SECONDS [TEXT] and wait_item VIEW TEXT SECONDS [COLUMN]:
# wait_traced for widget_box and item_box.
wait_widget() { wait_traced "$2" widget_box "$1" "${3:-}"; }
wait_item() { wait_traced "$3" item_box "$1" "$2" "${4:-}"; }
# The centre of box "X Y W H".
centre() { local x y w h; read -r x y w h <<< "$1"; echo "$((x + w / 2)) $((y + h / 2))"; }
# click_box BOX [BUTTON [REPEAT]]: clicks the centre of box "X Y W H".
click_box() {
  local x y
  read -r x y <<< "$(centre "$1")"
  xdotool mousemove "$x" "$y"; sleep 0.2
  xdotool click --repeat "${3:-1}" --delay 80 "${2:-1}"
}
# click_widget PATH [BUTTON [REPEAT]]: clicks the centre of widget PATH,
# waiting up to 5 s for it; fails the check when it is not there.
click_widget() {
  local b
  b=$(wait_widget "$1" 5) || fail "no widget $1 to click"
  click_box "$b" "${2:-1}" "${3:-1}"
}
# prompt_told TEXT SHOT: the client's prompt shows TEXT (matched whole)
# within 10 s, is pictured as OUT/SHOT.png and closed with its OK; fails the
# check (with OUT/SHOT-untold.png) when no such prompt shows or it stays.
prompt_told() {
  wait_widget m_Tips 10 "$1" > /dev/null || {
    import -window root "$OUT/$2-untold.png"
    fail "no prompt telling '$1': $(grep 'widget .*/m_Tips ' "$T/layout.txt" || true)"
  }
  import -window root "$OUT/$2.png"
  click_widget m_OKBtn
  wait_until '[ -z "$(layout_trace; widget_box m_Tips)" ]' 5 || fail "the prompt did not close"
}
# business_entry WORD: "X Y W H" of the title of the business page's entry
# WORD (storage, monitor, tvwall, emap, alarmlink), where the page last
# traced it (zorv.ui.plans debug lines).
business_entry() {
  grep -- "^debug zorv.ui.plans: entry $1 " "$LOG" | tail -n 1 | awk '{print $5, $6, $7, $8}'
}
# open_tab BUTTON PAGE: clicks the main window's tab button BUTTON (its
# name) until the log shows page PAGE once more (zorv.ui.main info lines).
open_tab() {
  local page=$2 before
  before=$(grep -c -- "page shown: $page" "$LOG" || true)
  for _ in 1 2 3; do
    click_widget "$1"
    wait_until '[ "$(grep -c -- "page shown: $page" "$LOG" || true)" -gt "$before" ]' 3 && return 0
  done
  fail "tab $1 did not show $page"
}
# Succeeds once notice window $1 stands where it rises to: whole on the
# screen (within a rise step's rounding), in the same place as 0.3 s ago.
notice_risen() {
  local X Y WIDTH HEIGHT SCREEN WINDOW before screen
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  before=$Y
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  screen=$(xdotool getdisplaygeometry | cut -d' ' -f2)
  [ "$Y" = "$before" ] && [ $((Y + HEIGHT)) -le $((screen + 20)) ]
}
# A notice closes itself a few seconds after it rises, but not while the
# pointer rests on it: a check rests the pointer where notices rise to
# before one can rise (or at once after what raises it), so that it finds
# the notice however slowly a busy machine lets it look. The notice leaves
# once the pointer moves on.
hold_notices() {
  local w h
  read -r w h <<< "$(xdotool getdisplaygeometry)"
  xdotool mousemove $((w - 10)) $((h - 10))
}
# Holds notices (hold_notices), then waits up to $2 s (30 when not given)
# for the notice of program $1 (a window titled "Prompt") to stand where it
# rises to; prints its window id.
risen_notice() {
  hold_notices
  wait_until "notice_found_risen $1" "${2:-30}" || return 1
  echo "$NOTICE"
}
# Succeeds once the last notice of program $1 stands where it rises to;
# sets NOTICE to its window id.
notice_found_risen() {
  NOTICE=$(xdotool search --all --onlyvisible --pid "$1" --name '^Prompt$' 2>/dev/null | tail -n 1 || true)
  [ -n "$NOTICE" ] && notice_risen "$NOTICE"
}
# start_traced_as_admin LOG WHAT [PASSWORD [SHOT]]: starts client EXE in
# tree T with "-Auto" and its layout traced into LOG, logs in as
# admin (typed: the login dialog may offer no name) with PASSWORD (empty
# when not given) and waits for the main window (OUT/SHOT-failed.png when
# none shows); sets A, WL (the login dialog) and WM.
start_traced_as_admin() {
  start_traced "$1" "$2"
  click_widget m_usrCombo
  xdotool key --clearmodifiers ctrl+a BackSpace
  xdotool type --delay 20 admin
  if [ -n "${3:-}" ]; then
    click_widget m_PswEdit
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 20 "$3"
  fi
  click_widget 'LoginDialog/m_OKBtn'
  # A notice the start raises waits for the check, however slowly it looks.
  hold_notices
  WM=$(main_window "$A" "$WL") || { import -window root "$OUT/${4:-login}-failed.png"; fail "$2: no main window"; }
}

# start_traced LOG WHAT: starts client EXE in tree T with "-Auto" and its
# layout (and the categories CHECK_LOG_RULES adds) traced into LOG, and
# waits for its login dialog (failing, named WHAT, when none shows); sets A
# and WL (the login dialog).
start_traced() {
  LOG=$1
  FAIL_LOGS=("$LOG:60")
  (cd "$T" && QT_LOGGING_RULES="zorv.start.layout.debug=true;zorv.ui.main.info=true${CHECK_LOG_RULES:+;$CHECK_LOG_RULES}" \
    exec "$EXE" -Auto 2> "$LOG") & A=$!; PIDS+=("$A")
  WL=$(window_of "$A") || fail "$2: no login dialog"
}
# refused_login LOG WHAT SHOT: start_traced, then Return in the login dialog
# for the user it offers, and waits for the prompt that refuses him; sets
# WP (the prompt). Fails (OUT/SHOT-failed.png) when none comes.
refused_login() {
  start_traced "$1" "$2"
  press_in "$WL" Return || fail "the login dialog went before its Return"
  WP=$(new_window "$A" '^Prompt$' 30) || { import -window root "$OUT/$3-failed.png"; fail "$2 was not refused"; }
}

# Added for the checks that type into a dialog or picture what they typed.
# keys_of TEXT: TEXT as key names for press_in (letters, digits and the
# signs of a path or a name); fails on any other sign.
keys_of() {
  local i c
  for ((i = 0; i < ${#1}; i++)); do
    c=${1:i:1}
    case $c in
      [A-Za-z0-9]) echo "$c" ;;
      /) echo slash ;;
      .) echo period ;;
      ' ') echo space ;;
      _) echo underscore ;;
      -) echo minus ;;
      *) echo "keys_of: no key for '$c'" >&2; return 1 ;;
    esac
  done
}
# type_in WINDOW TEXT: types TEXT in WINDOW (press_in); fails, typing
# nothing, when the window has gone.
type_in() {
  local keys k
  keys=$(keys_of "$2") || return 1
  mapfile -t k <<< "$keys"
  press_in "$1" "${k[@]}"
}
# caught_up [WHAT]: the client (A) has handled the input sent to it before
# and painted what that changed: two layout traces answered in turn, each a
# pass of its event loop, the second after the repaints the first left
# queued. Before a picture of what was typed or clicked. Fails the check
# (after WHAT, in its words) when the client has ended or a trace does not
# come within CLIENT_WAIT_SECONDS (10 s): a client that handles no events.
caught_up() {
  local within=${CLIENT_WAIT_SECONDS:-10}
  layout_trace_within "$within" && layout_trace_within "$within" && return 0
  if kill -0 "$A" 2> /dev/null; then
    fail "the client traced no layout within $within s${1:+ after $1}: it does not handle its events"
  else
    fail "the client ended${1:+ ($1)}"
  fi
}
# window_after PID BEFORE [SECONDS]: prints the id of a visible dialog or
# normal window of process PID that is not among BEFORE (visible_windows
# before a click), once one shows, waiting up to SECONDS (10); fails when
# none does. Keys for a dialog that has no title of its own go there.
window_after() { typed_window_after "$1" "$2" "${3:-10}" '_(DIALOG|NORMAL)'; }
