# Shared by the real-process checks (sourced): a private copy of the
# runtime tree, the processes started, clean-up and failure reports.

# Sets OUT (screenshots) and T (the private tree) and gives the check a
# home of its own in T; kills what the check started and removes T on
# exit, and fails the check when the autostart folder of the home it was
# started with changed meanwhile.
check_init() {
  OUT=$1
  mkdir -p "$OUT"
  T=$(mktemp -d)
  PIDS=()
  FAIL_LOGS=()
  STACKS=
  trap check_cleanup EXIT
  check_own_home
}

# The folder the client keeps its autostart entry in, as the environment
# names it.
autostart_folder() {
  local base=${XDG_CONFIG_HOME:-}
  case $base in /*) ;; *) base=${HOME:-/nonexistent}/.config ;; esac
  echo "$base/autostart"
}

# Names, modes, sizes and contents of what folder $1 holds ("absent").
folder_state() {
  [ -d "$1" ] || { echo absent; return 0; }
  (cd "$1" && find . -printf '%p %m %s\n' | LC_ALL=C sort &&
    find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}

# The settings page writes or removes the autostart entry under
# $XDG_CONFIG_HOME, Qt keeps caches and runtime files under the others:
# a check uses folders in T, never the tester's.
check_own_home() {
  OUTER_AUTOSTART=$(autostart_folder)
  OUTER_STATE=$(folder_state "$OUTER_AUTOSTART")
  export HOME="$T/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CACHE_HOME="$HOME/.cache" XDG_STATE_HOME="$HOME/.local/state"
  export XDG_RUNTIME_DIR="$T/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" \
    "$XDG_RUNTIME_DIR"
  chmod 0700 "$HOME" "$XDG_RUNTIME_DIR"
}

check_cleanup() {
  for p in "${PIDS[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  # A restarted program is not our child: it is known by its path.
  pkill -9 -f "^$T/bin/" 2>/dev/null || true
  # Small disks mounted in T go first, or T cannot be removed.
  if [ -n "${ZORV_OWN_MOUNTS:-}" ]; then
    awk -v t="$T/" 'index($2, t) == 1 { print $2 }' /proc/self/mounts | sort -r |
      while read -r m; do umount -l "$m" 2>/dev/null || true; done
  fi
  rm -rf "$T"
  if [ -n "${OUTER_AUTOSTART:-}" ] &&
    [ "$(folder_state "$OUTER_AUTOSTART")" != "$OUTER_STATE" ]; then
    echo "FAIL: the check changed $OUTER_AUTOSTART, outside its own home"
    exit 1
  fi
}

# Prints the reason, the windows shown and the logs named in FAIL_LOGS
# ("FILE" whole or "FILE:N" for its last N lines), keeps a picture of the
# screen as OUT/failed.png, then ends the check.
fail() {
  echo "FAIL: $*"
  local entry file lines
  if [ -n "${DISPLAY:-}" ] && [ -n "${OUT:-}" ]; then
    import -window root "$OUT/failed.png" 2>/dev/null && echo "---- screen: $OUT/failed.png"
    echo "---- windows shown"
    windows_seen
  fi
  for entry in "${FAIL_LOGS[@]}"; do
    file=${entry%:*} lines=${entry##*:}
    [ "$file" = "$entry" ] && lines=
    # Kept whole beside the screens: the lines below are only its end.
    [ -z "${OUT:-}" ] || cp "$file" "$OUT/" 2>/dev/null || true
    echo "---- $(basename "$file")"
    # Without the layout traces (xwindows.sh), which would crowd out the rest.
    if [ -n "$lines" ]; then
      grep -Ev 'zorv.start.layout: ' "$file" 2>/dev/null | tail -n "$lines" || true
    else cat "$file" 2>/dev/null || true; fi
  done
  [ -z "$STACKS" ] || { echo "---- the stacks of the process's threads"; echo "$STACKS"; }
  exit 1
}

# Prints every named window shown on the display (at most 40): id,
# process, geometry and name; the client's ($A) marked with "*".
windows_seen() {
  command -v xdotool > /dev/null || return 0
  local w pid name X Y WIDTH HEIGHT SCREEN WINDOW shown=0
  for w in $(xdotool search --onlyvisible --name '' 2>/dev/null || true); do
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    [ -n "$name" ] || continue
    shown=$((shown + 1))
    [ "$shown" -le 40 ] || break
    pid=$(xdotool getwindowpid "$w" 2>/dev/null || echo -)
    X=0 Y=0 WIDTH=0 HEIGHT=0
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null || true)"
    printf '%s %s pid %s %sx%s+%s+%s %s\n' "$([ "$pid" = "${A:-}" ] && echo '*' || echo ' ')" \
      "$w" "$pid" "$WIDTH" "$HEIGHT" "$X" "$Y" "'$name'"
  done
}

# Copies the runtime folders of RUN_DIR ($1) and the further ones named
# after it (e.g. User) into T.
copy_run_tree() {
  local run=$1 d
  shift
  for d in bin Resources Language "$@"; do cp -r "$run/$d" "$T/"; done
}

# A private copy of the runtime tree of RUN_DIR ($1) whose only user is the
# seed administrator (empty password), remembered by a global Config.ini
# that titles the client "Zorv3 Check".
seed_admin_tree() {
  copy_run_tree "$1"
  mkdir -p "$T/User/admin"
  cp "$1/User/admin/userinfo.xml" "$T/User/admin/userinfo.xml"
  printf '[Basic]\nTitle=Zorv3 Check\nLanguage=English\n[Login]\nUser=admin\n' > "$T/User/Config.ini"
}

# Waits for child $1 up to $2 s; sets RC to its exit code or "timeout"
# (and STACKS to the stacks of the process that did not end).
wait_exit() {
  local pid=$1 secs=$2
  RC=timeout
  for _ in $(seq 1 $((secs * 10))); do
    if ! kill -0 "$pid" 2>/dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; then
      RC=0; wait "$pid" || RC=$?
      return 0
    fi
    sleep 0.1
  done
  STACKS=$(thread_stacks "$pid")
}

# Prints every thread's stack of process $1 (for a process that does not
# end); prints nothing where no debugger may attach.
thread_stacks() {
  command -v gdb > /dev/null || return 0
  timeout 60 gdb -p "$1" -batch -nx -ex "set pagination off" -ex "thread apply all bt 20" 2>/dev/null |
    grep -E '^(Thread|#)' || true
}

# Waits up to $3 s for a line matching $2 in file $1.
wait_for_line() {
  for _ in $(seq 1 $(($3 * 10))); do grep -q -- "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

# How long the waits on the client's state go on (seconds): the checks keep
# the default; the waits' self-test passes a short one.
CLIENT_WAIT_SECONDS=${CLIENT_WAIT_SECONDS:-10}

# Waits up to $2 s for command $1 (evaluated) to succeed: a check reads a
# state once it is there, never after a fixed pause.
wait_until() {
  local end=$((SECONDS + $2))
  while :; do
    eval "$1" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.2
  done
}

# wait_ready PID LOG WHAT SECONDS: waits for a "ready" line in LOG while
# process PID runs; fails naming WHAT when it stops or is not ready in time.
wait_ready() {
  for _ in $(seq 1 $(($4 * 10))); do
    grep -q '^ready' "$2" && return 0
    kill -0 "$1" 2>/dev/null || fail "$3 stopped"
    sleep 0.1
  done
  fail "$3 did not get ready"
}

# Starts the device simulator on world $1, with the simulator's options
# after it (output in T/simdev.out), and waits until it listens; its pid
# goes to PIDS. The programs started after it ask its directory (serial
# and cloud-id logins, the LAN search), wherever it listens.
start_world() {
  local world=$1
  shift
  "$T/bin/simdev" "$@" "$world" > "$T/simdev.out" 2>&1 &
  PIDS+=($!)
  wait_ready $! "$T/simdev.out" "the simulator" 10
  ZORV_SIMDEV_DIRECTORY=$(awk '$1 == "directory" {print $2 ":" $3}' "$T/simdev.out")
  export ZORV_SIMDEV_DIRECTORY
}

# control LINE: sends one line to the control port of the simulator
# started by start_world and prints the first line of its answer.
control() {
  local host port
  read -r _ host port < <(grep '^control ' "$T/simdev.out")
  python3 - "$host" "$port" "$1" <<'PY'
import socket, sys
s = socket.create_connection((sys.argv[1], int(sys.argv[2])), timeout=10)
s.sendall((sys.argv[3] + "\n").encode())
print(s.makefile().readline().strip())
PY
}

# Points the catalogue DATA ($1) at the simulator started by start_world:
# each device reached by its address takes the address and port the
# simulator listens on for it, one reached otherwise (domain name, serial,
# cloud id) the port; the DDNS server of T/User/Config.ini becomes the
# simulator's directory.
point_catalogue_at_world() {
  python3 - "$1" "$T/simdev.out" "$T/User/Config.ini" <<'PY'
import os, re, sys
path, listeners, config = sys.argv[1:]
s = open(path).read()
directory = None
for line in open(listeners):
    f = line.split()
    if len(f) >= 5 and f[0] == 'device':
        s = re.sub(r'(<Device [^>]*?bIp="0"[^>]*? DevName="%s" Adress=")[^"]*(" Port=")\d+' % re.escape(f[1]),
                   r'\g<1>%s\g<2>%s' % (f[3], f[4]), s)
        s = re.sub(r'(<Device [^>]*?bIp="[1-9]"[^>]*? DevName="%s" Adress="[^"]*" Port=")\d+' % re.escape(f[1]),
                   r'\g<1>%s' % f[4], s)
    elif len(f) >= 3 and f[0] == 'directory':
        directory = f[1], f[2]
open(path, 'w').write(s)
if directory and os.path.exists(config):
    c = open(config).read()
    c = re.sub(r'(?m)^ServerIP=.*$', 'ServerIP=' + directory[0], c)
    c = re.sub(r'(?m)^ServerPort=.*$', 'ServerPort=' + directory[1], c)
    open(config, 'w').write(c)
PY
}

# root_only_catalogue DATA: writes the catalogue DATA holding only its root
# group, "Root", and no device.
root_only_catalogue() {
  cat > "$1" <<'XML'
<?xml version="1.0" encoding="UTF-8" ?>
<GlobalID ID="5" />
<OrgInfo>
    <Org ID="1" OrgID="0" OrgName="Root" OrgType="0" />
</OrgInfo>
<DeviceInfo />
XML
}

# empty_catalogue DATA [groups]: the catalogue DATA as the devices page
# leaves it once every device is deleted; with "groups", once the root
# group itself was deleted too (its groups go, the root stays).
empty_catalogue() {
  python3 - "$1" "${2:-}" <<'PY'
import re, sys
path, groups = sys.argv[1:]
s = open(path).read()
s = re.sub(r'(?s)<DeviceInfo>.*?</DeviceInfo>', '<DeviceInfo />', s)
if groups:
    s = re.sub(r'(?s)(<Org [^>]*OrgID="0"[^>]*?)>.*?</Org>(\s*</OrgInfo>)', r'\1 />\2', s, count=1)
open(path, 'w').write(s)
PY
}

# stop_client [--ended-ok]: kills the client (A) and reaps it. The client
# must still run: one that ended on its own fails the check, with its exit
# status, unless --ended-ok says that the check has already ended it.
stop_client() {
  if ! kill -0 "$A" 2>/dev/null || [ "$(ps -o stat= -p "$A" | cut -c1)" = Z ]; then
    local rc=0
    wait "$A" 2>/dev/null || rc=$?
    [ "${1:-}" = --ended-ok ] || fail "the client ended (status $rc) before the check stopped it"
    return 0
  fi
  kill -9 "$A" 2>/dev/null || true
  wait "$A" 2>/dev/null || true
}

# Starts the client in T (standard error in T/client.err with the live
# tree's traces, its layout traced on request (xwindows.sh) and the traces
# CHECK_LOG_RULES adds, a private port for its
# backup program) and logs in as the user its login dialog offers; sets A
# (its pid) and WM (its main window).
#
# CLIENT_PRELOAD, when set, is preloaded into the client alone (not into the
# tools the check runs while it starts), and the main window is waited for
# longer. libfiu's wrappers can deadlock in their own start-up: a client
# found stuck in them before its main window is started once more, said so;
# stuck anywhere else, the check fails with its stacks.
start_client_and_login() {
  export QT_MESSAGE_PATTERN='%{type} %{category}: %{message}'
  export QT_LOGGING_RULES="zorv.ui.live.info=true;zorv.start.layout.debug=true${CHECK_LOG_RULES:+;$CHECK_LOG_RULES}"
  local wl tries=1 stacks main_secs=20
  [ -z "${CLIENT_PRELOAD:-}" ] || tries=2 main_secs=60
  while :; do
    export ZORV_ARCHIVIST3_PORT=$((20000 + RANDOM % 12000))
    if [ -n "${CLIENT_PRELOAD:-}" ]; then
      (cd "$T" && LD_PRELOAD=$CLIENT_PRELOAD exec "$T/bin/Zorv3" > "$T/client.out" 2> "$T/client.err") &
    else
      (cd "$T" && exec "$T/bin/Zorv3" > "$T/client.out" 2> "$T/client.err") &
    fi
    A=$!
    PIDS+=("$A")
    local missing="no login dialog"
    if wl=$(window_of "$A"); then
      press_in "$wl" Return || fail "the login dialog went before its Return"
      WM=$(main_window "$A" "$wl" "$main_secs") && return 0
      missing="no main window after the login"
    fi
    kill -0 "$A" 2>/dev/null || fail "$missing: the client ended ($(tail -n 5 "$T/client.err"))"
    stacks=$(thread_stacks "$A")
    tries=$((tries - 1))
    # Where no debugger may attach, a client under a preload is taken as
    # stuck in it.
    if [ "$tries" -gt 0 ] && { [ -z "$stacks" ] || grep -q 'fiu' <<< "$stacks"; }; then
      echo "note: $missing, the client hung in libfiu's wrappers (or shows no stacks); starting it again"
      kill -9 "$A" 2>/dev/null || true
      wait "$A" 2>/dev/null || true
      continue
    fi
    fail "$missing; the client's stacks:
$stacks"
  done
}

# Runs the rest of the check in a mount namespace of its own, so that a small
# file system mounted for it (small_disk) is seen by the check and the
# processes it starts and by nothing else, and goes when they end. Call it
# first, with the check's arguments. It needs the superuser, as CI is.
own_mounts() {
  [ -n "${ZORV_OWN_MOUNTS:-}" ] && return 0
  [ "$(id -u)" -eq 0 ] || { echo "FAIL: a small disk needs the superuser"; exit 1; }
  ZORV_OWN_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
}

# Mounts a file system of $2 (as tmpfs takes it: 3m, 512k) on folder $1,
# made when missing. A full disk stands in as one filled by fill_disk.
small_disk() {
  [ -n "${ZORV_OWN_MOUNTS:-}" ] || fail "small_disk before own_mounts"
  mkdir -p "$1"
  mount -t tmpfs -o "size=$2,mode=0755" tmpfs "$1" || fail "could not mount a small disk on $1"
}

# Fills the file system of folder $1 with a file of its own ($1/.filler),
# leaving about $2 KiB free (0: full). free_disk gives the space back.
fill_disk() {
  rm -f "$1/.filler"
  local avail
  avail=$(df -k --output=avail "$1" | tail -1 | tr -d ' ')
  [ "$avail" -gt "$2" ] || return 0
  dd if=/dev/zero of="$1/.filler" bs=1k count=$((avail - $2)) status=none 2>/dev/null || true
}
free_disk() { rm -f "$1/.filler"; }
