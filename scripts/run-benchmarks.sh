#!/usr/bin/env bash
# Sets everything up, builds an optimised tree with the benchmarks and only
# what they run, and runs each benchmark on its own private Xvfb.
# bench_startup prints start-up and tap response as ratios to a bare gtkmm
# window measured in the same run, beside their goals, and fails when one is
# missed; the script runs every benchmark and exits non-zero when any failed.
# DOROVOZEZ_BENCH_BUILD names another build directory than build/bench.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build=${DOROVOZEZ_BENCH_BUILD:-$top/build/bench}
benchmarks=(bench_startup bench_display bench_copyright)
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${benchmarks[@]}"
status=0
for name in "${benchmarks[@]}"; do
  echo "== $name =="
  if ! "$(find "$build/bench" -type f -name "$name" -perm -u+x)"; then
    echo "$name: goal missed or run failed"
    status=1
  fi
done
exit "$status"
