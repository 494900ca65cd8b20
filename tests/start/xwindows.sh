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
