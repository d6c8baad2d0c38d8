#!/usr/bin/env bash
# The main job on a built tree (default build/normal): registers zendrik.so, starts a virtual
# instrument on COM1 and lets examples/query_instrument.py talk to it through the library, all
# in a temporary configuration that is removed at the end.
#   scripts/main-job.sh [BUILD_TREE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "${1:-$root/build/normal}" && pwd)
port=COM1
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# The user's own ~/.config/zendrik stays untouched: registry, port map and profile live here.
config=$(mktemp -d "${TMPDIR:-/tmp}/zendrik-run.XXXXXX")
export XDG_CONFIG_HOME=$config
device_pid=""
cleanup() {
  if [ -n "$device_pid" ]; then
    kill -TERM "$device_pid" 2>/dev/null || true
    wait "$device_pid" 2>/dev/null || true
  fi
  rm -rf "$config"
}
trap cleanup EXIT

echo "configuration  $config (temporary; ~/.config/zendrik is not used)"
"$tree/bin/zendrik-regsvr" -s "$tree/lib/zendrik.so"
echo "registered     $tree/lib/zendrik.so"

# The file exists before the device starts, so the first read below never races its creation.
: > "$config/device.out"
"$tree/bin/zendrik-vdevice" --map "$port" > "$config/device.out" &
device_pid=$!
device=""
for _ in $(seq 100); do
  if IFS= read -r device < "$config/device.out"; then break; fi
  device=""
  kill -0 "$device_pid" 2>/dev/null || { echo "main-job: zendrik-vdevice did not start" >&2; exit 1; }
  sleep 0.1
done
[ -n "$device" ] || { echo "main-job: zendrik-vdevice printed no device path" >&2; exit 1; }
echo "device         $device (zendrik-vdevice, an instrument), mapped to $port"
if [ "${ZENDRIK_DESKTOP:-}" = headless ]; then
  echo "message box    on the headless desktop (in memory)"
elif [ "${ZENDRIK_DESKTOP:-}" != none ] && [ -n "${DISPLAY:-}" ]; then
  echo "message box    on the X display $DISPLAY (skipped if it does not answer)"
else
  echo "message box    skipped: no desktop (ZENDRIK_DESKTOP=headless draws it in memory)"
fi
echo "script         $python examples/query_instrument.py --port $port"
echo

status=0
PYTHONPATH="$tree/lib/python${PYTHONPATH:+:$PYTHONPATH}" \
  "$python" "$root/examples/query_instrument.py" --port "$port" || status=$?

echo
kill -TERM "$device_pid"
device_status=0
wait "$device_pid" || device_status=$?
device_pid=""
if [ "$device_status" -ne 0 ]; then
  echo "main-job: zendrik-vdevice ended with status $device_status" >&2
  exit 1
fi
echo "device         stopped"
exit "$status"
