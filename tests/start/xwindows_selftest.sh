#!/usr/bin/env bash
# The box finder of the real-client checks, on a display of its own with
# stand-in windows (xmessage, given a process id and a title): it takes only
# a window of the process with the title asked, never one the check answered
# before even while that one still shows, and answers the box it found, not
# the window that has the focus. A failing check pictures the screen and
# names the windows shown.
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

# 3. A box that stays after its answer fails the check, naming the windows.
STAY=$(stand Prompt "$A")
if (gone "$STAY" Return) > "$W/gone.out" 2>&1; then bad "a box that stayed was taken as gone"; fi
grep -q "still shows after Return" "$W/gone.out" || bad "no reason given: $(cat "$W/gone.out")"

# 4. A failing check keeps a picture of the screen and names the windows.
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

[ "$fails" -eq 0 ] || exit 1
echo "xwindows self-test passed"
