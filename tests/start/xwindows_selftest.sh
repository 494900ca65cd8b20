#!/usr/bin/env bash
# The window finders of the real-client checks, on a display of its own with
# stand-in windows (xmessage, given a process id and a title): they take
# only a window of the process with the title asked, the box finder never
# one the check answered before even while that one still shows (but the
# same id shown by a later process), and the box it found is answered, not
# the window that has the focus. Keys are pressed only in a window still
# shown. A failing check pictures the screen and names the windows shown.
# The menu finder takes a menu shown after the click, never a tooltip.
# Usage: xwindows_selftest.sh (under xvfb-run).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
W=$(mktemp -d)
STANDS=()
trap 'for p in "${STANDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$W"' EXIT
fails=0
bad() { echo "FAIL: $*"; fails=$((fails + 1)); }

# The helpers as a check has them (fail, shot and T as there).
T=$W
OUT=$W/out
mkdir -p "$OUT"
source "$HERE/checkrun.sh"
fail() { echo "fail: $*"; return 1; }
source "$HERE/xwindows.sh"
source "$HERE/recordpage.sh"

# A process standing in for the client: its windows carry its id.
sleep 600 &
A=$!
STANDS+=("$A")
n=0
# stand TITLE PID: shows a window titled TITLE of process PID, closed by
# Return; prints its id.
stand() {
  n=$((n + 1))
  local mark=stand-$n w
  xmessage -title "$mark" -default okay -buttons okay:0 "$1" > /dev/null 2>&1 &
  STANDS+=($!)
  w=$(timeout 10 xdotool search --sync --onlyvisible --name "^$mark\$" | head -n 1)
  xprop -id "$w" -f _NET_WM_PID 32c -set _NET_WM_PID "$2"
  xdotool set_window --name "$1" "$w"
  echo "$w"
}

# 1. Only the client's other window shows, and another program's box bears
# the title: no box of the client is found, and nothing is answered.
PLAY=$(stand Playback "$A")
OTHER=$(stand Prompt $$)
if close_prompt > "$W/close.out" 2>&1; then
  bad "a box was answered while the client showed none: $(cat "$W/close.out")"
fi
window_shown "$PLAY" || bad "the client's playback window was answered as a box"
window_shown "$OTHER" || bad "another program's box was answered as the client's"
w=$(new_window "$A" '^Prompt$' 1) && bad "the finder took window $w for the client's box"
w=$(window_of "$A" 1 '^Prompt$') && bad "window_of took window $w for the client's 'Prompt'"
w=$(named_window "$A" '^Prompt$' 1) && bad "named_window took window $w for the client's 'Prompt'"
[ "$(window_of "$A" 1 '^Playback$')" = "$PLAY" ] || bad "window_of did not find the client's 'Playback'"
[ "$(window_of "$A" 1)" = "$PLAY" ] || bad "window_of without a name did not find the client's window"

# 2. A box answered but still shown is never taken for the next one; the
# next one, shown later, is found and answered, even with the focus on the
# client's other window.
FIRST=$(stand Prompt "$A")
answered "$FIRST"
w=$(new_window "$A" '^Prompt$' 1) && bad "the finder took the box answered before ($w)"
SECOND=$(stand Prompt "$A")
xdotool windowfocus "$PLAY" 2>/dev/null || true
close_prompt > "$W/close.out" 2>&1 || bad "the new box was not answered: $(cat "$W/close.out")"
window_shown "$SECOND" && bad "the new box still shows"
window_shown "$FIRST" || bad "the box answered before was answered again"
window_shown "$PLAY" || bad "the playback window took the answer"

# The same id shown by a process started later is a box of its own.
sleep 600 &
LATER=$!
STANDS+=("$LATER")
xprop -id "$FIRST" -f _NET_WM_PID 32c -set _NET_WM_PID "$LATER"
w=$(new_window "$LATER" '^Prompt$' 1) || bad "a later process's box bearing an id answered before was not found"
[ "${w:-}" = "$FIRST" ] || bad "the later process's box was taken as ${w:-none}, not $FIRST"

# 3. A box that stays after its answer fails the check, naming the windows.
STAY=$(stand Prompt "$A")
if (gone "$STAY" Return) > "$W/gone.out" 2>&1; then bad "a box that stayed was taken as gone"; fi
grep -q "still shows after Return" "$W/gone.out" || bad "no reason given: $(cat "$W/gone.out")"

# 4. Keys reach a window shown, with the focus or without it; a window
# closed, hidden, or gone between the focus and the keys takes none, and
# the press fails.
SHOWN=$(stand Shown "$A")
press_in "$SHOWN" Return || bad "the keys were not pressed in a window shown"
wait_until "! window_shown $SHOWN" 10 || bad "the Return pressed did not close the window shown"
CLOSED=$(stand Closed "$A")
xdotool windowkill "$CLOSED"
wait_until "! xwininfo -id $CLOSED > /dev/null 2>&1" 10 || bad "the closed window stayed"
press_in "$CLOSED" Return && bad "the keys were taken as pressed in a closed window"
HIDDEN=$(stand Hidden "$A")
xdotool windowunmap --sync "$HIDDEN"
# The client's other window has the focus, as when its box hid itself.
xdotool windowfocus --sync "$PLAY"
press_in "$HIDDEN" Return && bad "the keys were taken as pressed in a hidden window"
GOES=$(stand Goes "$A")
if (
  # The window goes as soon as its focus was read.
  xdotool() {
    local rc=0
    command xdotool "$@" || rc=$?
    [ "$1" != getwindowfocus ] || command xdotool windowunmap --sync "$GOES"
    return "$rc"
  }
  press_in "$GOES" Return
); then bad "the keys were taken as pressed in a window gone after it took the focus"; fi

# 5. A failing check keeps a picture of the screen and names the windows.
(
  source "$HERE/checkrun.sh"
  FAIL_LOGS=()
  STACKS=
  fail "a step failed"
) > "$W/fail.out" 2>&1 && bad "fail did not end the check"
[ -s "$OUT/failed.png" ] || bad "no picture of the screen kept"
grep -q "^\* $PLAY pid $A .* 'Playback'" "$W/fail.out" ||
  bad "the client's windows were not named: $(cat "$W/fail.out")"
grep -q " $OTHER pid $$ .* 'Prompt'" "$W/fail.out" ||
  bad "the other program's box was not named: $(cat "$W/fail.out")"

# 6. The menu a click opened is told from the windows shown before the click
# and from a tooltip that rose with it; with only a tooltip new, no menu.
before=$(visible_windows "$A")
TIP=$(stand Tip "$A")
xprop -id "$TIP" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_TOOLTIP
w=$(menu_after "$A" "$before" 1) && bad "menu_after took the tooltip $w for a menu"
MENU=$(stand Menu "$A")
xprop -id "$MENU" -f _NET_WM_WINDOW_TYPE 32a -set _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_POPUP_MENU
[ "$(menu_after "$A" "$before" 1)" = "$MENU" ] || bad "menu_after did not find the new menu $MENU"
w=$(menu_after "$A" "$(visible_windows "$A")" 1) && bad "menu_after took the menu shown before the click ($w)"

[ "$fails" -eq 0 ] || exit 1
echo "xwindows self-test passed"
