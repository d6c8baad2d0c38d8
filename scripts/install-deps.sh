#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need; skips what is there.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev libpng-dev fonts-liberation
  python3 python3-serial python3-dev python3-venv
  # a real Modbus slave for the byte-exact tests
  python3-pymodbus python3-serial-asyncio
  # X11 windows and their tests
  libxcb1-dev libxcb-shm0-dev libxcb-icccm4-dev libxcb-xkb-dev libxkbcommon-x11-dev xvfb xdotool openbox
  x11-xkb-utils
  # network serial ports and their tests
  ser2net iproute2 nftables
  # a terminal program and a plain relay beside the port monitor's relay (tests, benchmark)
  picocom socat
  # fuzzing, the second compiler, packaging, type checks, manual pages
  clang libclang-rt-14-dev lintian dpkg-dev fakeroot mypy scdoc
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
