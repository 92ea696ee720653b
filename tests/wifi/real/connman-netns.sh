#!/bin/bash
# Runs the real ConnMan daemon for the tests, cut off from the host.
#
# Started by the test as
#   setpriv --pdeathsig KILL unshare --pid --fork --kill-child --mount-proc \
#       --net --mount --uts --propagation private connman-netns.sh WORKDIR FAKE_IWD \
#       [NETWORK...]
# so that it is process 1 of namespaces of its own: when it ends, or the test
# ends, every process it started ends with it and the network interfaces and
# mounts it made vanish. Nothing it does reaches the host's network, files,
# host name or clock:
#   - a network namespace of its own with two veth pairs, eth0 and wlan0, whose
#     other ends (lan0, air0) sit in a second namespace with a DHCP server
#     (dnsmasq: no DNS, no router, so no route leads anywhere);
#   - its own sysfs, on which wlan0's uevent says DEVTYPE=wlan, so that ConnMan
#     takes it for a WiFi interface and leaves it to its iwd backend;
#   - tmpfs over /var/lib/connman and /run/connman and a file of WORKDIR over
#     /etc/resolv.conf, in its own mount namespace;
#   - connmand limited to eth0 and wlan0 and the ethernet and iwd plugins,
#     with host name, time and time zone updates off, and without the
#     capabilities to set the clock or load kernel modules at all;
#   - FAKE_IWD on the test's private system bus (DBUS_SYSTEM_BUS_ADDRESS),
#     with the NETWORKs (its --network arguments).
#
# It prints "connman-netns ready" once connmand runs, and reads commands, one
# a line, from the FIFO WORKDIR/control: "restart" (connmand stops and starts
# again; "connmand restarted" follows), "stop-connmand" and "start-connmand"
# (connmand alone stops, "connmand stopped", or starts again, "connmand
# started"; its state and everything else stay) and "stop". When a prerequisite is
# missing it prints "connman-netns cannot run: REASON" and exits with 77.
set -uo pipefail
PATH=/usr/sbin:/sbin:$PATH

work=$1
fake_iwd=$2
shift 2
eth_mac=02:00:00:00:e0:01
wlan_mac=02:00:00:00:a0:01

cannot_run() {
  echo "connman-netns cannot run: $*"
  exit 77
}

children=()
connmand_pid=

stop_all() {
  [[ -n $connmand_pid ]] && kill -TERM "$connmand_pid" 2>/dev/null && wait "$connmand_pid" 2>/dev/null
  for pid in "${children[@]}"; do
    kill -TERM "$pid" 2>/dev/null
  done
  wait 2>/dev/null
}
# Process 1 of a PID namespace gets no default signal actions.
trap 'stop_all; exit 0' TERM INT HUP

[[ $$ -eq 1 ]] || cannot_run "not started as process 1 of a PID namespace of its own"
mount -t sysfs sysfs /sys 2>/dev/null || cannot_run "sysfs cannot be mounted in the namespace"
ip link set lo up || cannot_run "no loopback in the network namespace"

# The other end of the cables: a namespace of its own with the DHCP server.
unshare --net sleep infinity &
lan=$!
children+=("$lan")
own_net=$(readlink /proc/self/ns/net)
for _ in $(seq 100); do
  lan_net=$(readlink "/proc/$lan/ns/net" 2>/dev/null) || break
  [[ $lan_net != "$own_net" ]] && break
  sleep 0.02
done
[[ ${lan_net:-} && $lan_net != "$own_net" ]] || cannot_run "a second network namespace cannot be made"
in_lan() { nsenter --net="/proc/$lan/ns/net" "$@"; }

ip link add eth0 address $eth_mac type veth peer name lan0 netns "$lan" \
  && ip link add wlan0 address $wlan_mac type veth peer name air0 netns "$lan" \
  || cannot_run "veth pairs cannot be made"
in_lan ip link set lo up
in_lan ip addr add 198.51.100.1/24 dev lan0
in_lan ip addr add 203.0.113.1/24 dev air0
in_lan ip link set lan0 up
in_lan ip link set air0 up
# Over veth the checksums of the DHCP server's UDP replies are left to an
# offload that never happens; the client would drop them.
in_lan ethtool -K lan0 tx off >/dev/null || cannot_run "ethtool cannot turn checksum offload off"
in_lan ethtool -K air0 tx off >/dev/null || cannot_run "ethtool cannot turn checksum offload off"

