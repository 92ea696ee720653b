#!/usr/bin/env bash
# Runs the installed program of a prepared sandbox on a private Xvfb, opens
# the main window, taps every tab, saves one screenshot per tab, closes the
# window through VQel IPC as the window manager would, and stops the program.
# Usage: simulator-tour.sh SANDBOX SCREENSHOT_DIR [dorovozez arguments]
set -euo pipefail
sandbox=$1 shots=$2
shift 2
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
rm -f "$shots"/*.png
log="$sandbox/var/log/dorovozez.log"

exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r -t 20 number <&3 || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$number"
source "$(dirname "$0")/sandbox-peers.sh"
app_pid=
monitor_pid=
cleanup() {
  [[ -n "$monitor_pid" ]] && kill "$monitor_pid" 2>/dev/null || true
  stop_sandbox_peers
  [[ -n "$app_pid" ]] && kill -9 "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Waits until a window with exactly this title is mapped; prints its id.
wait_window() {
  local title=$1 id
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1 || true)
    if [[ -n "$id" ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "window '$title' did not appear; program output:" >&2
  cat "$log" >&2
  return 1
}

shot() { # shot WINDOW_ID NAME: what the screen shows of the window
  sleep 0.5
  local size position
  size=$(xdotool getwindowgeometry "$1" | awk '/Geometry/{print $2}')
  position=$(xdotool getwindowgeometry "$1" | awk -F'[ ,]+' '/Position/{print $3"+"$4}')
  import -window root -crop "$size+$position" "$shots/$2.png"
}

vqelipc-monitor > "$sandbox/var/log/vqelipc-events.log" &
monitor_pid=$!
start_sandbox_peers

HOME=/home/root dorovozez "$@" > "$log" 2>&1 &
app_pid=$!

button=$(wait_window dorovozez_sw)
shot "$button" 00-config-button
xdotool mousemove --window "$button" 48 48 click 1
main=$(wait_window dorovozez)
# No window manager places the windows: keep the button clear of the main
# window so the screenshots show the main window alone.
xdotool windowmove "$button" 900 0

# The tab count follows the brand and system-information options; the
# notebook shows seven slots and pages further tabs with its seventh slot.
tabs=8
for arg in "$@"; do
  case "$arg" in *--enable-systeminfo*) tabs=9 ;; esac
done
for arg in "$@"; do
  case "$arg" in *--brand-pendra*) tabs=7 ;; esac
done
tab_slot_y() { echo $((48 + 96 * $1)); }
for ((tab = 0; tab < tabs; tab++)); do
  if ((tabs > 7 && tab == 6)); then
    xdotool mousemove --window "$main" 672 "$(tab_slot_y 6)" click 1 # next tabs
    sleep 0.2
  fi
  slot=$tab
  ((tabs > 7 && tab >= 6)) && slot=$((tab - 6))
  xdotool mousemove --window "$main" 672 "$(tab_slot_y "$slot")" click 1
  shot "$main" "$(printf '%02d-tab-%d' $((tab + 1)) $((tab + 1)))"
done

# The window manager's close request: the main window goes, event 3 comes back.
vqelipc-send 0
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^dorovozez$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 0.3
kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=

echo "Screenshots: $shots"
ls "$shots"
echo "Program output: $log"
echo "VQel IPC events seen: $(tr '\n' ' ' < "$sandbox/var/log/vqelipc-events.log")"
[[ $status -eq 1 ]] || { echo "dorovozez ended with status $status, expected 1 (SIGTERM)" >&2; exit 1; }
# Every image of every page was installed and found.
if grep -E 'pixmap not found|NULL' "$log" >&2; then
  echo "the installed program missed images (above)" >&2
  exit 1
fi
