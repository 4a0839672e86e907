#!/usr/bin/env bash
# Runs a test program that uses the game's UDP port in a network of its own, where the machine lets
# it make one: a new network namespace whose loopback is up, also answers to 192.0.2.2/24 and
# carries the default route, so that the game's searches broadcast to the copies of the test and
# to nothing else. A copy of the game on the machine's network, or another build's tests on the same
# machine, then neither answers the test's searches nor holds its port. Root makes the namespace
# with `unshare --net`; another user in a user namespace of its own (`--map-root-user`) where the
# system allows those. Where neither works the program runs on the machine's own network, and its
# tests skip what another game there spoils.
set -uo pipefail
setup='ip link set lo up && ip addr add 192.0.2.2/24 dev lo && ip route add default dev lo'
if command -v unshare >/dev/null && command -v ip >/dev/null; then
    for how in "--net" "--net --map-root-user"; do
        # shellcheck disable=SC2086 # the options are meant to split
        if unshare $how sh -c "$setup" >/dev/null 2>&1; then
            # shellcheck disable=SC2086
            exec unshare $how sh -c "$setup && exec \"\$@\"" sh "$@"
        fi
    done
fi
echo "run-in-own-network.sh: no network namespace can be made here; the tests run on the machine's network" >&2
exec "$@"
