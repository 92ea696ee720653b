#!/usr/bin/env bash
# Runs every libFuzzer harness of fuzz/ for SECONDS each (default 60) under
# AddressSanitizer and UndefinedBehaviorSanitizer, one after the other, and
# prints the executions of each. Exits non-zero when any harness found a
# crash, a hang, a leak or a failed check; the input that did it is kept in
# build/fuzz/artifacts/<harness>/ (replay it with `<harness> FILE`).
#
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
#
# Configures and builds build/fuzz with clang on the first run and reuses it
# afterwards. Each harness starts from its seed corpus in fuzz/corpus/<harness>/
# and keeps what it learns in build/fuzz/corpus/<harness>/, so a later run
# goes on from there; the seeds in the tree stay as they are.
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
all=(fuzz_vtconfig fuzz_locale_list fuzz_locale_file fuzz_ipc_message fuzz_small_files
  fuzz_connman_properties fuzz_connman_bus)
harnesses=("$@")
((${#harnesses[@]} > 0)) || harnesses=("${all[@]}")

if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=1
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
fi
if [[ ! -f $build/CMakeCache.txt ]]; then
  # -O1: the usual trade between executions per second and useful reports.
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_FLAGS=-O1 -DCMAKE_CXX_FLAGS=-O1 \
    -DDOROVOZEZ_FUZZ=ON -DDOROVOZEZ_SANITIZE=ON -DDOROVOZEZ_WERROR=ON >/dev/null
fi
cmake --build "$build" -j2 --target "${harnesses[@]}"

# Known leaks inside system libraries (see the file).
export LSAN_OPTIONS=suppressions=$root/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}

failed=()
printf '%-26s %12s %s\n' harness executions result
for harness in "${harnesses[@]}"; do
  corpus=$build/corpus/$harness
  artifacts=$build/artifacts/$harness
  log=$build/logs/$harness.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  status=0
  # -close_fd_mask=3: the code's own messages would drown libFuzzer's; its
  # reports and the sanitizers' still reach the log.
  "$build/fuzz/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" "$root/fuzz/corpus/$harness" >"$log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if ((status == 0)); then
    result=ok
  else
    result="FAILED (status $status, see $log)"
    failed+=("$harness")
  fi
  printf '%-26s %12s %s\n' "$harness" "${executions:-?}" "$result"
done

if ((${#failed[@]} > 0)); then
  echo "Findings in: ${failed[*]}" >&2
  for harness in "${failed[@]}"; do
    grep -E '^(==[0-9]+==ERROR|SUMMARY|FUZZ CHECK FAILED|.*runtime error)' "$build/logs/$harness.log" | head -n 5 >&2 || true
  done
  exit 1
fi
