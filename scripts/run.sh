#!/usr/bin/env bash
# The README's run command: installs what is missing, builds the library and every program in
# build/normal, and runs the main job (scripts/main-job.sh): a Python script drives a virtual
# instrument through zendrik.so, in a temporary configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/normal -DZENDRIK_SANITIZER= -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build/normal -j"$(nproc)" --target programs
exec scripts/main-job.sh build/normal
