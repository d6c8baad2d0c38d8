#!/usr/bin/env bash
# Installs what is missing, builds the normal tree (build/normal) and runs the first user road:
# one exchange over COM1 with a virtual echo device (zendrik-serial-exchange).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/normal -DZENDRIK_SANITIZER= -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/normal -j"$(nproc)" --target zendrik-serial-exchange zendrik-vdevice
exec build/normal/bin/zendrik-serial-exchange
