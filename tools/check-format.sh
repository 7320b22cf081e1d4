#!/bin/sh
# Fails, naming each place, when a C++ source of the till differs from the layout of
# .clang-format. The formatter's version is pinned: another version lays out some
# constructs differently and would fail a tree that is clean.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
find src tests tools -name '*.cpp' -o -name '*.hpp' | grep -v '/node_modules/' | sort \
  | xargs clang-format-14 --dry-run -Werror
