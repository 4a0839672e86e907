#!/usr/bin/env bash
# Times a CI run the way a new, small machine would see it: a fresh clone of REVISION, pinned to
# two cores, run as .ci/run runs it (bash ./test.sh), with its own compiler cache folder (empty for
# a cold run; reuse the folder of an earlier run for a warm one). Each step of test.sh is traced
# with a timestamp, and the compiler cache's log gives every translation unit's compile time.
# The run happens in a private network namespace when one can be made, so that tests on the game's
# UDP port cannot meet another build's tests on the same machine.
#   tools/ci/time-run.sh REVISION SCRATCH_DIR CACHE_DIR [CPUS]
# Results land in SCRATCH_DIR: run.log (the whole output), phases.txt and units.txt (by tools/ci/
# ci_times.py).
set -euo pipefail
rev="$1"
scratch="$(realpath -m "$2")"
cache="$(realpath -m "$3")"
cpus="${4:-0,1}"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
here="$repo/tools/ci"

mkdir -p "$scratch" "$cache"
rm -rf "$scratch/src"
git clone -q --no-hardlinks "$repo" "$scratch/src"
git -C "$scratch/src" checkout -q "$rev"
rm -f "$scratch/ccache.log"

# Bash takes no PS4 from the environment when run as root, so the trace is switched on inside.
run=(env CCACHE_DIR="$cache" CCACHE_MAXSIZE=40G CCACHE_LOGFILE="$scratch/ccache.log"
    taskset -c "$cpus" bash -c 'PS4="+ @\$(date +%s.%N)@ "; set -x; . ./test.sh' ./test.sh)
if unshare -n true 2>/dev/null; then
    # The local-network game finds its host by broadcast, which needs an address and a route.
    run=(unshare -n sh -c 'ip link set lo up && ip addr add 192.0.2.2/24 dev lo && ip route add default dev lo &&
        exec "$@"' sh "${run[@]}")
fi
start="$(date +%s.%N)"
status=0
(cd "$scratch/src" && CI=true "${run[@]}") </dev/null >"$scratch/run.log" 2>&1 || status=$?
end="$(date +%s.%N)"
echo "exit status $status" >>"$scratch/run.log"
python3 "$here/ci_times.py" "$scratch/run.log" "$start" "$end" >"$scratch/phases.txt"
python3 "$here/ci_times.py" --units "$scratch/ccache.log" >"$scratch/units.txt"
cat "$scratch/phases.txt"
exit "$status"
