#!/usr/bin/env bash
# The terminal's own userland, a 32-bit x86 Debian 12, as a chroot under the
# build tree, in which dorovozez is built, tested and packaged for i386.
#
#   i386-root.sh run [COMMAND [ARG...]]
#       Runs COMMAND (default: an interactive shell) in the development root
#       (build/i386-root) with the project's packages installed by
#       scripts/setup.sh, in the source tree, which is at the same path
#       inside as outside.
#   i386-root.sh fresh DIR
#       Lays a new copy of the bare Debian root (nothing of the project's
#       installed) at DIR, for installing packages into a clean system.
#   i386-root.sh enter DIR COMMAND [ARG...]
#       Runs COMMAND in the root at DIR, as `run` does.
#
# The bare root is made once by debootstrap from the machine's own Debian
# mirror (build/i386-base, complete when its stamp file exists) and reused;
# the development root is a copy of it and is reused too. Downloaded
# packages are kept in build/i386-apt-archives for every root.
#
# A command runs in namespaces of its own: a private mount namespace holds
# the root's /proc, a read-only /sys, a minimal /dev, a tmpfs /tmp and /run
# and the bind-mounted source tree, so nothing is mounted on the host and
# all of it is gone when the command ends; a PID namespace ends every
# process the command left behind. The host's /etc and D-Bus never enter
# the root: it has its own copies of resolv.conf and the apt sources.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [[ $(id -u) -ne 0 ]]; then
  exec sudo "$0" "$@"
fi

base=$top/build/i386-base
devroot=$top/build/i386-root
archives=$top/build/i386-apt-archives
stamp=.dorovozez-root-complete

# The machine's Debian mirror: the first URI of its sources, the one that
# carries bookworm itself.
debian_mirror() {
  awk '/^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ { print uri; exit }' \
    /etc/apt/sources.list.d/debian.sources
}

make_base() {
  [[ -e $base/$stamp ]] && return
  rm -rf "$base"
  mkdir -p "$base"
  echo "Making the i386 Debian root $base"
  # In a mount namespace of its own: the /proc and /sys that debootstrap
  # mounts in the root never appear on the host.
  unshare --mount --propagation private \
    debootstrap --arch=i386 --variant=minbase bookworm "$base" "$(debian_mirror)" >"$base.log" 2>&1 ||
    { tail -n 20 "$base.log" >&2; exit 1; }
  # The machine's sources (updates and security too) in place of the
  # single line debootstrap writes.
  rm -f "$base/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/debian.sources "$base/etc/apt/sources.list.d/"
  # No package may start a service: nothing in the root runs an init.
  printf '#!/bin/sh\n# No service starts inside this root.\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
  chmod 755 "$base/usr/sbin/policy-rc.d"
  touch "$base/$stamp"
}

# copy_base DIR: DIR becomes a copy of the bare root.
copy_base() {
  make_base
  rm -rf "$1" "$1.partial"
  cp -a --reflink=auto "$base" "$1.partial"
  mv "$1.partial" "$1"
}

# enter DIR COMMAND...: COMMAND runs in the root DIR (see above).
enter() {
  local root=$1
  shift
  [[ -e $root/$stamp ]] || { echo "$root is not a complete root" >&2; exit 1; }
  mkdir -p "$archives/partial"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  unshare --mount --propagation private --pid --fork --kill-child --ipc \
    bash -c "$inside_namespace" namespace "$root" "$top" "$archives" "$@"
}

# Runs in the new namespaces: mounts what the root needs, then the command.
read -r -d '' inside_namespace <<'NAMESPACE' || true
set -euo pipefail
root=$1 top=$2 archives=$3
shift 3
# The root a mount point of its own, so that commands inside can change the
# propagation of "/" (private mount namespaces of the tests).
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"
mount -t tmpfs -o mode=755,nosuid,size=1m dev "$root/dev"
for node in null zero full random urandom tty; do
  touch "$root/dev/$node"
  mount --bind "/dev/$node" "$root/dev/$node"
done
mkdir "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev tmp "$root/tmp"
mount -t tmpfs -o mode=755,nosuid,nodev run "$root/run"
mkdir -p "$root/run/lock"
mount --bind "$archives" "$root/var/cache/apt/archives"
chroot "$root" chown _apt:root /var/cache/apt/archives/partial
# Made only now: a tree under /tmp or /run needs its mount point on the
# tmpfs mounted there above.
mkdir -p "$root$top"
mount --bind "$top" "$root$top"
exec chroot "$root" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 TERM="${TERM:-dumb}" CI="${CI:-}" \
  bash -c 'cd "$0" && exec "$@"' "$top" "$@"
NAMESPACE

case ${1:-} in
  run)
    shift
    if [[ ! -e $devroot/$stamp ]]; then
      copy_base "$devroot"
    fi
    enter "$devroot" bash -c 'scripts/setup.sh --in-i386-root >&2 && exec "$@"' setup "${@:-bash}"
    ;;
  fresh)
    copy_base "${2:?usage: i386-root.sh fresh DIR}"
    ;;
  enter)
    shift
    enter "$@"
    ;;
  *)
    sed -n '5,15p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
