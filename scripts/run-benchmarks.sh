#!/usr/bin/env bash
# Sets everything up, builds an optimised tree and runs the benchmarks, each
# on its own private Xvfb. Prints their figures; nothing is compared against
# a threshold here.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/bench"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)"
for bench in $(find "$build/bench" -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort); do
  case "$(basename "$bench")" in
    bench_bare_window) continue ;; # the floor the start-up benchmark starts itself
  esac
  echo "== $(basename "$bench") =="
  "$bench"
done
