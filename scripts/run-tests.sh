#!/usr/bin/env bash
# Sets everything up, checks that includes point down the layers and that the
# code is formatted, and runs the whole test suite three times: a plain amd64
# build, an amd64 build with AddressSanitizer and UndefinedBehaviorSanitizer,
# and an i386 build inside the terminal's own userland (scripts/i386-root.sh).
# All three always run; the script fails when any fails. GUI tests start
# their own private Xvfb; nothing here uses your display.
#
# `run-tests.sh --suite DIR [CMAKE_OPTION...]` builds and tests only in DIR,
# for the system it runs on (the i386 suite runs it inside the root; without
# options it is a plain build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

jobs=$(nproc)
run_suite() {
  local dir=$1; shift
  # One chain: `set -e` does not reach into a function called with `||`.
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DDOROVOZEZ_WERROR=ON "$@" >/dev/null &&
    cmake --build "$dir" -j"$jobs" &&
    (cd "$dir" && ctest --output-on-failure -j"$jobs")
}

if [[ ${1:-} == --suite ]]; then
  shift
  run_suite "$@"
  exit
fi

"$top/scripts/setup.sh"
"$top/scripts/check-layers.sh"
"$top/scripts/check-format.sh"

failed=()
echo "== amd64 build =="
run_suite "$top/build/tests" || failed+=(amd64)

echo "== sanitizer build =="
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite "$top/build/tests-sanitize" -DDOROVOZEZ_SANITIZE=ON || failed+=(sanitizer)

echo "== i386 build =="
"$top/scripts/i386-root.sh" run scripts/run-tests.sh --suite "$top/build/i386-tests" || failed+=(i386)

if ((${#failed[@]} > 0)); then
  echo "FAILED: ${failed[*]} build" >&2
  exit 1
fi