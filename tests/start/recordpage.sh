# Shared by the recorded-video page's real-process checks (sourced after
# checkrun.sh): screen grabs, clicks, and the positions the page traces in
# the zorv.ui.record category (the caller sets LOG).
shot() { import -window root "$1"; }
click_at() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; }
# The last traced position of a target: "X Y" of the line matching $1.
latest_trace() { awk '/zorv.ui.record: layout trace begins/ {n = 0; delete l} {l[++n] = $0} END {for (i = 1; i <= n; i++) print l[i]}' "$LOG"; }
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
# Scrolls the search tree back to its first row.
tree_top() {
  local tx ty
  read -r tx ty < <(where "(tree row|channel box) [0-9]* [0-9]*") || return 0
  xdotool mousemove "$tx" "$ty"; sleep 0.2
  xdotool click --repeat 15 --delay 30 4
  sleep 0.3
}
# How many lines of the client's log match $1.
count_lines() { grep -c -- "$1" "$LOG" || true; }
# Closes the client's "Prompt" box (its OK is the default button), waiting
# up to 3 s for it; its screenshot is left in $T/prompt.png.
close_prompt() {
  local w
  for _ in $(seq 1 30); do
    w=$(xdotool search --onlyvisible --pid "$A" --name 'Prompt' 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && break
    sleep 0.1
  done
  [ -n "$w" ] || return 1
  sleep 0.3
  shot "$T/prompt.png"
  xdotool windowactivate --sync "$w" 2>/dev/null || true
  xdotool key --window "$w" Return
  sleep 0.5
}
# Opens the playback window with the Playback tab (a click while the client
# is still busy is tried again).
open_playback_page() {
  for _ in 1 2 3; do
    click_widget tabpage_PlayBack
    wait_for_line "$LOG" "zorv.ui.record: playback window shown" 5 && break
  done
  grep -q "zorv.ui.record: playback window shown" "$LOG" || fail "the Playback tab opened no playback window"
}
