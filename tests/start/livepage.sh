# Shared by the live page's real-process checks (sourced after checkrun.sh):
# the simulator for the seed catalogue and its control port, the geometry
# of the side panel's tree read from the X windows and the screen's pixels,
# the tree's name filter, the video panes and whether they play.

# Starts the simulator on world $1 on ports of its own, so that another run
# of the sample world on this machine is not reached instead, and points
# the catalogue $2's devices (by address and port) at it.
start_world_for_catalogue() {
  start_world "$1" --ephemeral
  point_catalogue_at_world "$2"
}

# Sends one line to the simulator's control port; fails the check unless
# the answer starts with OK, which goes to CTL_ANSWER.
ctl() {
  local host port
  read -r _ host port < <(grep '^control ' "$T/simdev.out")
  exec 7<> "/dev/tcp/$host/$port" || fail "no control port at $host:$port"
  printf '%s\n' "$*" >&7
  read -r CTL_ANSWER <&7
  exec 7>&- 7<&-
  [[ $CTL_ANSWER == OK* ]] || fail "control '$*' answered: $CTL_ANSWER"
}

shot() { import -window root "$1"; }
# The number of streams the simulator runs for device $1.
streams_of() { ctl "streams $1"; echo "$CTL_ANSWER" | awk '{print $2}'; }
# The ids of the client's visible windows (A is its pid).
client_windows() { visible_windows "$A"; }
# pad_left: "X Y" of a point on the side panel's PTZ pad's Left key. Every
# key of the round pad is as large as the pad, masked to its sector: the
# box's centre is the centre key.
pad_left() {
  local box x y w h
  box=$(wait_widget ptzLeft 5) || fail "no Left key"
  read -r x y w h <<< "$box"
  echo "$((x + w / 6)) $((y + h / 2))"
}
# The side panel: the main window's child at its left edge, as tall as the
# display area beside it.
side_panel() {
  local best=0 c
  for c in $(xwininfo -children -id "$WM" | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
    local x y w h
    read -r w h x y < <(xwininfo -id "$c" | awk '/Width:/{w=$2} /Height:/{h=$2}
      /Absolute upper-left X:/{x=$4} /Absolute upper-left Y:/{y=$4} END{print w, h, x, y}')
    if [ "$w" -lt 400 ] && [ "$h" -gt "$best" ]; then best=$h SPX=$x SPY=$y SPW=$w SPH=$h; fi
  done
  [ "$best" -gt 0 ]
}
# True once the side panel is mapped and reads the same twice: right after
# the login its windows may not exist yet, or the main window may still be
# taking its saved size.
side_panel_settled() {
  local before
  if ! side_panel 2>/dev/null; then
    # The window found at the login may have been made anew since: find the
    # main window again for the next try.
    WM=$(main_window "$A" "" 1) || true
    return 1
  fi
  before="$SPX $SPY $SPW $SPH"
  sleep 0.3
  side_panel 2>/dev/null && [ "$before" = "$SPX $SPY $SPW $SPH" ]
}
# Succeeds once the side panel is drawn the same in two grabs 0.3 s apart,
# as after a click that changed it, before its picture is taken.
panel_still() {
  PANEL_DIFF="no side panel"
  side_panel || return 1
  # From the tree's first row down (or below the filter's line when the
  # tree's top is not traced): the name filter keeps a blinking caret while
  # it holds the focus, which two grabs on a busy machine often catch in
  # both states.
  local top=${VIEW_TOP:-0}
  [ "$top" -gt 0 ] || [ -z "${FILTER_Y:-}" ] || top=$((FILTER_Y + 12))
  local at="${SPW}x$((SPH - top))+${SPX}+$((SPY + top))"
  shot "$T/panel-a.png"
  sleep 0.3
  shot "$T/panel-b.png"
  PANEL_DIFF=$(compare -metric AE -extract "$at" "$T/panel-a.png" "$T/panel-b.png" null: 2>&1)
  [ "$PANEL_DIFF" = 0 ] && return 0
  # The last two grabs that differed, and where, for a check that gives up.
  cp "$T/panel-a.png" "$OUT/unsettled-panel-a.png" 2>/dev/null || true
  cp "$T/panel-b.png" "$OUT/unsettled-panel-b.png" 2>/dev/null || true
  PANEL_DIFF="$PANEL_DIFF pixels in $(compare -extract "$at" "$T/panel-a.png" "$T/panel-b.png" \
    -compose src -highlight-color white -lowlight-color black miff:- 2>/dev/null |
    convert - -trim -format '%wx%h%O' info: 2>/dev/null)"
  return 1
}
# Prints "top-bottom" for each band of dark (text) lines in the panel's
# text column of screenshot $1, top down, relative to the panel. The column
# keeps clear of the panel's frame and of the filter's search button.
BAND_TOP=6
text_bands() {
  local cw=$((SPW * 6 / 10)) ch=$((SPH - 2 * BAND_TOP))
  convert "$1" -crop "${cw}x${ch}+$((SPX + 16))+$((SPY + BAND_TOP))" +repage -colorspace gray \
    -negate -threshold 50% -scale "1x$ch!" -depth 8 txt:- |
    awk -F'[,: ]+' -v off="$BAND_TOP" 'BEGIN{s=-1} NR>1{ink=($0 !~ /gray\(0\)|#000000/)
      if (ink && s < 0) s=$2; if (!ink && s >= 0) {print s + off "-" $2 - 1 + off; s=-1}}'
}
# The bands of the tree's rows in screenshot $1, below the name filter.
# The rows end at the first gap of more than two rows: below it lie the PTZ
# pad's controls, which may be repainted while the tree stands still.
tree_bands() {
  text_bands "$1" | awk -F- -v top="${b0%-*}" -v pitch="$PITCH" \
    '$1 >= top { if (last != "" && $1 - last > 2 * pitch) exit; print; last = $2 }'
}
# The number of rows the tree shows in screenshot $1.
tree_rows() { tree_bands "$1" | wc -l; }
# The width in pixels of the dark ink (icon and text) of tree row $2 in
# screenshot $1: a longer text makes a wider row.
row_ink_width() {
  local top=$(($(row_y "$2") - SPY - PITCH / 2 + 2))
  convert "$1" -crop "$((SPW - 24))x$((PITCH - 4))+$((SPX + 8))+$((SPY + top))" +repage \
    -colorspace gray -threshold 50% -negate -trim -format '%w' info: 2>/dev/null || echo 0
}
# The filters the client traced as applied to the tree, in log $1, one a
# line (the filter's text).
applied_filters() { sed -n "s/.*zorv.ui.live: tree filtered by '\(.*\)'\$/\1/p" "$1"; }
# Succeeds when log $1 holds more than $2 applied filters and the last one
# is $3: the client has handled the keys typed after the first $2.
filter_applied() {
  local lines
  mapfile -t lines < <(applied_filters "$1")
  [ "${#lines[@]}" -gt "$2" ] && [ "${lines[-1]}" = "$3" ]
}
# Types $1 into the tree's name filter, waits until the client traces that
# it applied it, then until the tree is drawn the same twice in a row: two
# grabs alike before the keys were handled show the old tree standing
# still. Only the rows from the root group down count: the filter above
# them, with its blinking cursor, read differently between two grabs on a
# busy machine. The root group shows under any filter: a grab with no row
# is a tree not drawn yet, never a settled one.
filter_tree() {
  local log=${LOG:-$T/client.err} want=$1 had old
  had=$(applied_filters "$log" | wc -l)
  old=$(applied_filters "$log" | tail -n 1)
  xdotool mousemove $((SPX + SPW / 3)) $((SPY + FILTER_Y)) click 1
  press_in "$WM" ctrl+a BackSpace || fail "the main window went before the filter was typed"
  [ -z "$1" ] || xdotool type --delay 20 "$1"
  # Clearing a filter that is empty already changes nothing, and is not traced.
  if [ -n "$1" ] || [ -n "$old" ]; then
    wait_until 'filter_applied "$log" "$had" "$want"' "$CLIENT_WAIT_SECONDS" || {
      shot "$OUT/unapplied-filter.png" 2>/dev/null || true
      fail "the client did not apply the filter '$1' within $CLIENT_WAIT_SECONDS s (last applied: '$(applied_filters "$log" | tail -n 1)')"
      return 1
    }
  fi
  local last= before= now end=$((SECONDS + CLIENT_WAIT_SECONDS)) grabs=0
  view_top
  # A few grabs at least, however slow each is.
  while [ "$SECONDS" -lt "$end" ] || [ "$grabs" -lt 5 ]; do
    sleep 0.2
    shot "$T/filter.png"
    grabs=$((grabs + 1))
    now=$(tree_bands "$T/filter.png" | awk -F- -v top="$VIEW_TOP" '$1 >= top' | tr '\n' ' ')
    [ -n "$now" ] && [ "$now" = "$last" ] && return 0
    before=$last last=$now
  done
  cp "$T/filter.png" "$OUT/unsettled-filter.png" 2>/dev/null || true
  fail "the tree did not settle after filtering for '$1' (last bands: $now; before them: $before)"
}
row_y() { echo $((SPY + ROW0 + $1 * PITCH)); }

