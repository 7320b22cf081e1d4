#!/bin/sh
# Fails, naming each line, where a source outside app.css writes a colour of its own: a
# hex colour, a colour function, a colour keyword in CSS, or a class of Tailwind's
# default palette. Every colour is a theme token of app.css, so one place sets the look.
set -eu
cd "$(dirname "$0")/.."
found=$({
  grep -rnEi \
    -e '(^|[^&])#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})\b' \
    -e '\b(rgba?|hsla?|hwb|lab|lch|oklab|oklch)\(' \
    -e '\b(bg|text|border(-[trblxy])?|ring|fill|stroke|from|via|to|outline|divide|decoration|accent|caret|placeholder|shadow)-(white|black|(slate|gray|zinc|neutral|stone|red|orange|amber|yellow|lime|green|emerald|teal|cyan|sky|blue|indigo|violet|purple|fuchsia|pink|rose)-(50|[1-9]00|950))\b' \
    src --include=*.svelte --include=*.ts --include=*.js --include=*.html --include=*.css || true
  grep -rnE \
    -e ':\s*(white|black|red|green|blue|yellow|gold|orange|gray|grey|silver|maroon|navy)\b' \
    -e '[ (,](white|black)\s*[;,)]' \
    src --include=*.svelte --include=*.ts --include=*.js --include=*.html --include=*.css || true
} | sort -u | grep -v '^src/app.css:' || true)
if [ -n "$found" ]; then
  echo "colours outside the theme's tokens (app.css):" >&2
  echo "$found" >&2
  exit 1
fi
