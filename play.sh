#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the game, makes its content and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ5_BUILD_TESTS=OFF -DKZ5_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)"
exec build/bin/kz5 "$@"
