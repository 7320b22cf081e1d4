#!/bin/sh
# The whole test suite on a fresh Debian 12 machine: dependencies, build, then every
# test (host unit tests, the front end's specs, end-to-end tests of the real
# executable with their peers), and a short run of each fuzz target. Safe to repeat.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TILL_BUILD_DIR:-$top/build}
"$top/tools/install-deps.sh"
"$top/tools/build.sh"
# The fuzz targets need clang and a build folder of their own (build/fuzz), so they
# are not tests of the build above: each is built and runs a few seconds on its seeds.
"$top/tools/fuzz.sh" 5
cd "$build"
ctest --output-on-failure -j2 --timeout 900
