#!/bin/sh
# The releases the package test installs and updates with, made by the release
# script from this checkout: 0.1.36, the Debian package a counter installs; 0.2.0,
# an update; 0.3.0, an update whose till cannot start (its updater key is no key, so
# it ends with exit code 101 before any window). Their deployment keeps every
# address on this machine.
#
#   make_test_releases.sh GOOD_DEPLOYMENT BROKEN_DEPLOYMENT BUILD_DIR OUT_DIR
set -eu
[ $# -eq 4 ] || { echo "usage: make_test_releases.sh GOOD_DEPLOYMENT BROKEN_DEPLOYMENT BUILD_DIR OUT_DIR" >&2; exit 2; }
release=$(dirname "$0")/../../tools/release/release.sh
rm -rf "$4"
"$release" -b "$3" -o "$4/0.1.36" -d "$1" -v 0.1.36
"$release" -b "$3" -o "$4/0.2.0" -d "$1" -v 0.2.0
"$release" -b "$3" -o "$4/0.3.0" -d "$2" -v 0.3.0
