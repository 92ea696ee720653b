#!/usr/bin/env bash
# Installs Debian's ConnMan daemon and the network tools that the tests
# against the real daemon use, without ever letting that daemon run on this
# machine: started on the host it would take over the host's network.
#
# Safe to run again. Only what is missing is installed. While apt runs, a
# policy-rc.d that refuses every service start stands in (an existing one is
# kept aside and put back afterwards); afterwards the service is disabled
# and masked where systemd is in charge, and a connmand that started anyway
# is stopped at once.
set -euo pipefail

packages=(connman ethtool iproute2 dnsmasq-base util-linux)

if [[ $(id -u) -ne 0 ]]; then
  sudo=sudo
else
  sudo=
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

policy=/usr/sbin/policy-rc.d
kept_policy=

restore_policy() {
  if [[ -n $kept_policy ]]; then
    $sudo mv -f "$kept_policy" "$policy"
  else
    $sudo rm -f "$policy"
  fi
}

if ((${#missing[@]} > 0)); then
  if [[ -e $policy ]]; then
    kept_policy=$($sudo mktemp /usr/sbin/policy-rc.d.kept.XXXXXX)
    $sudo cp -p "$policy" "$kept_policy"
  fi
  trap restore_policy EXIT
  printf '#!/bin/sh\n# No service may start while the ConnMan tools are installed.\nexit 101\n' \
    | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"

  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

  restore_policy
  trap - EXIT
fi

# The service must never start at boot: disabled and masked wherever
# systemd is installed, stopped at once where systemd runs the machine, and
# changed offline (--root) where it does not.
if command -v systemctl >/dev/null; then
  if [[ -d /run/systemd/system ]]; then
    $sudo systemctl disable --now connman.service connman-wait-online.service >/dev/null 2>&1 || true
    $sudo systemctl mask connman.service >/dev/null 2>&1 || true
  else
    $sudo systemctl --root=/ disable connman.service connman-wait-online.service >/dev/null 2>&1 || true
    $sudo systemctl --root=/ mask connman.service >/dev/null 2>&1 || true
  fi
fi

# The tests start connmand themselves, in namespaces of their own; one
# running in this script's network namespace owns the host's network and
# must go.
host_net=$(readlink /proc/self/ns/net)
for pid in $(pgrep -x connmand || true); do
  if [[ $(readlink "/proc/$pid/ns/net" 2>/dev/null) == "$host_net" ]]; then
    echo "Stopping connmand $pid, which runs on the host's network"
    $sudo kill "$pid" || true
  fi
done

command -v connmand >/dev/null || [[ -x /usr/sbin/connmand ]]
