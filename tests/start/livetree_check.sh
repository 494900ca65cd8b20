#!/usr/bin/env bash
# The live device tree against the sample world, started the way
# scripts/run starts it: the simulator on the sample world, then the client
# on the seeded User tree; logged in as admin, every device of the seed
# catalogue must show its online icon within 10 s of the main window.
# Usage: livetree_check.sh RUN_DIR WORLD OUT_DIR (run by xvfb-run).
set -euo pipefail
RUN=$1
WORLD=$2
source "$(dirname "$0")/checkrun.sh"
source "$(dirname "$0")/xwindows.sh"
check_init "$3"
FAIL_LOGS=("$T/client.err:40" "$T/simdev.out:20")

# A private copy of the runtime tree with the seeded User folder.
copy_run_tree "$RUN" User
[ -s "$T/User/admin/data.xml" ] || fail "the seed administrator has no data.xml"
export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 20000))

start_world "$WORLD"

export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
export QT_LOGGING_RULES='zorv.ui.live.info=true'
(cd "$T" && exec "$T/bin/Zorv3" > "$T/client.out" 2> "$T/client.err") & A=$!; PIDS+=("$A")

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
