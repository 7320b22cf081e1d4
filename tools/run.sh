#!/bin/sh
# Builds the till and runs it against the back-office simulator on this machine.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TILL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
"$build/tools/backoffice-sim/backoffice-sim" --port 8787 &
sim=$!
trap 'kill $sim 2>/dev/null' EXIT INT TERM
"$build/orvane"
