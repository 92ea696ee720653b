# Sourced by the simulator scripts: starts and stops the programs the
# simulated terminal talks to, all inside the sandbox: private system and
# session D-Bus daemons with the ConnMan stand-in on the system one, and the
# VT application's working-set stand-in. Needs $sandbox and an X display.

start_sandbox_peers() {
  local dir="$sandbox/run/dbus" bus
  mkdir -p "$dir"
  for bus in system session; do
    sed "s|@TYPE@|$bus|;s|@DIR@|$dir|" > "$dir/$bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>@TYPE@</type><listen>unix:dir=@DIR@</listen><auth>EXTERNAL</auth>
 <policy context="default"><allow user="*"/><allow own="*"/>
  <allow send_type="method_call"/><allow send_type="signal"/>
  <allow send_requested_reply="true" send_type="method_return"/>
  <allow send_requested_reply="true" send_type="error"/>
  <allow receive_type="method_call"/><allow receive_type="method_return"/>
  <allow receive_type="error"/><allow receive_type="signal"/></policy></busconfig>
CONF
    dbus-daemon --config-file="$dir/$bus.conf" --fork --print-address=3 --print-pid=4 \
      3>"$dir/$bus.address" 4>"$dir/$bus.pid"
  done
  export DBUS_SYSTEM_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
  DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$dir/system.address")
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/session.address")

  # ConnMan with the farm's networks ("Farm-Office": GreenTractor2026).
  /usr/bin/python3 "$sandbox/usr/bin/connman-peer" --address "$DBUS_SYSTEM_BUS_ADDRESS" \
    --scenario "$sandbox/usr/share/dorovozez-connman-peer/scenarios/farm-demo.json" \
    > "$sandbox/var/log/connman-peer.log" 2>&1 &
  peer_pid=$!
  # The VT application's working-set window, shown in the joystick tab.
  demo-vt-ws > "$sandbox/var/log/demo-vt-ws.log" 2>&1 &
  demo_pid=$!
}

stop_sandbox_peers() {
  [[ -n "${demo_pid:-}" ]] && kill "$demo_pid" 2>/dev/null || true
  [[ -n "${peer_pid:-}" ]] && kill "$peer_pid" 2>/dev/null || true
  local pidfile
  for pidfile in "$sandbox"/run/dbus/*.pid; do
    [[ -f "$pidfile" ]] && kill "$(cat "$pidfile")" 2>/dev/null || true
  done
}
