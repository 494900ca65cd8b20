# Shared by the real-process checks that start from the seed
# administrator's catalogue (sourced after checkrun.sh).

# seed_check OUT_DIR RUN_DIR: check_init with OUT_DIR; LOG, the client's
# standard error, and its last lines and the simulator's shown on failure;
# the screenshots of an earlier run removed; RUN_DIR's runtime tree with
# its User folder copied into T; DATA, the administrator's catalogue.
seed_check() {
  check_init "$1"
  LOG=$T/client.err
  FAIL_LOGS=("$LOG:60" "$T/simdev.out:20")
  rm -f "$OUT"/*.png
  copy_run_tree "$2" User
  DATA=$T/User/admin/data.xml
  [ -s "$DATA" ] || fail "the seed administrator has no data.xml"
}

# dev_id NAME: the catalogue's id of device NAME.
dev_id() { sed -n "s/.*<Device ID=\"\([0-9]*\)\" .*DevName=\"$1\".*/\1/p" "$DATA"; }

# record_world DST: the check's world ($WORLD) copied to DST with the
# recordings of today that the plan on standard input gives (recordworld.py
# says how a plan reads).
record_world() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/recordworld.py" "$WORLD" "$1" "${TODAY:-$(date +%F)}"
}
