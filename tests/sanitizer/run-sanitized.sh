#!/usr/bin/env bash
# Runs one sanitized test program. LeakSanitizer stops every thread of the process to look for
# leaks when it exits. Should its own tracer thread crash while doing so ("Tracer caught signal 11
# ... LeakSanitizer has encountered a fatal error"), which says nothing of the program, the program
# is run a second time; any other failure, a leak report included, stands as it is. (The one cause
# of such crashes seen so far, its guess at the bounds of dynamically allocated thread-local blocks,
# is switched off in test.sh.)
set -uo pipefail
log="$(mktemp "${TMPDIR:-/tmp}/kz5-sanitized.XXXXXX")"
trap 'rm -f "$log"' EXIT
for attempt in 1 2; do
    "$@" >"$log" 2>&1
    status=$?
    cat "$log"
    if [[ $status -eq 0 ]]; then
        exit 0
    fi
    if ! grep -q "LeakSanitizer has encountered a fatal error" "$log" ||
        grep -q "ERROR: LeakSanitizer: detected memory leaks" "$log" ||
        grep -q "ERROR: AddressSanitizer" "$log" ||
        grep -q "runtime error:" "$log" ||
        grep -q "^\[  FAILED  \]" "$log"; then
        exit "$status"
    fi
    if [[ $attempt -eq 1 ]]; then
        echo "LeakSanitizer's own tracer failed at exit; running the program once more."
    fi
done
exit "$status"
