#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What a world of remote stations answers, seen from the terminal's side:
# layout C's drive header has one backslash, remote control characters are
# made visible in the transcript, a write order for a name with a control
# character is refused, a reply file without a directory lands in KXDIR,
# and a message the mailbox cannot number or keep is no success.
set -u
export LC_ALL=C
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"

d="$t/f"
w="$d/world"
mkdir -p "$d/C/KX" "$d/C/REM" "$d/C/HAULER" "$d/C/UP" "$w/KXC/FILES" \
  "$w/QZ1.MAI" "$w/QZ1" "$w/QZ2"
printf 'x\r\n' >"$w/KXC/FILES/A.TXT"
printf 'layout = C\nprompt = KXC>\nreply //X = \033[2Jwiped\a\n' >"$w/KXC.INI"
printf 'type = QZBOX\nprompt = QZ>\n' | tee "$w/QZ1.INI" >"$w/QZ2.INI"
printf 'From: A\r\nTo: B\r\n\r\nlast\r\n' >"$w/QZ1.MAI/2147483647.MSG"
printf 'upload\r\n' >"$d/C/UP/B.TXT"
printf 'a message\r\n' >"$d/C/UP/M.TXT"
printf '%s\r\n' '!PA3XYZ' KXC '' '!!1KXC>' '!!2PAR.TXT' '//CAT \FILES\*.*' \
  '!!2' '//X' $'//WP FILES\\B\033.TXT' '!!SC:\UP\B.TXT' '//D' >"$d/C/KX/KXC.KXD"
for q in QZ1 QZ2; do
  printf '%s\r\n' '!PA3XYZ' $q '' '!!1QZ>' 'SP PD0ABC' 'Titel' \
    '!!?C:\UP\M.TXT \Z\r' '!!1QZ>' 'B' >"$d/C/KX/$q.KXD"
done
kx() { # CALL: "kxsim do CALL" in the tree, working directory C:\
  (cd "$d/C" && env HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' HAULER_CONSOLE=headless \
    timeout 60 "$bin/kxsim" --world "$w" do "$1" >"$t/$1.tx" 2>&1)
}

kx KXC
rc=$?
[ "$rc" = 0 ]
check "KXC ran to its end (exit $rc)" $?
grep -q '< C:\\FILES:$' "$t/KXC.tx" && ! grep -q 'C:\\\\' "$t/KXC.tx"
check "layout C's header is C:\\FILES: with one backslash" $?
! grep -q $'[\033\a]' "$t/KXC.tx" && grep -qF '< ^[[2Jwiped^G' "$t/KXC.tx"
check "remote control characters are made visible in the transcript" $?
[ "$(ls "$w/KXC/FILES")" = A.TXT ]
check "a write order for a name with ESC in it stores nothing" $?
grep -q 'TXDELAY\|//CAT of' "$d/C/KX/PAR.TXT" 2>/dev/null && [ ! -e "$d/C/PAR.TXT" ]
check "the reply file without a directory is in KXDIR, not the working directory" $?

kx QZ1
rc=$?
[ "$rc" = 4 ] && grep -q '! .*was not stored' "$t/QZ1.tx" &&
  [ "$(ls "$w/QZ1.MAI")" = 2147483647.MSG ]
check "past the largest message number: refused, a ! line, exit 4 (exit $rc)" $?
kx QZ2
rc=$?
[ "$rc" = 4 ] && grep -q '! no mailbox folder' "$t/QZ2.tx"
check "a mailbox without its folder: a ! line, exit 4 (exit $rc)" $?
[ "$fail" = 0 ] || tail -n 30 "$t"/*.tx
exit "$fail"
