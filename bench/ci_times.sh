#!/usr/bin/env bash
# Times the README's test command as CI meets it: a fresh clone, an empty
# compiler cache, a given set of cores. Prints the time of each phase
# (install, configure, build, test), the CPU the whole run used, the load of
# the machine at start and end, and the slowest build steps.
#
#   bench/ci_times.sh [--ref REV] [--cpus 0,1] [--build-only] [--keep]
#
# --ref        what to clone (default HEAD of this checkout)
# --cpus       the cores to pin the run to (taskset list, default 0,1)
# --build-only install, configure and build, no tests
# --keep       leave the clone and its cache in place
set -euo pipefail
SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
REF=HEAD
CPUS=0,1
BUILD_ONLY=0
KEEP=0
while [ $# -gt 0 ]; do
  case "$1" in
    --ref) REF=$2; shift 2 ;;
    --cpus) CPUS=$2; shift 2 ;;
    --build-only) BUILD_ONLY=1; shift ;;
    --keep) KEEP=1; shift ;;
    *) echo "usage: $0 [--ref REV] [--cpus LIST] [--build-only] [--keep]" >&2; exit 2 ;;
  esac
done

# A clone, its build and its cache take about 4 GB; a full disk would fail
# the build half-way and the times with it.
avail_kb=$(df -Pk /tmp | awk 'NR == 2 { print $4 }')
if [ "$avail_kb" -lt $((6 * 1024 * 1024)) ]; then
  echo "less than 6 GB free in /tmp: not started" >&2
  exit 2
fi
WORK=$(mktemp -d /tmp/zorv-ci.XXXXXX)
[ "$KEEP" -eq 1 ] || trap 'rm -rf "$WORK"' EXIT
REV=$(git -C "$SRC" rev-parse "$REF")
git clone -q --no-hardlinks "$SRC" "$WORK/src"
git -C "$WORK/src" checkout -q "$REV"
mkdir -p "$WORK/ccache"

echo "revision   $REV"
echo "cores      $CPUS"
echo "load start $(cut -d' ' -f1-3 /proc/loadavg)"

# The phases are read off a trace of the unchanged script: each line carries
# the time it started, so the command CI runs is the one measured.
if [ "$BUILD_ONLY" -eq 1 ]; then
  body='source "$(dirname "$0")/common.sh"; install_missing; build_all'
  script=$WORK/src/scripts/build-only.sh
  printf '%s\n' "$body" >"$script"
else
  script=$WORK/src/scripts/test
fi
start=$EPOCHREALTIME
set +e
(
  cd "$WORK/src"
  export CCACHE_DIR=$WORK/ccache
  exec taskset -c "$CPUS" bash -c '
    trap "times >$2" EXIT
    exec 9>"$1"; BASH_XTRACEFD=9; PS4="+[\$EPOCHREALTIME] "; set -x
    source "$0"' "$script" "$WORK/trace" "$WORK/times"
) >"$WORK/log" 2>&1
rc=$?
set -e
end=$EPOCHREALTIME
echo "load end   $(cut -d' ' -f1-3 /proc/loadavg)"

# First traced line of each phase's command; the end closes the last phase.
stamp() { grep -m1 -E "^\++\[[0-9.]+\] $1" "$WORK/trace" | sed -E 's/^\++\[([0-9.]+)\].*/\1/' || true; }
t_conf=$(stamp 'cmake -S')
t_build=$(stamp 'cmake --build')
t_test=$(stamp 'ctest')
[ -n "$t_test" ] || t_test=$end
secs() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%7.0f s  (%d min %02d s)\n", b - a, (b - a) / 60, (b - a) % 60 }'; }
printf 'install   '; secs "$start" "${t_conf:-$end}"
[ -z "$t_conf" ] || { printf 'configure '; secs "$t_conf" "${t_build:-$end}"; }
[ -z "$t_build" ] || { printf 'build     '; secs "$t_build" "$t_test"; }
[ "$BUILD_ONLY" -eq 1 ] || { printf 'test      '; secs "$t_test" "$end"; }
printf 'total     '; secs "$start" "$end"
if [ -s "$WORK/times" ]; then
  # `times`: the shell's own, then its children's user and system CPU.
  echo "cpu (user, system of all processes): $(sed -n 2p "$WORK/times")"
fi
log=$WORK/src/build/.ninja_log
if [ -f "$log" ]; then
  echo "build steps $(grep -vc '^#' "$log") (lines of .ninja_log; a failed build has fewer)"
  echo "slowest build steps (s):"
  # (head leaves sort writing into a closed pipe: not a failure here)
  grep -v '^#' "$log" | awk '{ printf "%8.1f  %s\n", ($2 - $1) / 1000, $4 }' | sort -rn | head -12 || true
fi
if [ -d "$WORK/src/build" ]; then
  echo "ccache: $(CCACHE_DIR=$WORK/ccache ccache -s 2>/dev/null | grep -E 'Hits|Misses' | tr -s ' ' | paste -sd';' || true)"
fi
if [ "$BUILD_ONLY" -eq 0 ]; then
  grep -E 'tests passed|tests failed|Total Test time' "$WORK/log" || true
  grep -E '^\s+[0-9]+ - ' "$WORK/log" || true
fi
echo "exit      $rc"
[ "$KEEP" -eq 0 ] || echo "kept      $WORK"
exit $rc
