#!/usr/bin/env bash
# Fails when a C or C++ file of the project is not formatted as .clang-format
# says; `clang-format -i FILE` formats it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
git ls-files -z -- '*.c' '*.h' '*.cpp' | xargs -0 clang-format --dry-run --Werror
echo "check-format: every file is formatted"
