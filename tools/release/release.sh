#!/bin/sh
# Makes a release of the till for a shop's counters: a production build, stripped,
# as a Debian package (its debug symbols in a package of their own), and the update
# package that a running till's updater downloads and starts, signed with the
# deployment's key when one is given.
#
#   release.sh [-b BUILD_DIR] [-o OUT_DIR] [-d DEPLOYMENT] [-v VERSION]
#              [-k SECRET_KEY -u PACKAGE_FOLDER_URL]
#
#   -b  the release's build folder (default build/release)
#   -o  where the packages go (default BUILD_DIR/out)
#   -d  the deployment settings (default config/deployment.json)
#   -v  the release's version, a semantic version (default the project's)
#   -k  the deployment's minisign secret key: signs the update package and writes
#       its feed, OUT_DIR/feed.json (tools/sign-update/sign-update.sh)
#   -u  the https folder the update package will be published in (with -k)
#
# Writes OUT_DIR/orvane_VERSION_ARCH.deb, OUT_DIR/orvane-dbgsym_VERSION_ARCH.deb
# and OUT_DIR/orvane-VERSION-linux-MACHINE.run; checks the packages with lintian
# when it is installed. Needs what tools/install-deps.sh installs (with TILL_BUILD_DIR
# naming the same folder as for it, when that is not build/).
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)

usage() {
    sed -n '6,7p' "$0" | sed 's/^# *//' >&2
    exit 2
}

build= out= deployment=$top/config/deployment.json version= key= url=
while getopts b:o:d:v:k:u: option; do
    case $option in
        b) build=$OPTARG ;;
        o) out=$OPTARG ;;
        d) deployment=$OPTARG ;;
        v) version=$OPTARG ;;
        k) key=$OPTARG ;;
        u) url=$OPTARG ;;
        *) usage ;;
    esac
