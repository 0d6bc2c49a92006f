#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/setup as the README has a new operator use it: lay out a tree for
# three own stations, take the printed environment, run `hauler C` there;
# AT.KX and the do-files must be right.
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
setup="$here/../../scripts/setup"

"$setup" --hauler "$bin/hauler" --mycall pa3xyz "$t/radio" PI8KX:KX pd2gp:GP \
  PI1QZB:qzbox >"$t/printed" 2>"$t/err"
check "setup ends with 0" $?
C="$t/radio/C"
for f in HAULER/HAULER.EXE HAULER/HAULER.HLP HAULER/PI8KX.KXM HAULER/PD2GP.KXM \
  HAULER/PI1QZB.KXM HAULER/TEMPLATE/KX.KXM HAULER/TEMPLATE/GP.KXM \
  HAULER/TEMPLATE/QZBOX.KXM KX/AT.KX; do
  [ -f "$C/$f" ] || { echo "missing $f"; false; }
done
check "the tree, the program as C:\\HAULER\\HAULER.EXE, profiles, templates" $?
[ -d "$C/KX/REM" ] && [ -d "$C/UPLOAD/PI8KX" ] && [ -d "$C/UPLOAD/PD2GP" ]
check "receiving and upload directories" $?
grep -q "^export HAULER_DRIVE_C='$C'$" "$t/printed" &&
  grep -qF "export KXDIR='C:\\KX'" "$t/printed"
check "prints the environment lines" $?
! grep -qP ' \r$' "$C"/HAULER/*.KXM "$C"/HAULER/TEMPLATE/*.KXM
check "no setting ends in an invisible blank" $?
sep="$(printf '\xcd%.0s' 1 2 3 4 5 6 7 8)"
# What a GP station does not use is marked, and it has no catalogue lines;
# the KX template says at DownloadDir that its catalogue lists the uploads.
gp="$(tr -d '\r' <"$C/HAULER/TEMPLATE/GP.KXM")"
[ "$(grep -c '^# [0-9]* not used by a GP station' <<<"$gp")" -eq 3 ] &&
  ! LC_ALL=C sed -n "/^$sep\$/,\$p" <<<"$gp" | tail -n +2 | grep -qv '^#' &&
  tr -d '\r' <"$C/HAULER/TEMPLATE/KX.KXM" | grep -A4 '^# 5 DownloadDir' |
  grep -q 'your own$'
check "the GP template marks what GP does not use; KX's DownloadDir warns" $?

# The printed lines, then the pass as the scheduler line starts it.
printf 'hello\r\n' >"$C/UPLOAD/PI8KX/QSL.TXT"
printf 'hello\r\n' >"$C/UPLOAD/PD2GP/NOTE.TXT"
grep '^export ' "$t/printed" >"$t/env.sh"
(
  unset KXDIR REMDIR HAULERDIR
  . "$t/env.sh"
  cd "$C" && HAULER_CONSOLE=headless ./HAULER/HAULER.EXE C >/dev/null 2>"$t/err"
)
check "hauler C with the printed environment ends with 0" $?
[ ! -s "$t/err" ]; check "and says nothing on stderr" $?
plain() { tr -d '\r' <"$C/$1"; }
[ "$(plain KX/AT.KX | grep -c '^[0-9][02468]:55:\*!!C:\\HAULER\\HAULER.EXE C$')" -eq 12 ]
check "AT.KX: twelve check lines calling C:\\HAULER\\HAULER.EXE C" $?
for call in PI8KX PD2GP PI1QZB; do
  [ "$(plain KX/AT.KX | grep -c ":00:$call.KXD$")" -eq 8 ] &&
    plain KX/AT.KX | grep -qx "01:00:$call.KXD"
  check "AT.KX: $call at 01:00 and every 3 hours" $?
done
plain KX/PI8KX.KXD | grep -qx '!!SC:\\UPLOAD\\PI8KX\\QSL.TXT' &&
  plain KX/PI8KX.KXD | grep -qx '!!DDEL C:\\UPLOAD\\PI8KX\\QSL.TXT' &&
  [ "$(plain KX/PI8KX.KXD | head -n 1)" = '!PA3XYZ' ]
check "PI8KX.KXD: preamble with the own call, the upload and its delete" $?
plain KX/PD2GP.KXD | grep -qx '!!SC:\\UPLOAD\\PD2GP\\NOTE.TXT'
check "PD2GP.KXD: the upload" $?
[ -f "$t/radio/hauler.log" ] && grep -q ' end 0$' "$t/radio/hauler.log"
check "the pass log named in the environment" $?

# Run again: the profiles are kept, a second pass gives the same AT.KX.
cp "$C/KX/AT.KX" "$t/at1"
echo '# mine' >>"$C/HAULER/PI8KX.KXM"
"$setup" --hauler "$bin/hauler" "$t/radio" PI8KX:KX >/dev/null 2>&1
tail -n 1 "$C/HAULER/PI8KX.KXM" | grep -q '^# mine$'
check "a second setup keeps an existing profile" $?
(
  . "$t/env.sh"
  cd "$C" && HAULER_CONSOLE=headless ./HAULER/HAULER.EXE C >/dev/null 2>&1
)
cmp -s "$t/at1" "$C/KX/AT.KX"; check "a second pass gives the same AT.KX" $?

"$setup" "$t/bad" PI8KX:BBS >/dev/null 2>&1
[ $? -eq 64 ]; check "a wrong program type is refused" $?

[ "$("$setup" --hauler "$bin/hauler" --version)" = "hauler-setup 3.00" ] &&
  "$setup" --help | grep -q '^Usage: '
check "setup answers --version and --help" $?
exit $fail
