# Shared by scripts/run and scripts/test: install what is missing, configure
# and build. Sourced, not run.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${ZORV_BUILD_DIR:-$ROOT/build}

PACKAGES=(build-essential cmake ninja-build pkg-config ccache qtbase5-dev qtbase5-dev-tools
  libqt5sql5-sqlite qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev-tools libtinyxml-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core procps python3
  gdb)  # stacks of a process that does not end, in the real-process checks
PACKAGES+=(clang libclang-rt-14-dev)  # libFuzzer targets (tests/fuzz/run_fuzz.sh)
PACKAGES+=(faketime fiu-utils)  # a stepped wall clock and failing disk calls in the real-process checks

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

build_all() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$BUILD" --parallel "$jobs"
}
