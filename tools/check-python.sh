#!/bin/sh
# Fails, naming each place, when the Python of the tests and tools has a fault flake8
# finds (an undefined or unused name, a bare except, ...) or departs from the layout
# that .flake8 sets.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# Every *.py there and every other file whose first line runs python, new ones too.
files=$(git ls-files --cached --others --exclude-standard -- tests tools | while read -r file; do
  if [ -f "$file" ]; then echo "$file"; fi
done | xargs awk 'FILENAME ~ /\.py$/ || (FNR == 1 && /^#!.*python/) { print FILENAME } { nextfile }')
# With no file named, flake8 would read the whole tree.
[ -n "$files" ] || { echo "no Python found under tests/ and tools/" >&2; exit 1; }
echo "$files" | xargs flake8
