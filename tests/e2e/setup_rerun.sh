#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# hauler-setup run again on a tree the operator has worked in: it keeps
# every file (the program only with --update-program), finds names in any
# case, changes nothing but what a new station adds; and its arguments:
# each wrong one is refused with 64 (65, 66) before anything is written,
# by a message that names it and the program by its installed name.
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
setup="$here/../../scripts/setup"
# Every file under a tree with its checksum, one a line.
sums() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

r="$t/radio"
C="$r/C"
"$setup" --hauler "$bin/hauler" --mycall PA3XYZ "$r" PI8KX:KX PD2GP:GP >/dev/null 2>&1 ||
  die "the first set-up failed"
# The operator's work since: an edited environment, help file and profile,
# another program as HAULER.EXE, a pass's files.
printf 'HAULER_LOG=/var/log/mine\n' >>"$r/hauler.env"
printf 'mine\r\n' >>"$C/HAULER/HAULER.HLP"
printf '# mine\r\n' >>"$C/HAULER/PI8KX.KXM"
cp "$bin/argecho" "$C/HAULER/HAULER.EXE"
printf '01:00:PI8KX.KXD\r\n' >"$C/KX/AT.KX"
printf 'hello\r\n' >"$C/UPLOAD/PI8KX/QSL.TXT"
sums "$r" >"$t/before"

"$setup" --hauler "$bin/hauler" --mycall PA3XYZ "$r" PI8KX:KX PD2GP:GP PI1QZB:QZBOX \
  >"$t/out" 2>"$t/err"
check "a rerun with one more station ends with 0" $?
sums "$r" >"$t/after"
[ "$(grep -vxFf "$t/before" "$t/after" | awk '{print $2}')" = ./C/HAULER/PI1QZB.KXM ] &&
  [ -z "$(grep -vxFf "$t/after" "$t/before")" ] && [ -d "$C/UPLOAD/PI1QZB" ]
check "it adds the station's profile and upload directory and changes no other file" $?
for f in "$r/hauler.env (edited" "$C/HAULER/HAULER.HLP" "$C/HAULER/HAULER.EXE (not the program" \
  "$C/HAULER/PI8KX.KXM" "$C/KX/AT.KX" "$C/HAULER/TEMPLATE/GP.KXM"; do
  grep -qF "kept  $f" "$t/out" || { echo "not reported kept: $f"; false; }
done
grep -qxF "made  $C/HAULER/PI1QZB.KXM" "$t/out" && [ ! -s "$t/err" ]
check "it names every file it kept and the one it made" $?

# --update-program replaces the program and its help file, nothing else.
"$setup" --hauler "$bin/hauler" --update-program "$r" >"$t/out" 2>&1
check "--update-program ends with 0" $?
cmp -s "$bin/hauler" "$C/HAULER/HAULER.EXE" && [ -x "$C/HAULER/HAULER.EXE" ] &&
  cmp -s "$bin/HAULER.HLP" "$C/HAULER/HAULER.HLP" &&
  [ "$(diff <(sums "$r") "$t/after" | grep -c '^[<>]')" -eq 4 ] &&
  grep -q "^replaced $C/HAULER/HAULER.EXE" "$t/out"
check "--update-program replaces HAULER.EXE and HAULER.HLP only" $?

# DOS names in any case: what exists is used, no second one made beside it.
l="$t/lower"
mkdir -p "$l/C/kx" "$l/C/hauler/Template"
printf 'mine\r\n' >"$l/C/hauler/pd2gp.kxm"
printf 'mine\r\n' >"$l/C/hauler/Template/kx.kxm"
sums "$l" >"$t/before"
"$setup" --hauler "$bin/hauler" "$l" PD2GP:GP >"$t/out" 2>&1
check "a tree in lower case: ends with 0" $?
[ -z "$(grep -vxFf "$t/before" <(sums "$l") | grep -i -e pd2gp -e /kx.kxm)" ] &&
  [ ! -e "$l/C/HAULER" ] && [ ! -e "$l/C/KX" ] && [ -f "$l/C/kx/AT.KX" ] &&
  [ "$(find "$l/C" -iname pd2gp.kxm | wc -l)" -eq 1 ] &&
  [ "$(find "$l/C" -iname kx.kxm | wc -l)" -eq 1 ] &&
  grep -qF "kept  $l/C/hauler/pd2gp.kxm" "$t/out"
check "an existing pd2gp.kxm is PD2GP's profile, kept; no second profile, dir or template" $?

# Wrong arguments: the code, a message that names the argument, nothing made.
printf '#!/bin/sh\necho other 1.0\n' >"$t/other"
chmod +x "$t/other"
d="$t/never"
while IFS='|' read -r code name args; do
  eval "set -- $args"
  "$setup" "$@" >"$t/out" 2>"$t/err"
  rc=$?
  [ $rc -eq "$code" ] && [ ! -e "$d" ] && grep -q "^hauler-setup: .*$name" "$t/err" &&
    ! grep -q '^setup' "$t/err"
  check "exit $code, named and nothing made: $args" $?
done <<EOF
64|--bogus|--hauler "$bin/hauler" --bogus "$d" PI8KX:KX
64|--mycall needs|--hauler "$bin/hauler" "$d" --mycall
64|PA3XYZ.*JA|--hauler "$bin/hauler" --mycall \$'PA3XYZ\r\nJA' "$d" PI8KX:KX
64|PA3XYZ123|--hauler "$bin/hauler" --mycall PA3XYZ123 "$d" PI8KX:KX
64|PA3.XY|--hauler "$bin/hauler" --mycall PA3.XY "$d" PI8KX:KX
64|PI8KX:BBS|--hauler "$bin/hauler" "$d" PI8KX:BBS
64|PI8KX: a station|--hauler "$bin/hauler" "$d" PI8KX
64|PI8KX.*X:KX|--hauler "$bin/hauler" "$d" \$'PI8KX\nX:KX'
64|PI8KX: the station is named twice|--hauler "$bin/hauler" "$d" PI8KX:KX pi8kx:GP
64|no DIR|--hauler "$bin/hauler"
64|never.*control|--hauler "$bin/hauler" \$'$d\nX' PI8KX:KX
64|never.x: a directory with a backslash|--hauler "$bin/hauler" '$d\x' PI8KX:KX
66|$t/none|--hauler "$t/none" "$d" PI8KX:KX
65|$t/other|--hauler "$t/other" "$d" PI8KX:KX
EOF
[ ! -e "$t/never" ] && [ -z "$(ls -d "$t"/never* 2>/dev/null)" ]
check "no refused run made a directory" $?

"$setup" --help >"$t/out" && head -n 1 "$t/out" | grep -q '^Usage: hauler-setup ' &&
  grep -q -- '--update-program' "$t/out" && grep -q '^  64 ' "$t/out"
check "--help: the usage under its installed name, the options and exit codes" $?
exit $fail
