#!/usr/bin/env bash
# The main window on a 1024x768 screen, narrower than the window's default
# width: it opens inside the screen, everything in its title strip, tab row
# and status strip lies on the screen without overlapping, full screen and
# maximise come back to the same place, each page keeps the window inside
# the screen, and the close button, found where the window draws it, ends
# the client.
# Usage: smallscreen_check.sh RUN_DIR OUT_DIR (run by xvfb-run on 1024x768).
set -euo pipefail
RUN=$1
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$2"
FAIL_LOGS=("$T/client.err:40")
LOG=$T/client.err  # the layout traces (xwindows.sh) are read from it

read -r SW SH < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
[ "$SW $SH" = "1024 768" ] || fail "the screen is ${SW}x$SH, not 1024x768"

# The main window's place: sets WX WY WW WH.
geometry() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$WM")"
  WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT
}
# The main window lies wholly on the screen.
on_screen() {
  geometry
  [ "$WX" -ge 0 ] && [ "$WY" -ge 0 ] && [ $((WX + WW)) -le "$SW" ] && [ $((WY + WH)) -le "$SH" ]
}
# The main window stands at "X Y W H" $1.
placed_at() { geometry; [ "$WX $WY $WW $WH" = "$1" ]; }

# box_inside NAME BOX: the traced box "X Y W H" lies on the screen and in
# the main window.
box_inside() {
  local x y w h
  read -r x y w h <<< "$2"
  [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || fail "$1 has no size: $2"
  [ "$x" -ge "$WX" ] && [ "$y" -ge "$WY" ] && [ $((x + w)) -le $((WX + WW)) ] &&
    [ $((y + h)) -le $((WY + WH)) ] || fail "$1 at $2 leaves the main window $WX $WY ${WW}x$WH"
  [ $((x + w)) -le "$SW" ] && [ $((y + h)) -le "$SH" ] || fail "$1 at $2 leaves the screen"
}
# left_of NAME1 BOX1 NAME2 BOX2: box 1 ends at or before box 2 begins.
left_of() {
  local x1 w1 x2
  read -r x1 _ w1 _ <<< "$2"
  read -r x2 _ _ _ <<< "$4"
  [ $((x1 + w1)) -le "$x2" ] || fail "$1 ($2) overlaps $3 ($4)"
}
# The traced box of widget PATH in the main window, waiting for it.
box_of() { wait_widget "CMainWidget/(.*/)?$1" 10 || fail "no $1 in the main window"; }

copy_run_tree "$RUN" User
CHECK_LOG_RULES="zorv.ui.main.info=true"
start_client_and_login

# The main window: the client's largest visible top-level window at least
# 600 high (its minimum is 700; the login dialog is smaller). Its panes'
# native windows bear its name but are its children, not the root's.
top_level() {  # read whole first: a pipe into grep -q may cut xwininfo short
  local info
  info=$(xwininfo -id "$1" -tree 2>/dev/null) || return 1
  grep -q 'Parent window id: .*(the root window)' <<< "$info"
}
find_main() {
  local best=0 c WIDTH HEIGHT X Y SCREEN WINDOW
  WM=
  for c in $(xdotool search --all --onlyvisible --pid "$A" 2>/dev/null || true); do
    top_level "$c" || continue
    eval "$(xdotool getwindowgeometry --shell "$c" 2>/dev/null || true)"
    if [ "$HEIGHT" -ge 600 ] && [ $((WIDTH * HEIGHT)) -gt "$best" ]; then
      best=$((WIDTH * HEIGHT)) WM=$c
    fi
  done
  [ -n "$WM" ]
}
wait_until find_main 20 || fail "no main window"

# 1. The window opens inside the screen.
wait_until on_screen 20 || fail "the main window opened at $WX,$WY ${WW}x$WH on a ${SW}x$SH screen"
wait_widget "CDisplayWidget" 20 > /dev/null || fail "the live page is not shown"
OPENED="$WX $WY $WW $WH"
import -window root "$OUT/opened.png"
echo "ok: the main window opened at $WX,$WY ${WW}x$WH"

# 2. The title strip, the tab row and the status strip: on the screen, in
#    the window, in order and apart.
LOGO=$(box_of TextLogoWidget)
MENU=$(box_of m_KeyMenu)
MINI=$(box_of Minibtn)
MAX=$(box_of maxBtn)
CLOSE=$(box_of closeBtn)
FULL=$(box_of m_btnFullScreen)
GAUGE=$(box_of Loadgauge)
for name in LOGO MENU MINI MAX CLOSE FULL GAUGE; do box_inside "$name" "${!name}"; done
left_of logo "$LOGO" "system-menu key" "$MENU"
left_of "system-menu key" "$MENU" minimise "$MINI"
left_of minimise "$MINI" maximise "$MAX"
left_of maximise "$MAX" close "$CLOSE"
LAST_TAB=
for tab in tabpage_Monitor tabpage_PlayBack tabpage_PersonnelManage tabpage_DevManage \
  tabpage_BusinessManage tabpage_SystemManage; do
  b=$(box_of "$tab")
  box_inside "$tab" "$b"
  [ -z "$LAST_TAB" ] || left_of "the tab before $tab" "$LAST_TAB" "$tab" "$b"
  LAST_TAB=$b
done
left_of "the last tab" "$LAST_TAB" "full screen" "$FULL"
# Nothing the window shows (the pane toolbar's page arrows included) ends
# past its right or bottom edge. The notice ticker's text runs through its
# strip and is cut by it on purpose: the strip itself is held to the rule.
OUTSIDE=$(awk -v r=$((WX + WW)) -v b=$((WY + WH)) '$3 == "widget" && $4 ~ /^CMainWidget(\/|$)/ &&
  $4 !~ /\/m_alarmNoticeBar\/QLabel$/ &&
  $7 > 0 && $8 > 0 && ($5 + $7 > r || $6 + $8 > b) {print $4, $5, $6, $7, $8}' "$T/layout.txt")
[ -z "$OUTSIDE" ] || fail "past the window's edges: $OUTSIDE"
SHOWN=$(grep -c ' widget CMainWidget' "$T/layout.txt" || true)
[ "$SHOWN" -gt 20 ] || fail "only $SHOWN widgets of the main window traced"
echo "ok: the title strip, the tabs, full screen and the processor gauge lie on the screen, apart;" \
  "none of the window's $SHOWN widgets ends past its edges"

# 3. Full screen covers the screen; leaving it brings the window back.
click_box "$FULL"
wait_until 'placed_at "0 0 $SW $SH"' 10 || fail "full screen at $WX,$WY ${WW}x$WH"
xdotool mousemove $((SW / 2)) 1; sleep 0.2; xdotool mousemove $((SW / 2)) 2
strip_shown() { layout_trace; FULL_ON=$(widget_box "CMainWidget/(.*/)?m_btnFullScreen"); [ -n "$FULL_ON" ]; }
wait_until strip_shown 10 || fail "the pointer at the top did not show the title strip"
box_inside "full screen (exit)" "$FULL_ON"
import -window root "$OUT/fullscreen-strip.png"
click_box "$FULL_ON"
wait_until 'placed_at "$OPENED"' 10 || fail "after full screen at $WX,$WY ${WW}x$WH, not $OPENED"
echo "ok: full screen and back to $OPENED"

# 4. Maximise fills the screen; the second click restores the window.
click_box "$MAX"
wait_until 'placed_at "0 0 $SW $SH"' 10 || fail "maximised at $WX,$WY ${WW}x$WH"
MAX_ON=$(box_of maxBtn)
box_inside "maximise (restore)" "$MAX_ON"
click_box "$MAX_ON"
wait_until 'placed_at "$OPENED"' 10 || fail "restored at $WX,$WY ${WW}x$WH, not $OPENED"
echo "ok: maximise and back to $OPENED"

# 5. Every page keeps the window where it was.
pages_shown() { grep -c "page shown: " "$T/client.err" || true; }
for tab in tabpage_PersonnelManage tabpage_DevManage tabpage_BusinessManage \
  tabpage_SystemManage tabpage_Monitor; do
  before=$(pages_shown)
  click_box "$(box_of "$tab")"
  wait_until '[ "$(pages_shown)" -gt "$before" ]' 10 || fail "the $tab tab showed no page"
  layout_trace  # the page is laid out once the client answers
  wait_until 'placed_at "$OPENED"' 5 || fail "the $tab tab moved the window to $WX,$WY ${WW}x$WH"
  import -window root "$OUT/page-$tab.png"
done
echo "ok: every page keeps the window at $OPENED"

# 6. The close button where the window draws it asks the shutdown question.
import -window root "$OUT/before-close.png"
click_box "$(box_of closeBtn)"
WT=$(new_window "$A" '^Prompt$' 10) || fail "the close button asked nothing"
import -window root "$OUT/close-question.png"
OK=$(wait_widget m_OKBtn 10) || fail "the shutdown question has no OK"
# Its OK, within the question's window found above.
read -r ox oy _ _ <<< "$OK"
eval "$(xdotool getwindowgeometry --shell "$WT" | sed 's/^/Q/')"
[ "$ox" -ge "$QX" ] && [ "$ox" -lt $((QX + QWIDTH)) ] && [ "$oy" -ge "$QY" ] &&
  [ "$oy" -lt $((QY + QHEIGHT)) ] || fail "the OK at $OK lies outside the question $WT"
click_box "$OK"
wait_exit "$A" 60
[ "$RC" = 0 ] || fail "the close ended with $RC"
echo "small screen checks passed"
