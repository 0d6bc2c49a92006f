#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What goes wrong over the air ends clearly and loses nothing: a station
# that does not answer (the connect fails within 10 s, the jobs stay), a
# station that damages one byte of every file (the transfer fails with exit
# 5: nothing stored, nothing deleted, the job stays), and bad input from
# the other side, either way: a #BIN# header that cannot be taken, a file
# that stops short, a line without end, a connect to a call that is no
# station of the world. Each gives a transcript line and its exit code,
# never a crash or a hang.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/../air/lib.sh" "$@"
day=2027-01-04
d="$t/air"
air_demo "$d"
air_run "$d" faketime "$day 00:50:00" "$d/C/HAULER/HAULER.EXE" C </dev/null >/dev/null
cp "$d/C/HAULER/PI8KX.EFC" "$t/efc"
cp "$d/C/KX/PI8KX.KXD" "$t/kxd"
air_up "$t/ch"
term() { # log, kxsim arguments
  local log="$1"
  shift
  air_run "$d" timeout 90 "$bin/kxsim" --agw 127.0.0.1:8000 "$@" >"$log" 2>&1
}

# No station on the other TNC yet: nobody answers the connect.
start=$SECONDS
term "$t/absent.tx" --date "$day" --time 01:00 do PI8KX
rc=$?
took=$((SECONDS - start))
[ "$rc" = 2 ] && [ "$took" -lt 10 ] && grep -q 'connect to PI8KX failed' "$t/absent.tx"
check "a station that does not answer: exit $rc after $took s, the connect failed" $?
cmp -s "$t/efc" "$d/C/HAULER/PI8KX.EFC" && cmp -s "$t/kxd" "$d/C/KX/PI8KX.KXD"
check "its jobs and its do-file stay" $?

# PI8KX damages byte 5 of every file on the way: the first upload fails.
printf 'corrupt = 5\n' >>"$d/world/PI8KX.INI"
air_serve "$d"
term "$t/crc.tx" --date "$day" --time 01:00 do PI8KX
rc=$?
[ "$rc" = 5 ] && grep -q 'transfer failed in line .*damaged' "$t/crc.tx" &&
  grep -q 'QSL.TXT came with a wrong CRC' "$t/air.serve"
check "a wrong CRC going up: the transfer failed (exit $rc)" $?
[ ! -e "$d/world/PI8KX/INCOMING/QSL.TXT" ] && [ -f "$d/C/UPLOAD/PI8KX/QSL.TXT" ] &&
  cmp -s "$t/efc" "$d/C/HAULER/PI8KX.EFC" && cmp -s "$t/kxd" "$d/C/KX/PI8KX.KXD"
check "nothing stored at PI8KX, the local file, the jobs and the do-file stay" $?
# Coming down: the line after the transfer (a queue-pop's place) does not run.
printf 'keep\r\n' >"$d/C/KX/MARK.TXT"
dos "$d/C/KX/DOWN.KXD" '!PA3XYZ' PI8KX '' '!!1PI8KX>' '!!1BIN-TX' \
  '//RP \FILES\LOGBOEK.TXT LOGBOEK.TXT' '!!DDEL C:\KX\MARK.TXT' '//D'
term "$t/down.tx" do DOWN
rc=$?
[ "$rc" = 5 ] && grep -q 'LOGBOEK.TXT came with a wrong CRC: nothing stored' "$t/down.tx" &&
  [ ! -e "$d/C/REM/LOGBOEK.TXT" ] && [ -f "$d/C/KX/MARK.TXT" ]
check "a wrong CRC coming down: nothing stored, the next line not run (exit $rc)" $?
air_stop

# A misbehaving station on the world's TNC, for one connect each.
air_up "$t/ch2"
peer() { # mode, kxsim arguments
  local mode="$1"
  shift
  "$bin/air_peer" station 127.0.0.1:8001 PE1BAD "$mode" >"$t/peer.$mode" 2>&1 &
  local p=$!
  air_wait "$t/peer.$mode" '^ready' 10
  dos "$d/C/KX/PE1BAD.KXD" '!PA3XYZ' PE1BAD '' '!!1PE1BAD>' '//E hallo' '!!1hallo' '//D'
  term "$t/$mode.tx" "$@" do PE1BAD
  echo $? >"$t/$mode.rc"
  wait "$p"
}
peer bad-length
[ "$(cat "$t/bad-length.rc")" = 5 ] &&
  grep -q '=== PE1BAD: transfer failed in line .*#BIN# header that cannot be taken: the length is not a number' \
    "$t/bad-length.tx" && grep -q '#NO#the length is not a number' "$t/peer.bad-length"
