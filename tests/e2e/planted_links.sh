#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A symbolic link planted at a temporary's name redirects no write: over
# the fault scenario (lib/fault_scenario.sh), a link at each temporary of
# every station (the StationFiles temporaries), at AT.$$$ and at the
# temporary of a system message, to a file that exists and to one that
# does not, then the pass, queue-pop and `hauler-jobs rm`. The file the
# link points to stays as it was (or absent), the link stays a link, and
# the program that must write there ends with an error that names it.
# Usage: bash planted_links.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"

base="$t/base"
bash "$here/lib/fault_scenario.sh" "$base" || exit 1
cp "$bin/hauler" "$base/HAULER/HAULER.EXE"
in_tree() { # dir, command...
  local d="$1"
  shift
  (cd "$d" && env HAULER_CONSOLE=headless HAULER_DRIVE_C="$d" KXDIR='C:\KX' \
    REMDIR='C:\REM' HAULERDIR='C:\HAULER' "$@" </dev/null >/dev/null)
}
crc() {
  printf '%s' "$1" | gzip -c | tail -c 8 | head -c 4 |
    od -An -tx4 --endian=little | tr -d ' \n' | tr a-f A-F
}
dos_name() { printf 'C:\\%s' "${1//\//\\}"; }

# Each temporary with the program of the scenario that writes it (pass,
# pop, rm), or "-" where the scenario writes none.
{
  for call in PI8KX PD2GP PI1QZB; do
    echo "HAULER/$call.~\$\$ pass"
    echo "KX/$call.KD\$ pass"
    echo "HAULER/$call.\$#\$ pop"
    echo "HAULER/$call.\$J\$ rm"
  done
  echo 'HAULER/PI8KX.$ pass'
  echo 'HAULER/PI8KX.DI$ pass'
  echo 'HAULER/PI8KX.DA$ pass'
  for call in PD2GP PI1QZB; do
    for ext in '$' 'DI$' 'DA$'; do echo "HAULER/$call.$ext -"; done
  done
  echo 'KX/AT.$$$ pass'
  echo 'REM/PA3XYZ.MS$ pass'
} >"$t/temps"

printf 'precious\r\n' >"$t/victim.orig"
n=0
while read -r rel writer; do
  call=${rel##*/}
  call=${call%%.*}
  for kind in file absent; do
    n=$((n + 1))
    w="$t/w"
    rm -rf "$w" "$t/victim" && cp -a "$base" "$w"
    [ $kind = file ] && cp "$t/victim.orig" "$t/victim"
    ln -s "$t/victim" "$w/$rel"
    : >"$t/err.pass" && : >"$t/err.pop" && : >"$t/err.rm"
    in_tree "$w" ./HAULER/HAULER.EXE C 2>"$t/err.pass"
    if [ "$call" != AT ] && [ "$call" != PA3XYZ ]; then
      first=$(head -1 "$base/HAULER/$call.EFC" | tr -d '\r')
      in_tree "$w" ./HAULER/HAULER.EXE EFC "$call" "$(crc "$first")" \
        2>"$t/err.pop"
      in_tree "$w" "$bin/hauler-jobs" rm "$call" 1 2>"$t/err.rm"
    fi
    name="$rel ($kind)"
    if [ $kind = file ]; then
      cmp -s "$t/victim" "$t/victim.orig"
    else
      [ ! -e "$t/victim" ]
    fi
    check "$name: nothing written through the link" $?
    [ -L "$w/$rel" ] && [ "$(readlink "$w/$rel")" = "$t/victim" ]
    check "$name: the link stays" $?
    if [ "$writer" != - ]; then
      grep -F "$(dos_name "$rel")" "$t/err.$writer" | grep -qF "($w/$rel)"
      check "$name: $writer names it and where it is on the host" $?
    fi
  done
done <"$t/temps"
echo "planted_links: $n links"
exit $fail
