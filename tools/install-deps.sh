#!/bin/sh
# Installs what the till needs to build, run and test on Debian 12: the Debian
# packages of tools/debian-packages.txt, npm, a Node that the front end's tools
# accept, and the front end's npm packages from its lock file. Safe to repeat.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TILL_BUILD_DIR:-$top/build}
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

install_debian_packages() {
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"
}

missing=$(grep -v '^#' "$top/tools/debian-packages.txt" | while read -r package; do
  [ -n "$package" ] || continue
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
done)
# shellcheck disable=SC2086
[ -z "$missing" ] || install_debian_packages $missing

# Debian's npm is a package of its own; a Node from elsewhere (NodeSource's) brings
# its own npm and conflicts with Debian's, so npm is only installed when missing.
command -v npm >/dev/null 2>&1 || install_debian_packages npm

# Debian 12's Node is 18, older than the front end's tools accept: then a pinned Node
# and npm from the npm registry go into the build folder, and the build uses them
# (ui/CMakeLists.txt looks there first).
node_dir="$build/node"
node_bin="$node_dir/node_modules/.bin"
install_pinned_node=no
if [ -x "$node_bin/node" ]; then
  # A folder made for an older pin is made afresh.
  [ ! "$top/tools/node/package-lock.json" -nt "$node_dir/node_modules/.package-lock.json" ] || install_pinned_node=yes
elif ! node "$top/tools/node/node-is-new-enough.js" 2>/dev/null; then
  install_pinned_node=yes
fi
if [ "$install_pinned_node" = yes ]; then
  echo "Installing the pinned Node of tools/node/ into $node_dir"
  mkdir -p "$node_dir"
  cp "$top/tools/node/package.json" "$top/tools/node/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund)
fi
[ ! -x "$node_bin/node" ] || PATH="$node_bin:$PATH"
node "$top/tools/node/node-is-new-enough.js"

if [ ! -f "$top/ui/node_modules/.package-lock.json" ] || [ "$top/ui/package-lock.json" -nt "$top/ui/node_modules/.package-lock.json" ]; then
  (cd "$top/ui" && npm ci --no-audit --no-fund)
fi