command -v dnsmasq >/dev/null || cannot_run "dnsmasq is not installed (scripts/install-connman.sh)"
in_lan dnsmasq --keep-in-foreground --log-facility=- --port=0 --no-resolv --no-hosts \
  --bind-interfaces --interface=lan0 --interface=air0 --except-interface=lo \
  --dhcp-range=198.51.100.10,198.51.100.99,255.255.255.0,1h \
  --dhcp-range=203.0.113.10,203.0.113.99,255.255.255.0,1h \
  --dhcp-option=option:router --dhcp-option=option:dns-server \
  --dhcp-authoritative --leasefile-ro --pid-file="$work/dnsmasq.pid" \
  --user=nobody --group=nogroup 2>"$work/dnsmasq.log" &
dnsmasq_pid=$!
children+=("$dnsmasq_pid")
for _ in $(seq 50); do
  [[ -s $work/dnsmasq.pid ]] && break
  kill -0 "$dnsmasq_pid" 2>/dev/null || break
  sleep 0.02
done
kill -0 "$dnsmasq_pid" 2>/dev/null \
  || cannot_run "the DHCP server did not start: $(tr "\n" " " <"$work/dnsmasq.log")"

# ConnMan's state, and what it would write into the system, stay in this
# mount namespace: tmpfs over its directories (under an overlay of the
# parent when the directory does not exist, so the host's tree is not
# touched), a file of ours as resolv.conf.
private_dir() {
  local dir=$1
  if [[ ! -d $dir ]]; then
    local parent
    parent=$(dirname "$dir")
    local layer
    layer=$(mktemp -d "$work/overlay.XXXXXX")
    mkdir "$layer/upper" "$layer/work"
    mount -t overlay overlay -o "lowerdir=$parent,upperdir=$layer/upper,workdir=$layer/work" \
      "$parent" || cannot_run "$dir is missing and no overlay can stand in for it"
    mkdir "$dir"
  fi
  mount -t tmpfs -o mode=0755 tmpfs "$dir" || cannot_run "tmpfs cannot be mounted on $dir"
}
private_dir /var/lib/connman
private_dir /run/connman
: >"$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf \
  || cannot_run "/etc/resolv.conf cannot be replaced in the mount namespace"
if [[ -e /dev/rfkill ]]; then
  # Radio kill switches are the machine's own: ConnMan gets a FIFO that
  # never has an event instead.
  mkfifo "$work/rfkill"
  mount --bind "$work/rfkill" /dev/rfkill || cannot_run "/dev/rfkill cannot be replaced"
fi

# iwd would bring its interface up; here the fixture does.
ip link set wlan0 up
printf 'DEVTYPE=wlan\nINTERFACE=wlan0\nIFINDEX=%s\n' "$(cat /sys/class/net/wlan0/ifindex)" \
  >"$work/wlan0.uevent"
mount --bind "$work/wlan0.uevent" /sys/class/net/wlan0/uevent \
  || cannot_run "wlan0's uevent cannot be replaced"

cat >"$work/main.conf" <<'EOF'
[General]
AllowHostnameUpdates=false
AllowDomainnameUpdates=false
FallbackTimeservers=
EnableOnlineCheck=false
SingleConnectedTechnology=false
NetworkInterfaceBlacklist=lan,air
EOF

# The clock settings live in ConnMan's own state, which starts empty here.
cat >/var/lib/connman/settings <<'EOF'
[global]
TimeUpdates=manual
TimezoneUpdates=manual
EOF

connmand_bin=$(command -v connmand) || cannot_run "connmand is not installed (scripts/install-connman.sh)"

fake_networks=()
for network in "$@"; do
  fake_networks+=(--network "$network")
done
/usr/bin/python3 "$fake_iwd" --interface wlan0 --address $wlan_mac "${fake_networks[@]}" &
children+=("$!")

start_connmand() {
  setpriv --bounding-set=-sys_time,-sys_module --inh-caps=-sys_time,-sys_module \
    "$connmand_bin" -n -r -c "$work/main.conf" -i eth0,wlan0 -p ethernet,iwd \
    ${DOROVOZEZ_CONNMAND_DEBUG:+-d} &
  connmand_pid=$!
}
mkfifo "$work/control" || cannot_run "no FIFO can be made in $work"
exec 3<>"$work/control"
start_connmand
echo "connman-netns ready"

while read -r command <&3; do
  case $command in
    restart)
      kill -TERM "$connmand_pid"
      wait "$connmand_pid"
      start_connmand
      echo "connmand restarted"
      ;;
    stop-connmand)
      kill -TERM "$connmand_pid"
      wait "$connmand_pid"
      connmand_pid=
      echo "connmand stopped"
      ;;
    start-connmand)
      [[ -z $connmand_pid ]] && start_connmand
      echo "connmand started"
      ;;
    stop)
      break
      ;;
  esac
done
stop_all
