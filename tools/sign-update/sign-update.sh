#!/bin/sh
# Signs an update package with minisign and writes the update feed that offers it.
#
#   sign-update.sh -k SECRET_KEY -v VERSION -u PACKAGE_URL [-p PLATFORM] [-n NOTES]
#                  [-d DATE] [-o FEED_FILE] PACKAGE
#
#   -k  the deployment's minisign secret key file (minisign asks for its password)
#   -v  the package's version, a semantic version such as 0.1.37
#   -u  the https address the package will be published at
#   -p  the feed's platform key, "<target>-<arch>" (default linux-x86_64)
#   -n  release notes (default none)
#   -d  publication date, RFC 3339 (default now, in UTC)
#   -o  where to write the feed (default standard output)
#
# The signature is prehashed (minisign's default "ED" form), the only one the till
# accepts; its trusted comment names the version and the platform. The package file
# is left as it is; the signature file PACKAGE.minisig is written beside it.
set -eu

usage() {
    sed -n '4,5p' "$0" | sed 's/^# *//' >&2
    exit 2
}

key= version= url= platform=linux-x86_64 notes= date= output=
while getopts k:v:u:p:n:d:o: option; do
    case $option in
        k) key=$OPTARG ;;
        v) version=$OPTARG ;;
        u) url=$OPTARG ;;
        p) platform=$OPTARG ;;
        n) notes=$OPTARG ;;
        d) date=$OPTARG ;;
        o) output=$OPTARG ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] && [ -n "$key" ] && [ -n "$version" ] && [ -n "$url" ] || usage
package=$1

case $url in
    https://*) ;;
    *) echo "sign-update: the package address must use https: $url" >&2; exit 2 ;;
esac
[ -f "$package" ] || { echo "sign-update: no such package: $package" >&2; exit 2; }
[ -n "$date" ] || date=$(date -u +%Y-%m-%dT%H:%M:%SZ)

minisign -S -s "$key" -m "$package" -x "$package.minisig" -t "orvane $version $platform" >&2
signature=$(base64 -w0 "$package.minisig")

feed=$(python3 - "$version" "$date" "$notes" "$platform" "$url" "$signature" <<'PYTHON'
import json, sys
version, date, notes, platform, url, signature = sys.argv[1:]
feed = {"version": version, "date": date}
if notes:
    feed["notes"] = notes
feed["platforms"] = {platform: {"url": url, "signature": signature}}
print(json.dumps(feed, indent=2, ensure_ascii=False))
PYTHON
)

if [ -n "$output" ]; then
    printf '%s\n' "$feed" > "$output"
else
    printf '%s\n' "$feed"
fi
