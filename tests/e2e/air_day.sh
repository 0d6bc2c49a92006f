#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One simulated day of the demo stations over the air at 9600 baud: the
# terminal's kxsim and the world's "kxsim serve --agw" each on a direwolf,
# joined by the test channel, in a network namespace of its own. Uploads
# (#BIN#), a download (//RP), a file-server download (AUTO7P), a queued
# send, a command, catalogues, mailbox reads and sends: drive C: and the
# world end file for file as after the same day in-process.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/../air/lib.sh" "$@"
day=2027-01-04

for side in inproc air; do
  air_demo "$t/$side"
  air_run "$t/$side" faketime "$day 00:50:00" "$t/$side/C/HAULER/HAULER.EXE" C \
    </dev/null >/dev/null
done
air_run "$t/inproc" timeout 120 "$bin/kxsim" --date "$day" day >"$t/inproc.tx" 2>&1
check "the day in-process ran to its end (exit $?)" $?

air_up "$t/ch"
air_serve "$t/air"
start=$SECONDS
air_run "$t/air" timeout 240 "$bin/kxsim" --agw 127.0.0.1:8000 --date "$day" day \
  >"$t/air.tx" 2>&1
rc=$?
echo "the day over the air took $((SECONDS - start)) s"
[ "$rc" = 0 ]
check "the day over the air ran to its end (exit $rc)" $?
grep -c '^connection for .* from PA3XYZ$' "$t/air.serve" | grep -qx 7
check "the world's TNC served every connection" $?
grep -q 'received C:\\REM\\LOGBOEK.TXT (19 bytes)' "$t/air.tx" &&
  grep -q 'received C:\\REM\\NETKAART.TXT (19 bytes)' "$t/air.tx" &&
  grep -q 'BIN-RX OK ANTENNE.TXT 1208 bytes' "$t/air.tx"
check "files went both ways in #BIN#" $?
diff <(air_state "$t/inproc") <(air_state "$t/air") >"$t/diff"
check "drive C: and the world end as in-process, file for file" $?
air_stop
air_leftovers
check "no process of the test is left" $?
if [ "$fail" != 0 ]; then
  head -n 20 "$t/diff"
  echo "--- over the air (last 60 lines)"
  tail -n 60 "$t/air.tx"
fi
exit "$fail"
