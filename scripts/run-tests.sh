#!/usr/bin/env bash
# Sets everything up, checks that includes point down the layers and that the
# code is formatted, and runs the whole test suite twice: a normal build and a
# build with AddressSanitizer and UndefinedBehaviorSanitizer. Both always run;
# the script fails when either fails. GUI tests start their own private Xvfb;
# nothing here uses your display.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/check-layers.sh"

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  # One chain: `set -e` does not reach into a function called with `||`.
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DDOROVOZEZ_WERROR=ON "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs" &&
    (cd "$dir" && ctest --output-on-failure -j"$jobs")
}

failed=()
echo "== normal build =="
run_suite "$top/build/tests" || failed+=(normal)

echo "== sanitizer build =="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite "$top/build/tests-sanitize" -DDOROVOZEZ_SANITIZE=ON || failed+=(sanitizer)

if ((${#failed[@]} > 0)); then
  echo "FAILED: ${failed[*]} build" >&2
  exit 1
fi