# Local recordings: the size in bytes of file $1 (0 while there is none);
# grows FILE [SECONDS] succeeds once FILE has grown twice, 1 s apart, within
# SECONDS (20).
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
grows() {
  local last now seen=0
  last=$(size_of "$1")
  for _ in $(seq 1 "${2:-20}"); do
    sleep 1
    now=$(size_of "$1")
    [ "$now" -gt "$last" ] && seen=$((seen + 1))
    last=$now
    [ "$seen" -ge 2 ] && return 0
  done
  return 1
}
# The panes' tool bar: its picture buttons go by their texts.
tool_button() {
  local b
  b=$(wait_widget CPictureIcon 5 "$1") || fail "no tool bar button '$1'"
  click_box "$b"
}

# Video panes and whether they play.
source "$(dirname "${BASH_SOURCE[0]}")/panes.sh"

# VIEW_TOP: the top of the tree's first row (the root group) relative to the
# panel, from the client's traced layout (0 when it is not traced): a band
# above it is the name filter's. (ROW0 may stand on the filter's band: the
# checks' row numbers count from it.)
view_top() {
  VIEW_TOP=0
  [ -n "${LOG:-}" ] && [ -f "$LOG" ] || return 0
  layout_trace
  local x y w h
  read -r x y w h < <(item_box m_devTreeView Root) || return 0
  [ $((y - SPY)) -gt 0 ] && VIEW_TOP=$((y - SPY))
  return 0
}
# Tree rows: ROW0 the centre of the first row (the root group, under the
# name filter), PITCH the row height; both from the unfiltered tree. The
# tree may still be filling or painting right after the login.
tree_geometry() {
  wait_until side_panel_settled 20 || {
    shot "$OUT/no-side-panel.png"
    fail "no side panel in main window '$WM' (its children: $(xwininfo -children -id "$WM" 2>&1 |
      grep -o '^ *0x[0-9a-f]* [^:]*: ([^)]*) *[0-9x+-]*' | tr -s ' ' | tr '\n' ';'); the client's windows: $(
      xdotool search --onlyvisible --pid "$A" 2>/dev/null | tr '\n' ' '))"
  }
  for _ in $(seq 1 25); do
    shot "$T/tree.png"
    tree_rows_in "$T/tree.png" && return 0
    sleep 0.2
  done
  cp "$T/tree.png" "$OUT/tree-rows-failed.png" 2>/dev/null || true
  fail "tree rows not found: ${BANDS[*]}"
}
# Sets ROW0, PITCH and FILTER_Y from the bands of screenshot $1; fails (1)
# when they do not look like tree rows. The side panel's section title band
# lies flush with the panel's top, above the name filter.
tree_rows_in() {
  mapfile -t BANDS < <(text_bands "$1")
  local title_end=0
  if [ "${#BANDS[@]}" -gt 0 ] && [ "${BANDS[0]%-*}" -le $((BAND_TOP + 1)) ]; then
    title_end=${BANDS[0]#*-}
    BANDS=("${BANDS[@]:1}")
  fi
  [ "${#BANDS[@]}" -ge 3 ] || return 1
  b0=${BANDS[0]} b1=${BANDS[1]}
  ROW0=$(((${b0%-*} + ${b0#*-}) / 2)) PITCH=$(((${b1%-*} + ${b1#*-}) / 2 - ROW0))
  [ "$PITCH" -ge 12 ] && [ "$PITCH" -le 40 ] || return 1
  FILTER_Y=$(((title_end + ${b0%-*}) / 2))
}

# open_channel_one NAME ID ROW [WINDOW]: double-clicks Channel 1 of device
# NAME (ID its id) in row ROW (from 0) of the tree under the name filter
# NAME (Root, the family groups before the device's, the device, its
# channels), and waits until the client opens it into WINDOW (0-based, the
# active window; 0 when not given).
open_channel_one() {
  tree_geometry
  filter_tree "$1"
  xdotool mousemove $((SPX + SPW / 2)) "$(row_y "$3")"
  sleep 0.2
  xdotool click --repeat 2 --delay 80 1
  wait_for_line "$LOG" "open device $2 channel 0 stream [12] into window ${4:-0}\$" 10 ||
    { shot "$OUT/open-failed.png"; fail "a double click on $1 Channel 1 opened nothing"; }
}
# Makes window $1 (0-based, of the four) the active one: an open moves the
# active window on to the next one.
activate_window() {
  local panes
  mapfile -t panes < <(panes 4)
  [ "${#panes[@]}" = 4 ] || fail "expected 4 panes, saw ${#panes[@]}"
  click_box "${panes[$1]}"
}
# Double-clicks nb-dvr's Channel 1 (NB is nb-dvr's id; Root, Netbridge,
# nb-dvr, its channels) and waits until the client opens it into window 1.
open_nb_dvr_channel_one() { open_channel_one nb-dvr "$NB" 3; }
# The same, then waits until it plays there: P4 holds the four panes' boxes,
# px py pw ph window 1's.
play_nb_dvr_channel_one() {
  open_nb_dvr_channel_one
  mapfile -t P4 < <(panes 4)
  [ "${#P4[@]}" = 4 ] || fail "expected 4 panes at start, saw ${#P4[@]}"
  picture_moves playing "${P4[0]}" || fail "nb-dvr Channel 1: no moving picture in window 1"
  read -r px py pw ph <<< "${P4[0]}"
}
