#!/bin/sh
# Runs the program given as arguments in a network namespace of its own: loopback, and a default
# route through it, so that the web view believes it is online while every packet stays on this
# machine. Its ports are its own: a fault proxy can take the port the front end was built to
# call without disturbing other tests' peers. Needs root (CI runs as root).
set -eu
exec unshare --net sh -c 'ip link set lo up && ip route add default dev lo && TILL_OWN_NETWORK=1 exec "$@"' \
    in_own_network "$@"
