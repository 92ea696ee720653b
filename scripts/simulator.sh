#!/usr/bin/env bash
# Sets everything up and runs dorovozez in a sandboxed simulated terminal.
#
# The program is built, installed into the sandbox (./sandbox, or
# $DOROVOZEZ_SANDBOX) and started with DOROVOZEZ_ROOT pointing there, so every
# file it reads or writes lies inside the sandbox and commands that would
# change the host are stand-ins that only log (sandbox/var/log/stand-ins.log).
# Arguments are passed to dorovozez.
#
# With a display the program opens there; close it with Ctrl-C. Without one
# it runs on a private Xvfb, opens every tab in turn, writes one screenshot
# per tab and ends by itself.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

build="$top/build/simulator"
sandbox=${DOROVOZEZ_SANDBOX:-$top/sandbox}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOROVOZEZ_TESTS=OFF \
  -DDOROVOZEZ_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

rm -rf "$sandbox"
cmake --install "$build" --prefix "$sandbox/usr" >/dev/null
cmake --install "$build" --prefix "$sandbox/usr" --component simulator >/dev/null
"$top/scripts/prepare-sandbox.sh" "$sandbox"
sandbox=$(cd "$sandbox" && pwd)

export DOROVOZEZ_ROOT="$sandbox"
export PATH="$sandbox/stand-ins:$sandbox/usr/bin:$PATH"
# The terminal's login takes its locale from /etc/default/locale.
export LANG=en_GB.UTF-8 LANGUAGE=en_GB:en
unset LC_ALL
# alsa-lib sees only the sandbox's simulated card, never your sound card.
export ALSA_CONFIG_PATH="$sandbox/etc/asound.conf"
export DOROVOZEZ_SIMULATED_CARD="$sandbox/var/lib/simulated-soundcard/card"
echo "Sandbox: $sandbox"

if [[ -n "${DISPLAY:-}" ]]; then
  source "$top/scripts/sandbox-peers.sh"
  trap stop_sandbox_peers EXIT
  start_sandbox_peers
  # HOME is the terminal user's: the VT settings live beneath it.
  HOME=/home/root "$sandbox/usr/bin/dorovozez" "$@" || true
  exit 0
fi
exec "$top/scripts/simulator-tour.sh" "$sandbox" "${DOROVOZEZ_SCREENSHOTS:-$top/screenshots}" "$@"
