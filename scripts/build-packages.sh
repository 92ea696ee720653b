#!/usr/bin/env bash
# Builds the Debian packages dorovozez and dorovozez-simulator (debian/) for
# amd64 on this machine and for the terminal's i386 in its own userland
# (scripts/i386-root.sh), checks them with lintian and collects every .deb,
# .buildinfo and .changes in build/packages.
#
# dpkg-buildpackage builds in the source tree, in build/pkg-ARCH, and cleans
# up after itself; what it writes beside the tree is moved into
# build/packages. `--here` builds only for the system it runs on (the i386
# build runs this script that way inside the root).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build/packages

# The packages for the running system's architecture, into $out.
build_here() {
  cd "$top"
  dpkg-buildpackage -b -us -uc --post-clean
  local changes
  changes=../dorovozez_$(dpkg-parsechangelog -S Version)_$(dpkg-architecture -qDEB_HOST_ARCH).changes
  # The .changes lists every file the build made; they all lie beside it.
  awk '/^Files:/ { files = 1; next } /^[^ ]/ { files = 0 } files { print $5 }' "$changes" |
    while read -r file; do mv -f "../$file" "$out/"; done
  mv -f "$changes" "$out/"
}

if [[ ${1:-} == --here ]]; then
  build_here
  exit
fi

"$top/scripts/setup.sh"
rm -rf "$out"
mkdir -p "$out"
echo "== amd64 packages =="
(build_here)
echo "== i386 packages =="
"$top/scripts/i386-root.sh" run scripts/build-packages.sh --here

echo "== lintian =="
lintian "$out"/*.changes
echo "Packages: $out"
ls "$out"
