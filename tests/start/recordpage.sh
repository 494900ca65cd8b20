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
# the rows in view again).
wait_where() {
  local p k=0 steps=0 tx ty
  for _ in $(seq 1 $(($2 * 10))); do
    p=$(where "$1")
    if [ -n "$p" ]; then echo "$p"; return 0; fi
    k=$((k + 1))
    if [ $((k % 10)) = 0 ] && read -r tx ty < <(where "(tree row|channel box|local row [0-9]*) [0-9]* [0-9]*"); then
      xdotool mousemove "$tx" "$ty"; sleep 0.2
      if [ "$steps" -lt 15 ]; then
        xdotool click 5; steps=$((steps + 1))
      else
        xdotool click --repeat 15 --delay 30 4; steps=0
      fi
    fi
    sleep 0.1
  done
  return 1
}
