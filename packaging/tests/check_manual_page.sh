#!/usr/bin/env bash
# Checks a program's manual page against its --help: every option that --help shows is in
# the page's SYNOPSIS or OPTIONS, the OPTIONS section shows no option that --help lacks,
# and groff formats the page without a warning. Usage: check_manual_page.sh PROGRAM PAGE
set -euo pipefail
program=$1
page=$2
name=${program##*/}

# Options as words: --long, -s, and reg's /x and /?; a path such as /tmp/x is none.
options() {
  tr -s ' \t[]|(),;:"' '\n' | sed 's/\.$//' | grep -xE -- '--?[a-z][a-z-]*|/[a-z?]+' | sort -u || true
}
# The page's text without troff's escapes for a hyphen, a backslash and a font.
plain_section() {
  awk -v want="$1" '/^\.SH/ { on = ($2 == want) ; next } on' "$page" |
    sed -e 's/\\-/-/g' -e 's/\\(rs/\\/g' -e 's/\\f[BIRP]//g'
}

help=$("$program" --help) || { echo "$name --help failed" >&2; exit 1; }
from_help=$(options <<<"$help")
documented=$( (plain_section SYNOPSIS; plain_section OPTIONS) | options)
described=$(plain_section OPTIONS | options)

status=0
missing=$(comm -23 <(echo "$from_help") <(echo "$documented"))
if [ -n "$missing" ]; then
  echo "$name: the manual page does not document" $missing >&2
  status=1
fi
stale=$(comm -13 <(echo "$from_help") <(echo "$described"))
if [ -n "$stale" ]; then
  echo "$name: the manual page describes options that --help does not show:" $stale >&2
  status=1
fi
warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$name: groff warns about the manual page: $warnings" >&2
  status=1
fi
exit $status
