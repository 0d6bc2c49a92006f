#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every man page of man/ passes groff's own judge: no warning with -ww, on
# the devices man uses. Exit 77 (skipped) without groff.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
command -v groff >/dev/null || { echo "skip: groff not installed"; exit 77; }
pages=("$here"/../../man/*.[1-9])
[ -e "${pages[0]}" ]; check "man pages found" $?
for page in "${pages[@]}"; do
  for dev in ps utf8 ascii; do
    out="$(groff -man -ww -z -T"$dev" "$page" 2>&1)"
    [ -z "$out" ] || echo "$out"
    [ -z "$out" ]
    ok=$? # before the message's own command substitution resets $?
    check "groff -man -ww -z -T$dev $(basename "$page")" $ok
  done
done
exit $fail
