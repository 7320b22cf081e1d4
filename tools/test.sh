#!/bin/sh
# The whole test suite on a fresh Debian 12 machine: dependencies, build, then every
# test (host unit tests, the front end's specs, end-to-end tests of the real
# executable with their peers). Safe to repeat.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TILL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
cd "$build"
ctest --output-on-failure -j2 --timeout 900
