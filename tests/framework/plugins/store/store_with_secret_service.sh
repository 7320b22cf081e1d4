#!/bin/sh
# Runs the test program given as arguments beside a Secret Service of its own: a
# private D-Bus session bus and a GNOME keyring daemon whose login collection is
# made and unlocked at start, as a desktop login does. Everything lives in one
# temporary folder and is stopped when the program ends. The program finds the bus
# in DBUS_SESSION_BUS_ADDRESS and again in TILL_TEST_SESSION_BUS.
set -eu

root=$(mktemp -d "${TMPDIR:-/tmp}/till-keyring.XXXXXX")
bus_pid=
keyring_pid=

stop() {
    status=$?
    set +e
    [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null && wait "$keyring_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null && wait "$bus_pid" 2>/dev/null
    if [ "$status" -ne 0 ] && [ -s "$root/keyring.log" ]; then
        echo "--- keyring daemon ---" >&2
        tail -n 20 "$root/keyring.log" >&2
    fi
    rm -rf "$root"
    exit "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM

mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime"
unset DISPLAY WAYLAND_DISPLAY  # a keyring prompt has no screen to appear on: it fails at once

dbus-daemon --session --nofork --address="unix:path=$root/bus" --print-address=3 \
    3>"$root/address" 2>"$root/bus.log" &
bus_pid=$!
waited=0
until [ -s "$root/address" ]; do
    [ "$waited" -lt 100 ] || { echo "the session bus did not start" >&2; exit 1; }
    sleep 0.1; waited=$((waited + 1))
done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$root/address")
export DBUS_SESSION_BUS_ADDRESS TILL_TEST_SESSION_BUS="$DBUS_SESSION_BUS_ADDRESS"

# --unlock reads the login password from standard input and makes the collection.
printf '%s' "till-test-login" >"$root/password"
gnome-keyring-daemon --foreground --unlock --components=secrets <"$root/password" >"$root/keyring.log" 2>&1 &
keyring_pid=$!
default_collection() {
    dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets \
        org.freedesktop.Secret.Service.ReadAlias string:default 2>/dev/null
}
has_secret_service() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}
# Asked before the daemon owns its name, the bus would start another one by activation.
waited=0
until has_secret_service && default_collection | grep -q '/collection/'; do
    [ "$waited" -lt 100 ] || { echo "the Secret Service did not start" >&2; exit 1; }
    sleep 0.1; waited=$((waited + 1))
done

"$@"
