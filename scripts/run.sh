#!/usr/bin/env bash
# The README's run command: installs what is missing, builds what the main job needs in
# build/normal, and runs it (scripts/main-job.sh): a Python script drives a virtual instrument
# through zendrik.so, in a temporary configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/normal -DZENDRIK_SANITIZER= -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/normal -j"$(nproc)" --target zendrik zendrik-regsvr zendrik-vdevice
exec scripts/main-job.sh build/normal
