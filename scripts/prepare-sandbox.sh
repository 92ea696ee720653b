#!/usr/bin/env bash
# Lays out a simulated terminal in a sandbox directory: the files, sysfs
# entries and stand-in commands that dorovozez expects on the terminal.
# Usage: prepare-sandbox.sh SANDBOX_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:?usage: prepare-sandbox.sh SANDBOX_DIR}
mkdir -p "$root"
root=$(cd "$root" && pwd)

put() { # put PATH CONTENT: a file of the terminal
  mkdir -p "$(dirname "$root$1")"
  printf '%s' "$2" > "$root$1"
}

# Stand-in commands, first on PATH inside the simulator.
mkdir -p "$root/stand-ins" "$root/var/log"
cp "$top/scripts/stand-ins/sudo" "$root/stand-ins/sudo"
for command in alsactl setxkbmap date sync; do
  cp "$top/scripts/stand-ins/log-only" "$root/stand-ins/$command"
done

# Identity of the terminal.
put /etc/system_version "1.4.2"$'\n'
put /sys/class/net/eth0/address "00:1a:2b:3c:4d:5e"$'\n'
put /etc/default/locale 'LANG="en_GB.UTF-8"'$'\n''LANGUAGE="en_GB:en"'$'\n'

# Directories other programs of the terminal own.
mkdir -p "$root/mnt/data/dorovozez" "$root/mnt/data/qeltecu" "$root/var/cache/vqel" \
  "$root/var/lib/qelmenu/vrm_wm_config/XID" "$root/run/vqelipc" "$root/tmp" "$root/home/root/.vqel"
