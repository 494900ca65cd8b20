#!/usr/bin/env bash
# The pane finder, without a display: stand-in xdotool and xwininfo on PATH
# show a four-pane grid. The finder waits for the grid while the window list
# fails (a window going away while xdotool lists them) or the grid is not
# mapped yet, and gives up with what it saw once its wait is over.
# Usage: panes_selftest.sh (from any folder).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
fails=0
bad() { echo "FAIL: $*"; fails=$((fails + 1)); }

mkdir -p "$W/bin"
# xdotool fails its first $FAIL_LISTS calls, as it does on BadWindow.
cat > "$W/bin/xdotool" <<'SH'
#!/usr/bin/env bash
n=$(($(cat "$W/lists" 2>/dev/null || echo 0) + 1)); echo "$n" > "$W/lists"
if [ "$n" -le "$FAIL_LISTS" ]; then
  echo "X Error of failed request:  BadWindow (invalid Window parameter)" >&2; exit 1
fi
printf '%d\n' 0x400001 0x400002 0x400003 0x400004 0x400005
SH
# xwininfo shows the grid's four panes from its $MAP_AFTER-th call on
# (before that only the main window is mapped).
cat > "$W/bin/xwininfo" <<'SH'
#!/usr/bin/env bash
n=$(($(cat "$W/trees" 2>/dev/null || echo 0) + 1)); echo "$n" > "$W/trees"
echo "  Root window id: 0x2b (the root window) (has no name)"
echo "     0x400001 \"Zorv\": (\"zorv\" \"Zorv\")  1200x800+0+0  +0+0"
[ "$n" -ge "$MAP_AFTER" ] || exit 0
echo "        0x400003 (has no name): ()  300x200+300+0  +300+40"
echo "        0x400002 (has no name): ()  300x200+0+0  +0+40"
echo "        0x400005 (has no name): ()  300x200+300+200  +300+240"
echo "        0x400004 (has no name): ()  300x200+0+200  +0+240"
SH
chmod +x "$W/bin/xdotool" "$W/bin/xwininfo"

# Lists the panes as a check does: errexit and pipefail on, in a process
# substitution. Prints the number found, then the first.
find_panes() {
  rm -f "$W/lists" "$W/trees"
  W=$W FAIL_LISTS=$1 MAP_AFTER=$2 PANES_WAIT=${3:-15} PATH="$W/bin:$PATH" bash -c '
    set -euo pipefail
    A=1
    source "$1/panes.sh"
    mapfile -t P < <(panes 4)
    echo "${#P[@]}"
    echo "${P[0]:-}"' check "$HERE"
}

# 1. The grid is there: the four panes, top row first, left to right.
out=$(find_panes 0 1)
[ "$out" = $'4\n0 40 300 200' ] || bad "a mapped grid: $out"
# 2. The window list fails twice before it succeeds.
out=$(find_panes 2 1)
[ "$(head -n 1 <<< "$out")" = 4 ] || bad "a failing window list: $out"
# 3. The grid maps only on the third look.
out=$(find_panes 0 3)
[ "$(head -n 1 <<< "$out")" = 4 ] || bad "a grid mapped late: $out"
# 4. A grid that never comes: the wait ends, and no pane is made up.
out=$(find_panes 0 1000 1)
[ "$(head -n 1 <<< "$out")" = 0 ] || bad "no grid: $out"

[ "$fails" = 0 ] || exit 1
echo "ok: the pane finder waits for the grid"
