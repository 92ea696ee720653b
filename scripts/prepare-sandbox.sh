#!/usr/bin/env bash
# Lays out a simulated terminal in a sandbox directory: the files, sysfs
# entries and stand-in commands that dorovozez expects on the terminal.
# Usage: prepare-sandbox.sh SANDBOX_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${1:?usage: prepare-sandbox.sh SANDBOX_DIR}
mkdir -p "$root"
root=$(cd "$root" && pwd)

# The terminal's own files: identity, locale, factory VT settings; a
# terminal in service has its settings file made from the factory one.
cp -R "$top/scripts/sandbox-files/." "$root/"
mkdir -p "$root/home/root/.vqel"
cp "$root/home/root/vtconfig_default" "$root/home/root/.vqel/vt.config"

# Stand-in commands, first on PATH inside the simulator.
mkdir -p "$root/stand-ins" "$root/var/log"
cp "$top/scripts/stand-ins/sudo" "$root/stand-ins/sudo"
for command in alsactl setxkbmap date sync; do
  cp "$top/scripts/stand-ins/log-only" "$root/stand-ins/$command"
done

# Directories other programs of the terminal own.
mkdir -p "$root/mnt/data/dorovozez" "$root/mnt/data/qeltecu" "$root/var/cache/vqel" \
  "$root/var/lib/qelmenu/vrm_wm_config/XID" "$root/run/vqelipc" "$root/tmp"
