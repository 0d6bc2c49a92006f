#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every byte value over the air: a 20 KB file of all 256 values, up and
# down, goes up with "!!S" (#BIN#) and another comes down with //RP; both
# arrive with the same SHA-256 as they left.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/../air/lib.sh" "$@"

d="$t/air"
air_demo "$d"
mkdir -p "$d/C/UP"
# 0..255, then 255..0, forty times; the one going down starts the other way.
up() { for i in $(seq 0 255); do printf "\\$(printf %03o "$i")"; done; }
down() { for i in $(seq 255 -1 0); do printf "\\$(printf %03o "$i")"; done; }
for _ in $(seq 40); do up; down; done >"$d/C/UP/ALLES.BIN"
for _ in $(seq 40); do down; up; done >"$d/world/PI8KX/FILES/TERUG.BIN"
dos "$d/C/KX/PI8KX.KXD" '!PA3XYZ' PI8KX '' '!!1PI8KX>' '//WP \INCOMING\ALLES.BIN' \
  '!!1OK' '!!SC:\UP\ALLES.BIN' '!!1BIN-RX' '!!1BIN-TX' '//RP \FILES\TERUG.BIN TERUG.BIN' \
  '!!1' '//D'

air_up "$t/ch"
air_serve "$d"
start=$SECONDS
air_run "$d" timeout 120 "$bin/kxsim" --agw 127.0.0.1:8000 do PI8KX >"$t/tx" 2>&1
rc=$?
echo "20 KB up and 20 KB down took $((SECONDS - start)) s"
[ "$rc" = 0 ]
check "the do-file ran to its end over the air (exit $rc)" $?
sum() { sha256sum <"$1" | cut -d' ' -f1; }
[ "$(stat -c %s "$d/C/UP/ALLES.BIN")" = 20480 ] &&
  [ "$(sum "$d/C/UP/ALLES.BIN")" = "$(sum "$d/world/PI8KX/INCOMING/ALLES.BIN")" ]
check "the file that went up has the same SHA-256 at PI8KX" $?
[ "$(sum "$d/world/PI8KX/FILES/TERUG.BIN")" = "$(sum "$d/C/REM/TERUG.BIN")" ]
check "the file that came down has the same SHA-256 in REMDIR" $?
air_stop
air_leftovers
check "no process of the test is left" $?
[ "$fail" = 0 ] || tail -n 30 "$t/tx"
exit "$fail"
