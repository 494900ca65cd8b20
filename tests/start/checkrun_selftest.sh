#!/usr/bin/env bash
# The isolation of the real-client checks, without a display: a check gets
# a home and XDG folders inside its work folder, a write through them never
# reaches the home it was started with, a change to that home's autostart
# folder fails the check, and every check sets this up before it starts
# anything.
# Usage: checkrun_selftest.sh (from any folder).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
W=$(mktemp -d)
export W
trap 'rm -rf "$W"' EXIT
fails=0
bad() { echo "FAIL: $*"; fails=$((fails + 1)); }

entry='[Desktop Entry]
Name=ZorvClient'
outer() {  # a stand-in tester's home with an autostart entry
  rm -rf "$W/outer"
  mkdir -p "$W/outer/.config/autostart"
  echo "$entry" > "$W/outer/.config/autostart/ZorvClient.desktop"
}

# A check body run the way the checks run: sourced helper, check_init.
run_check() {
  HOME=$W/outer XDG_CONFIG_HOME=$W/outer/.config bash -c '
    set -euo pipefail
    source "$1/checkrun.sh"
    check_init "$2/shots"
    eval "$3"' check "$HERE" "$W" "$1" > "$W/out" 2>&1
}

# 1. Every folder a check uses lies in its T; writes there stay there.
outer
run_check '
  for v in HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR; do
    case ${!v} in "$T"/*) ;; *) echo "$v=${!v} is outside $T"; exit 3 ;; esac
  done
  [ "$(stat -c %a "$XDG_RUNTIME_DIR")" = 700 ] || { echo "runtime folder not 0700"; exit 3; }
  # What the settings page does with the start-with-session box cleared
  # and then set.
  rm -f "$XDG_CONFIG_HOME/autostart/ZorvClient.desktop"
  mkdir -p "$XDG_CONFIG_HOME/autostart"
  echo changed > "$XDG_CONFIG_HOME/autostart/ZorvClient.desktop"
  echo changed > ~/.config/autostart/other.desktop 2>/dev/null || true
' || bad "an isolated check failed: $(cat "$W/out")"
[ "$(cat "$W/outer/.config/autostart/ZorvClient.desktop")" = "$entry" ] ||
  bad "the outer autostart entry changed"
[ -z "$(ls "$W/outer/.config/autostart" | grep -v '^ZorvClient.desktop$')" ] ||
  bad "a file appeared in the outer autostart folder"

# 2. A check that reaches the outer home anyway fails, and says why.
outer
if run_check 'rm "$OUTER_AUTOSTART/ZorvClient.desktop"'; then
  bad "a check that removed the outer autostart entry passed"
fi
grep -q "^FAIL: the check changed $W/outer/.config/autostart" "$W/out" ||
  bad "no reason given for the outer change: $(cat "$W/out")"

# 3. A check's own failure keeps its exit status and its work folder goes.
outer
if run_check 'echo "$T" > "$W/t"; exit 7'; then bad "a failing check passed"; fi
[ ! -e "$(cat "$W/t")" ] || bad "the work folder of a failed check is left"

# 4. Every check sources the helper and calls check_init (itself or through
# seed_check) before it starts a process of the tree or copies it.
for check in "$HERE"/*_check.sh; do
  name=$(basename "$check")
  grep -qF 'source "$(dirname "$0")/checkrun.sh"' "$check" || bad "$name does not source checkrun.sh"
  init=$(grep -nE '^(check_init|seed_check) ' "$check" | head -1 | cut -d: -f1)
  first=$(grep -nE 'copy_run_tree|start_world|start_client|\$T/bin/' "$check" | head -1 | cut -d: -f1)
  [ -n "$init" ] || { bad "$name never calls check_init"; continue; }
  [ -z "$first" ] || [ "$init" -lt "$first" ] || bad "$name starts work before check_init"
done

[ "$fails" -eq 0 ] || exit 1
echo "checkrun self-test passed"
