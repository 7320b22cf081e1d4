#!/bin/sh
# Installs what the till needs to build, run and test on Debian 12: the Debian
# packages of tools/debian-packages.txt and the front end's npm packages from its
# lock file. Safe to repeat.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=$(grep -v '^#' "$top/tools/debian-packages.txt" | while read -r package; do
  [ -n "$package" ] || continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
done)
if [ -n "$missing" ]; then
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi

if [ ! -f "$top/ui/node_modules/.package-lock.json" ] || [ "$top/ui/package-lock.json" -nt "$top/ui/node_modules/.package-lock.json" ]; then
  (cd "$top/ui" && npm ci --no-audit --no-fund)
fi
