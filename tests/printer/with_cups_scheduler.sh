#!/bin/sh
# Runs the test program given as arguments beside a private CUPS scheduler and an IPP
# Everywhere receipt printer (80 mm roll) that keeps every job it receives as a file.
# Everything lives in one temporary folder and is stopped when the program ends.
# The program finds:
#   CUPS_SERVER            the scheduler's socket
#   CUPS_SERVERROOT        the client settings folder (the lpoptions file, written by tests)
#   TMPDIR, HOME           folders of their own
#   TILL_TEST_PRINTER_URI  the printer's address, for lpadmin -v
#   TILL_TEST_JOB_DIR      where the printer keeps each job as <id>-<job name>.pdf
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/till-cups.XXXXXX")
# The scheduler's filters run as user lp and must reach the spool.
chmod 755 "$root"
cupsd_pid=
printer_pid=

stop() {
    status=$?
    set +e
    [ -n "$printer_pid" ] && kill "$printer_pid" 2>/dev/null && wait "$printer_pid" 2>/dev/null
    [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
    if [ "$status" -ne 0 ] && [ -f "$root/log/error_log" ]; then
        echo "--- scheduler log ---" >&2
        tail -n 40 "$root/log/error_log" >&2
    fi
    rm -rf "$root"
    exit "$status"
}
trap stop EXIT
trap 'exit 130' INT TERM

mkdir -p "$root/spool" "$root/cache" "$root/state" "$root/spool-temp" "$root/log" \
         "$root/jobs" "$root/client" "$root/home" "$root/temp"

# ippeveprinter needs DNS-SD, which needs the system bus. Both are machine-wide: they
# are started only when not running (under a lock, tests may start together) and left
# running for whoever needs them next, so they must not keep any descriptor of
# ours: a lock held by whoever started this script would be held for good.
without_inherited_fds() {
    python3 -c 'import os, sys; os.closerange(3, os.sysconf("SC_OPEN_MAX")); os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}
start_dns_sd() {
    exec 9>/tmp/till-dns-sd.lock
    flock 9
    if ! dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1; then
        mkdir -p /run/dbus
        rm -f /run/dbus/pid
        without_inherited_fds dbus-daemon --system --fork
    fi
    if ! avahi-daemon --check 2>/dev/null; then
        without_inherited_fds avahi-daemon --no-chroot -D
    fi
    tries=0
    until avahi-daemon --check 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { echo "avahi-daemon did not start" >&2; exit 1; }
        sleep 0.1
    done
    flock -u 9
    exec 9>&-
}
start_dns_sd

cat > "$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
CacheDir $root/cache
StateDir $root/state
TempDir $root/spool-temp
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
Printcap $root/printcap
CONF
cat > "$root/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel info
Browsing Off
<Location />
  Allow all
</Location>
<Policy default>
  <Limit All>
    Allow all
  </Limit>
</Policy>
CONF

cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" &
cupsd_pid=$!

export CUPS_SERVER="$root/cups.sock"
export CUPS_SERVERROOT="$root/client"
export HOME="$root/home"
export TMPDIR="$root/temp"
export TILL_TEST_JOB_DIR="$root/jobs"

tries=0
until lpstat -r 2>/dev/null | grep -q "is running"; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "cupsd did not start" >&2; exit 1; }
    sleep 0.1
done

# A random port; one that turns out to be taken gets the printer started again on another.
random_port() {
    echo $((20000 + $(od -An -N2 -tu2 /dev/urandom) % 40000))
}

attempt=0
while :; do
    attempt=$((attempt + 1))
    [ "$attempt" -le 5 ] || { echo "ippeveprinter did not start" >&2; exit 1; }
    port=$(random_port)
    name="Till test roll $$ $port"
    # The command ends each job at once; without one the printer takes seconds per job.
    ippeveprinter -p "$port" -k -d "$root/jobs" -c /bin/true -a "$here/receipt_roll_80mm.conf" "$name" \
        >"$root/log/printer_log" 2>&1 &
    printer_pid=$!
    tries=0
    while kill -0 "$printer_pid" 2>/dev/null; do
        # Ready once its own status page answers on the port (ipptool would reject
        # its doubled document-format attributes).
        if curl -s "http://127.0.0.1:$port/" | grep -q "$name"; then
            break 2
        fi
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || break
        sleep 0.1
    done
    kill "$printer_pid" 2>/dev/null || true
    wait "$printer_pid" 2>/dev/null || true
    printer_pid=
done
export TILL_TEST_PRINTER_URI="ipp://127.0.0.1:$port/ipp/print"

"$@"
