#!/usr/bin/env bash
# Installs the i386 packages of build/packages (scripts/build-packages.sh)
# into a clean copy of the terminal's Debian userland (build/i386-install,
# made anew each time by scripts/i386-root.sh) and runs the simulator tour
# there with the installed programs: every tab shown, the IPC close
# answered, SIGTERM ending the program with status 1.
#
# apt installs the packages with nothing but their declared dependencies
# first, and every installed program must then find all its libraries; only
# after that come the tour's tools (Xvfb, xdotool, ImageMagick, D-Bus, and
# rsvg-convert for the sample manuals). The tour's sandbox (DOROVOZEZ_ROOT)
# reads the program's data through links to where the packages installed it.
# Screenshots: build/pkg-install-screenshots.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [[ ${1:-} != --inside ]]; then
  "$top/scripts/i386-root.sh" fresh "$top/build/i386-install"
  exec "$top/scripts/i386-root.sh" enter "$top/build/i386-install" scripts/test-package-install.sh --inside
fi

apt_install() {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

apt-get update -qq
echo "Installing the packages"
apt_install ./build/packages/dorovozez_*_i386.deb ./build/packages/dorovozez-simulator_*_i386.deb

plugin=$(dpkg -L dorovozez-simulator | grep '/libasound_module_ctl_dorovozez_testcard\.so$')
missing=0
for file in /usr/bin/dorovozez /usr/bin/qopdfreader /usr/bin/vqelipc-send /usr/bin/vqelipc-monitor \
  /usr/bin/demo-vt-ws /usr/bin/connman-mirror "$plugin"; do
  if ldd "$file" | grep 'not found'; then
    echo "$file misses libraries that its package does not depend on (above)" >&2
    missing=1
  fi
done
((missing == 0))

echo "Installing the tour's tools"
apt_install xvfb xauth xdotool imagemagick dbus locales-all librsvg2-bin fonts-dejavu-core

sandbox=/tmp/sandbox
mkdir -p "$sandbox/usr/bin" "$sandbox/usr/share" "$sandbox/usr/lib/dorovozez-simulator"
for dir in dorovozez zozevi dorovozez-connman-peer; do
  ln -s "/usr/share/$dir" "$sandbox/usr/share/$dir"
done
ln -s /usr/bin/connman-peer "$sandbox/usr/bin/connman-peer"
ln -s "$plugin" "$sandbox/usr/lib/dorovozez-simulator/"
scripts/prepare-sandbox.sh "$sandbox"

# The simulator's environment (scripts/simulator.sh), with the installed
# programs on PATH.
export DOROVOZEZ_ROOT=$sandbox
export PATH=$sandbox/stand-ins:$PATH
export LANG=en_GB.UTF-8 LANGUAGE=en_GB:en
export ALSA_CONFIG_PATH=$sandbox/etc/asound.conf
export DOROVOZEZ_SIMULATED_CARD=$sandbox/var/lib/simulated-soundcard/card
[[ $(command -v dorovozez) == /usr/bin/dorovozez ]]
scripts/simulator-tour.sh "$sandbox" build/pkg-install-screenshots
echo "The installed i386 packages passed the simulator tour"
