#!/usr/bin/env bash
# Lays out a simulated terminal in a sandbox directory: the files, sysfs
# entries, sound card and stand-in commands that dorovozez expects on the
# terminal. Run it after installing into SANDBOX_DIR/usr (the simulator
# component brings the sound card).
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

# The time zone database is the host's, read-only; the terminal starts in
# its factory zone.
mkdir -p "$root/usr/share"
ln -sfn /usr/share/zoneinfo "$root/usr/share/zoneinfo"
ln -sfn ../usr/share/zoneinfo/Europe/Berlin "$root/etc/localtime"
echo Europe/Berlin > "$root/etc/timezone"

# Two backlight devices of different scales, as on a terminal with a
# separate key-light controller; the other three the program knows are absent.
for device in backlight_lcd:255 backlight_leds:100; do
  name=${device%%:*} max=${device##*:}
  mkdir -p "$root/sys/class/backlight/$name"
  echo "$max" > "$root/sys/class/backlight/$name/max_brightness"
  echo "$max" > "$root/sys/class/backlight/$name/brightness"
done
# The tractor's lights are off; the TECU program is enabled.
echo 0 > "$root/mnt/data/qeltecu/light"
echo 1 > "$root/mnt/data/qeltecu/enabled"

# CAN bus termination is on (the GPIO is active low), the start-up wizard
# has run, and the VT application has cached two object pools.
mkdir -p "$root/sysdev/gpio/CAN1_TERM" "$root/mnt/data/qostartupwizard"
echo 0 > "$root/sysdev/gpio/CAN1_TERM/value"
echo 1 > "$root/mnt/data/dorovozez/can0_termination"
echo 1 > "$root/mnt/data/qostartupwizard/startup_done"
for pool in sprayer-ws0.iop seeder-ws1.iop; do
  head -c 4096 /dev/zero > "$root/var/cache/vqel/$pool"
done
touch "$root/var/cache/vqel/.keep"

# The sound card: ALSA reads only the sandbox's configuration, in which card
# 0 is the simulated card with the terminal's mixer controls.
plugin=$(find "$root/usr" -name 'libasound_module_ctl_dorovozez_testcard.so' 2>/dev/null | head -n 1)
if [[ -n "$plugin" ]]; then
  mkdir -p "$root/var/lib/simulated-soundcard"
  cat > "$root/etc/asound.conf" <<EOT
ctl.hw {
	@args [ CARD ]
	@args.CARD { type string default "0" }
	type dorovozez_testcard
}
ctl_type.dorovozez_testcard {
	lib "$plugin"
}
EOT
  cat > "$root/var/lib/simulated-soundcard/card" <<EOT
PCM Playback Volume;int;2;0;255;200,200
PCM Playback Switch;bool;2;0;1;1,1
Capture Volume;int;2;0;63;40,40
Capture Switch;bool;2;0;1;1,1
EOT
fi

# The operator's manual in four languages, where the manual package puts it.
python3 "$top/scripts/make-sample-manuals.py" "$root" >/dev/null
