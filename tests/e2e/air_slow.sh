#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A short do-file at 1200 baud, the common speed of packet radio: the
# connect, a wait, an upload in #BIN# and the end, with the waits' time-out
# counted from the last byte that came.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/../air/lib.sh" "$@"

d="$t/air"
air_demo "$d"
dos "$d/C/KX/PD2GP.KXD" '!PA3XYZ' PD2GP '' '!!1PD2GP>' '//WP KORT.TXT' '!!1OK' \
  '!!SC:\UPLOAD\PD2GP\ANTENNE.TXT' '!!1BIN-RX' '//Q'
air_up "$t/ch" --baud 1200
air_serve "$d"
start=$SECONDS
air_run "$d" timeout 120 "$bin/kxsim" --agw 127.0.0.1:8000 do PD2GP >"$t/tx" 2>&1
rc=$?
echo "the do-file at 1200 baud took $((SECONDS - start)) s"
[ "$rc" = 0 ] && grep -q 'BIN-RX OK KORT.TXT 1208 bytes' "$t/tx"
check "the do-file ran to its end at 1200 baud (exit $rc)" $?
cmp -s "$d/C/UPLOAD/PD2GP/ANTENNE.TXT" "$d/world/PD2GP/KORT.TXT"
check "the file arrived whole" $?
air_stop
air_leftovers
check "no process of the test is left" $?
[ "$fail" = 0 ] || tail -n 30 "$t/tx"
exit "$fail"
