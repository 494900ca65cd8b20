# Shared by the real-process checks (sourced).
# Prints the id of the first visible window of process $1, waiting up to $2 s.
window_of() {
  local pid=$1 secs=${2:-15} w
  for _ in $(seq 1 $((secs * 10))); do
    w=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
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
