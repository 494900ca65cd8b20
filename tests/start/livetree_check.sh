#!/usr/bin/env bash
# The live device tree against the sample world, started the way
# scripts/run starts it: the simulator on the sample world, then the client
# on the seeded User tree; logged in as admin, every device of the seed
# catalogue must show its online icon within 10 s of the main window. The
# simulator listens on ports of its own: the catalogue and the directory
# the client asks are pointed at them.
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
start_world "$WORLD" --ephemeral
point_catalogue_at_world "$T/User/admin/data.xml"
start_client_and_login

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

# Every device deleted (the catalogue as the devices page leaves it) and
# the client started again: the tree still shows its Root row, alone.
LOG=$T/client.err  # the layout traces (xwindows.sh) are read from it
kill -9 "$A"
wait "$A" 2>/dev/null || true
empty_catalogue "$T/User/admin/data.xml"
grep -q '<Device ' "$T/User/admin/data.xml" && fail "the catalogue still holds a device"
start_client_and_login
ROOT=$(wait_item m_devTreeView Root 20) || {
  import -window root "$OUT/livetree-emptied-noroot.png"
  fail "no Root row in the live tree of an emptied catalogue: $(grep ' item .*m_devTreeView ' "$T/layout.txt" || true)"
}
ROWS=$(awk '$3 == "item" && $4 ~ /(^|\/)m_devTreeView$/' "$T/layout.txt" | wc -l)
import -window root "$OUT/livetree-emptied.png"
[ "$ROWS" = 1 ] || fail "the emptied tree shows $ROWS rows: $(grep ' item .*m_devTreeView ' "$T/layout.txt")"
echo "ok: an emptied catalogue shows its Root row alone at $ROOT (screenshot $OUT/livetree-emptied.png)"
