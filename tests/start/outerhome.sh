#!/usr/bin/env bash
# Runs a check (the command after FOLDER) in a stand-in tester's home made
# in FOLDER, holding an autostart entry of the client: a check that reaches
# outside its own home changes it, and checkrun.sh then fails the check.
# Usage: outerhome.sh FOLDER COMMAND...
set -euo pipefail
home=$1
shift
rm -rf "$home"
mkdir -p "$home/.config/autostart"
printf '[Desktop Entry]\nType=Application\nName=ZorvClient\nExec="/opt/tester/Zorv3"\n' \
  > "$home/.config/autostart/ZorvClient.desktop"
export HOME=$home XDG_CONFIG_HOME=$home/.config
exec "$@"
