#!/bin/sh
# Configures and builds everything into build/ (or $TILL_BUILD_DIR).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TILL_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build"