done
[ $# -eq $((OPTIND - 1)) ] || usage
[ -z "$key" ] || [ -n "$url" ] || { echo "release: -k needs -u, the package's https folder" >&2; exit 2; }
build=$(realpath -m "${build:-$top/build/release}")
out=$(realpath -m "${out:-$build/out}")
deployment=$(realpath "$deployment")
[ -n "$version" ] || version=$(sed -n 's/^project(orvane VERSION \([^ ]*\) .*/\1/p' "$top/CMakeLists.txt")
arch=$(dpkg --print-architecture)
platform=linux-$(uname -m)

# The pinned Node that tools/install-deps.sh put into the developer's build folder,
# where the machine's own is too old for the front end's tools.
node_bin=${TILL_BUILD_DIR:-$top/build}/node/node_modules/.bin
node_setting=
[ ! -x "$node_bin/node" ] || node_setting=-DTILL_NODE_BIN_DIR=$node_bin

# Debian's hardening flags, all of them (immediate binding too). Taken in the
# checkout's folder, whose path they map away: the same flags from any caller.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
flags() { (cd "$top" && dpkg-buildflags --get "$1"); }
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
    -DTILL_PRODUCTION=ON -DTILL_PUBLIC_BASE_URL= -DTILL_DEPLOYMENT_FILE="$deployment" -DTILL_VERSION="$version" \
    $node_setting >&2
cmake --build "$build" --target orvane orvane-launcher till_desktop_files >&2

work=$build/package
rm -rf "$work"
stage=$work/orvane debug=$work/orvane-dbgsym
mkdir -p "$stage/DEBIAN" "$debug/DEBIAN" "$out"
DESTDIR=$stage cmake --install "$build" >&2

# Debug symbols go to the files gdb looks up by build id; the programs are stripped.
build_ids=
for program in "$stage/usr/bin/orvane" "$stage/usr/lib/orvane/$version/orvane"; do
    id=$(readelf -n "$program" | sed -n 's/^ *Build ID: *//p')
    [ -n "$id" ] || { echo "release: $program has no build id" >&2; exit 1; }
    symbols=$debug/usr/lib/debug/.build-id/$(echo "$id" | cut -c1-2)/$(echo "$id" | cut -c3-).debug
    mkdir -p "$(dirname "$symbols")"
    objcopy --only-keep-debug --compress-debug-sections "$program" "$symbols"
    strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
    build_ids="$build_ids $id"
done

date=$(date -R)
changelog() { # package
    mkdir -p "$1/usr/share/doc/$2"
    printf '%s (%s) stable; urgency=medium\n\n  * Release %s of the keno counter till.\n\n -- %s  %s\n' \
        "$2" "$version" "$version" "Velmora IT <it@velmora.bet>" "$date" | gzip -9n > "$1/usr/share/doc/$2/changelog.gz"
}
changelog "$stage" orvane
mkdir -p "$debug/usr/share/doc"
ln -s orvane "$debug/usr/share/doc/orvane-dbgsym"
mkdir -p "$stage/usr/share/lintian/overrides"
cp "$top/packaging/lintian-overrides" "$stage/usr/share/lintian/overrides/orvane"

# The libraries the programs link, as Debian names their packages.
mkdir -p "$work/shlibs/debian"
printf 'Source: orvane\n\nPackage: orvane\nArchitecture: any\n' > "$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"$stage/usr/bin/orvane" -e"$stage/usr/lib/orvane/$version/orvane" \
    2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "release: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

for root in "$stage" "$debug"; do
    find "$root" -path "$root/DEBIAN" -prune -o -type d -exec chmod 0755 {} + -o -type f -exec chmod 0644 {} +
done
chmod 0755 "$stage/usr/bin/orvane" "$stage/usr/lib/orvane/$version/orvane"

size() { du -sk --exclude=DEBIAN "$1" | cut -f1; }
cat > "$stage/DEBIAN/control" <<CONTROL
Package: orvane
Version: $version
Architecture: $arch
Maintainer: Velmora IT <it@velmora.bet>
Installed-Size: $(size "$stage")
Depends: $depends
Recommends: cups, gnome-keyring, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good
Section: misc
Priority: optional
Description: keno counter till
 The till of a keno betting shop's counter: the operator signs in against the
 betting company's back office, sells, repeats, cancels and pays keno tickets,
 prints them on a receipt printer through CUPS and opens full-screen television
 windows for the customers.
 .
 The launcher, orvane, runs the newest version that starts cleanly; updates add
 their version to the operator's account, without root.
CONTROL
cat > "$debug/DEBIAN/control" <<CONTROL
Package: orvane-dbgsym
Source: orvane
Version: $version
Auto-Built-Package: debug-symbols
Architecture: $arch
Maintainer: Velmora IT <it@velmora.bet>
Installed-Size: $(size "$debug")
Depends: orvane (= $version)
Section: debug
Priority: optional
Description: debug symbols for orvane
Build-Ids:$build_ids
CONTROL
for root in "$stage" "$debug"; do
    (cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
    chmod 0644 "$root/DEBIAN/md5sums" "$root/DEBIAN/control"
done
deb=$out/orvane_${version}_$arch.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >&2
dpkg-deb --root-owner-group -Zxz --build "$debug" "$out/orvane-dbgsym_${version}_$arch.deb" >&2

# The update package: the installer script with the version's folder behind it.
run=$out/orvane-$version-$platform.run
header=$work/update-installer.sh
sed -e "s/@VERSION@/$version/" -e "s/@PAYLOAD_LINE@/0/" "$top/packaging/update-installer.sh.in" > "$header"
lines=$(($(wc -l < "$header") + 1))
sed -e "s/@VERSION@/$version/" -e "s/@PAYLOAD_LINE@/$lines/" "$top/packaging/update-installer.sh.in" > "$run"
tar -C "$stage/usr/lib/orvane/$version" --owner=0 --group=0 -czf - orvane >> "$run"
chmod 0755 "$run"
if [ -n "$key" ]; then
    "$top/tools/sign-update/sign-update.sh" -k "$key" -v "$version" -p "$platform" \
        -u "${url%/}/$(basename "$run")" -o "$out/feed.json" "$run"
fi

if command -v lintian >/dev/null 2>&1; then
    lintian --fail-on error,warning "$deb" >&2
fi
echo "$deb"
echo "$run"
