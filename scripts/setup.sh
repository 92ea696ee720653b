#!/usr/bin/env bash
# Installs everything dorovozez needs to build, run, test, benchmark and
# package on Debian 12. Inside the i386 root (scripts/i386-root.sh passes
# --in-i386-root) it leaves out what only the host uses: making roots,
# checking packages and fuzzing. Safe to run again: it installs only what is
# missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config git clang-format
  libgtkmm-2.4-dev libconfig++-dev libdbus-1-dev libasound2-dev libeasyloggingpp-dev
  libpoppler-glib-dev
  # run time
  tzdata
  # tests and benchmarks
  libgtest-dev googletest libbenchmark-dev libxtst-dev
  xvfb xauth x11-utils x11-xkb-utils xdotool dbus locales-all
  python3-dbus python3-gi libglib2.0-bin
  # Debian packages
  debhelper dpkg-dev
  # artwork generation and screenshots
  python3 librsvg2-bin imagemagick fonts-dejavu-core fontconfig
)
if [[ ${1:-} != --in-i386-root ]]; then
  packages+=(
    # the i386 root, and checking the packages built in it
    debootstrap lintian
    # fuzzing (scripts/fuzz.sh): clang with libFuzzer and the sanitizer runtimes
    clang libclang-rt-dev
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  if [[ $(id -u) -ne 0 ]]; then
    sudo=sudo
  else
    sudo=
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# ConnMan for the tests against the real daemon, installed so that it never
# starts on (and takes over) this machine's network.
"$(dirname "$0")/install-connman.sh"
