#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test headless: the unit tests,
# the tool tests, the layer and format checks, then the unit tests once more and the fuzz targets
# under AddressSanitizer and UndefinedBehaviorSanitizer (built by clang).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/setup-deps.sh
export KZ5_HEADLESS=1
jobs="$(nproc)"

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ5_BUILD_TESTS=ON -DKZ5_BUILD_BENCH=ON -DKZ5_BUILD_FUZZ=OFF
cmake --build build-test -j"$jobs"
# ctest counts two slots a core: a test takes both, or one when it mostly waits in real time
# (tests/CMakeLists.txt names those), so that two of those run where one other test would.
slots=$((2 * jobs))
(cd build-test && ctest --output-on-failure -j"$slots")

# The sanitized pass: the engine, the game, their unit tests and the fuzz program (the content build
# and the tool tests run in the pass above, and its archives and music serve this one). The warnings
# gate is the pass above. Clang compiles this pass: its AddressSanitizer and UndefinedBehaviorSanitizer
# check at least what GCC's do, and it compiles the instrumented code two and a half times as fast
# (GCC's null and alignment checks made most of this pass's time). The platform and engine layers
# and the test programs compile as unity sources here, the game and the test programs against
# precompiled headers (the pass above compiles each source on its own, warnings as errors).
# docs/CI.md has the time budget of this whole script.
cmake -S . -B build-asan -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKZ5_SANITIZE=ON -DKZ5_BUILD_TESTS=ON -DKZ5_BUILD_BENCH=OFF -DKZ5_BUILD_CONTENT=OFF -DKZ5_WERROR=OFF \
    -DKZ5_UNITY=ON -DKZ5_PRECOMPILE=ON \
    -DKZ5_CONTENT_FROM="$PWD/build-test/bin"
# Only what these tests run: the test programs, the game they start and the fuzz program.
cmake --build build-asan -j"$jobs" --target kz5_unit_tests
# intercept_tls_get_addr=0: the runtime's own record of dynamically allocated thread-local blocks
# guesses a block's bounds from the 16 bytes before it when the block starts 16 bytes into a page;
# under AddressSanitizer those bytes are the allocator's chunk header, and the leak checker then
# scanned a range starting at a stack-trace id and crashed at exit (a program whose allocations
# happen to put a library's thread-local block there crashes every time). Without the record, such
# blocks are still scanned: the dynamic linker allocates them, and the leak checker counts what it
# allocates as reachable and follows the pointers inside.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=0:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizer/ubsan.supp"
(cd build-asan && ctest --output-on-failure -j"$slots" -L 'unit|fuzz')
