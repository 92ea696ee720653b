#!/usr/bin/env bash
# Fails when a folder includes a folder above it.
#
# The layers, bottom to top: what touches the system, the platform libraries,
# the configuration store and the widget kit, the pages, the pages that lean
# on other pages, and the application shell. A folder may include its own
# headers and those of lower layers only. Tools, benchmarks and tests sit on
# top; of them only tests/app may include the shell, which nobody else does.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

declare -A layer=(
  [system]=0
  [qeltoolkit]=1 [vqelipc]=1
  [vtconfig]=2 [widgets]=2
  [display]=3 [info]=3 [terminal]=3 [wifi]=3
  [regional]=4
  [app]=5
)
folders=(src/system platform/qeltoolkit platform/vqelipc src/vtconfig src/widgets
  src/display src/info src/terminal src/wifi src/regional src/app)

failures=0
report() {
  echo "check-layers: $1" >&2
  failures=$((failures + 1))
}

# Prints "file:line:folder" for each include of a project folder under $1.
includes_of() {
  grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][a-z_]+/' "$1" \
    --include='*.h' --include='*.cpp' --include='*.c' |
    sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/:/; s#/$##'
}

for folder in "${folders[@]}"; do
  own=${folder##*/}
  while IFS=: read -r file line included; do
    [[ -v "layer[$included]" ]] || continue
    if ((layer[$included] > layer[$own])) ||
      { ((layer[$included] == layer[$own])) && [[ $included != "$own" ]]; }; then
      report "$file:$line: $own (layer ${layer[$own]}) includes $included (layer ${layer[$included]})"
    fi
  done < <(includes_of "$folder")
done

for consumer in tools bench tests; do
  while IFS=: read -r file line included; do
    if [[ $included == app && $file != tests/app/* ]]; then
      report "$file:$line: only tests/app may include the application shell"
    fi
  done < <(includes_of "$consumer")
done

if ((failures > 0)); then
  echo "check-layers: $failures upward include(s)" >&2
  exit 1
fi
echo "check-layers: every include points down"
