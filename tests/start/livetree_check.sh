#!/usr/bin/env bash
# The live device tree against the sample world, started the way
# scripts/run starts it: the simulator on the sample world, then the client
# on the seeded User tree; logged in as admin, every device of the seed
# catalogue must show its online icon within 10 s of the main window.
# Usage: livetree_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
OUT=$3
mkdir -p "$OUT"
T=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  rm -rf "$T"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "---- client log"; tail -n 40 "$T/client.err" 2>/dev/null || true
  echo "---- simulator log"; tail -n 20 "$T/simdev.out" 2>/dev/null || true
  exit 1
}

# A private copy of the runtime tree with the seeded User folder.
cp -r "$RUN/bin" "$RUN/Resources" "$RUN/Language" "$RUN/User" "$T/"
[ -s "$T/User/admin/data.xml" ] || fail "the seed administrator has no data.xml"
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 20000))

"$T/bin/simdev" "$WORLD" > "$T/simdev.out" 2>&1 & S=$!; PIDS+=("$S")
for _ in $(seq 1 100); do
  grep -q '^ready' "$T/simdev.out" && break
  kill -0 "$S" 2>/dev/null || fail "the simulator stopped (its ports taken?)"
  sleep 0.1
done
grep -q '^ready' "$T/simdev.out" || fail "the simulator did not get ready"

export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
export QT_LOGGING_RULES='zorv.ui.live.info=true'
(cd "$T" && exec "$T/bin/Zorv3" > "$T/client.out" 2> "$T/client.err") & A=$!; PIDS+=("$A")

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
WL=$(window_of "$A") || fail "no login dialog"
xdotool windowfocus --sync "$WL" 2>/dev/null || xdotool windowfocus "$WL"
sleep 0.3
xdotool key --clearmodifiers Return
WM=
for _ in $(seq 1 150); do
  WM=$(xdotool search --onlyvisible --pid "$A" 2>/dev/null | grep -vx "$WL" | head -n 1 || true)
  [ -n "$WM" ] && break
  sleep 0.1
done
[ -n "$WM" ] || fail "no main window after the login"

mapfile -t NAMES < <(sed -n 's/.*<Device .*DevName="\([^"]*\)".*/\1/p' "$T/User/admin/data.xml")
[ "${#NAMES[@]}" -gt 0 ] || fail "no devices in the seed catalogue"
missing=()
for _ in $(seq 1 100); do
  missing=()
  for n in "${NAMES[@]}"; do
    grep -q "^info zorv.ui.live: device $n online\$" "$T/client.err" || missing+=("$n")
  done
  [ "${#missing[@]}" = 0 ] && break
  sleep 0.1
done
import -window root "$OUT/livetree.png"
[ "${#missing[@]}" = 0 ] || fail "not online within 10 s: ${missing[*]}"
echo "ok: ${#NAMES[@]} devices online in the tree (screenshot $OUT/livetree.png)"