check "a #BIN# header with a wrong length: refused with #NO#, exit 5" $?
peer short-file --timeout 3
[ "$(cat "$t/short-file.rc")" = 2 ] &&
  grep -q 'the file SHORT.TXT stopped coming (60 bytes missing)' "$t/short-file.tx" &&
  [ ! -e "$d/C/REM/SHORT.TXT" ]
check "a file that stops short: nothing stored, exit 2" $?
peer endless-line
[ "$(cat "$t/endless-line.rc")" = 2 ] &&
  grep -q 'the other side sent a line of more than 8192 bytes' "$t/endless-line.tx"
check "a line without end from a station: exit 2" $?

# A misbehaving terminal at the world's stations.
air_serve "$d"
"$bin/air_peer" terminal 127.0.0.1:8000 PA3XYZ PI8KX bad-header >"$t/t.bad" 2>&1
grep -q '#NO#the length is not a number' "$t/t.bad" && grep -q 'still here' "$t/t.bad" &&
  grep -q 'PI8KX (from PA3XYZ): bad #BIN# header' "$t/air.serve"
check "a terminal's bad #BIN# header: #NO#, and the station goes on" $?
timeout 60 "$bin/air_peer" terminal 127.0.0.1:8000 PA3XYZ PD2GP endless-line >"$t/t.endless" 2>&1
rc=$?
[ "$rc" = 0 ] && grep -q 'PD2GP: a line of more than 8192 bytes; ending the connection' "$t/air.serve"
check "a terminal's line without end: the station ends that connection" $?
"$bin/air_peer" terminal 127.0.0.1:8000 PA3XYZ PE1NON bad-header >"$t/t.absent" 2>&1
grep -q 'RETRYOUT' "$t/t.absent"
check "a connect to a call not in the world: nobody answers" $?
kill -0 "${air_pids[0]}" 2>/dev/null
check "the world's stations are still on the air" $?

# Two terminal calls at two stations at once, and a third caller of a
# station in use.
printf 'corrupt = 0\n' >>"$d/world/PI8KX.INI"
waits=()
for i in 1 2 3 4 5 6 7 8; do waits+=("//E stap $i" "!!1stap $i"); done
dos "$d/C/KX/HOLD.KXD" '!PA3XYZ-1' PI8KX '' '!!1PI8KX>' "${waits[@]}" '//D'
dos "$d/C/KX/GP.KXD" '!PA3XYZ-2' PD2GP '' '!!1PD2GP>' '//WP KORT.TXT' '!!1OK' \
  '!!SC:\UPLOAD\PD2GP\NOTITIE.TXT' '!!1BIN-RX' '//Q'
dos "$d/C/KX/BUSY.KXD" '!PA3XYZ-3' PI8KX '' '!!1PI8KX>' '//E hallo' '!!1hallo' '//D'
term "$t/hold.tx" do HOLD &
hold=$!
air_wait "$t/hold.tx" 'wait for "stap 1" met' 30
term "$t/gp.tx" do GP &
gp=$!
term "$t/busy.tx" do BUSY
busy=$?
wait "$gp"
gp=$?
wait "$hold"
hold=$?
[ "$hold" = 0 ] && [ "$gp" = 0 ] && cmp -s "$d/C/UPLOAD/PD2GP/NOTITIE.TXT" "$d/world/PD2GP/KORT.TXT"
check "two stations served two terminal calls at once (exit $hold, $gp)" $?
[ "$busy" = 2 ] && grep -q 'PI8KX: busy, refusing PA3XYZ-3' "$t/air.serve" &&
  grep -q 'PI8KX is bezet' "$t/busy.tx"
check "a caller of a station in use is told so and let go (exit $busy)" $?
air_stop
air_leftovers
check "no process of the test is left" $?
[ "$fail" = 0 ] || tail -n 20 "$t"/*.tx "$t/air.serve"
exit "$fail"
