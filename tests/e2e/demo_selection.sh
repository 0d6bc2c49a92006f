#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The demo's SaveFile and DirList: the pass turns PI8KX's captured
# catalogue into new entries; SELECTEREN in the menu offers them, S queues
# a download, V passes one, Esc ends the walk.
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
cp -r "$here/../../examples/demo/C" "$t/C"
cp "$bin/hauler" "$t/C/HAULER/HAULER.EXE"
run() {
  (cd "$t/C" && env HAULER_CONSOLE=headless HAULER_DRIVE_C="$t/C" KXDIR='C:\KX' \
    REMDIR='C:\REM' HAULERDIR='C:\HAULER' "$@" ./HAULER/HAULER.EXE ${ARGS:-} \
    >/dev/null 2>&1)
}
plain() { tr -d '\r' <"$t/C/$1"; }

ARGS=C run
check "the demo pass ends with 0" $?
[ ! -e "$t/C/HAULER/PI8KX.STP" ]; check "the SaveFile was read and removed" $?
[ "$(plain HAULER/PI8KX.DIR | grep -c '^ ')" -eq 5 ] &&
  plain HAULER/PI8KX.DIR | grep -q '^ \\FILES\\QSL.GIF ' &&
  plain HAULER/PI8KX.DIR | grep -q '^+\\FILES\\KAART.ZIP '
check "DirList: two new entries shipped, three from the capture, one seen" $?
ls "$t/C/REM" | grep -q '^PA3XYZ\.[0-9][0-9][0-9]$'
check "a system message about the new files" $?

printf '%s\n' Right Enter Right Right Enter '"S' '"V' Esc >"$t/keys"
run HAULER_KEYS="$t/keys" HAULER_SCREEN_LOG="$t/log"
grep -q 'SELECT from PI8KX' "$t/log" && grep -q 'ANTENNE.ZIP  40960' "$t/log"
check "SELECTEREN offers PI8KX's new files" $?
[ "$(plain HAULER/PI8KX.EFC)" = 'B\FILES\HAM\ANTENNE.ZIP|40960' ]
check "S queued the download of ANTENNE.ZIP" $?
plain HAULER/PI8KX.DIR | grep -q '^+\\FILES\\HAM\\BANDPLAN.TXT' &&
  plain HAULER/PI8KX.DIR | grep -q '^ \\FILES\\QSL.GIF'
check "offered entries are marked seen, the rest stay new" $?
exit $fail
