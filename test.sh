#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-deps.sh
export KZ5_HEADLESS=1
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ5_BUILD_TESTS=ON -DKZ5_BUILD_BENCH=ON
cmake --build build-test -j"$(nproc)"
cd build-test
ctest --output-on-failure -j"$(nproc)"
