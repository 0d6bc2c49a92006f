#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A lossy channel: the test channel drops one transmission in ten (seeded),
# the TNCs retry (RETRY 10). The first connections of the demo stations'
# day, with uploads, downloads, a send, a command, catalogues and mailbox
# work, end in the same files as in-process: AX.25 repeats what was lost,
# and the terminal reads on until each answer is whole.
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
air_run "$t/inproc" timeout 120 "$bin/kxsim" --date "$day" --until 02:00 day \
  >"$t/inproc.tx" 2>&1
check "the connections in-process ran to their end (exit $?)" $?

air_up "$t/ch" --drop 0.1 --seed 4 --retry 10
air_serve "$t/air"
start=$SECONDS
air_run "$t/air" timeout 240 "$bin/kxsim" --agw 127.0.0.1:8000 --date "$day" \
  --until 02:00 day >"$t/air.tx" 2>&1
rc=$?
echo "over the lossy channel: $((SECONDS - start)) s," \
  "$(grep -c dropped "$t/ch/channel.log") of $(grep -c sent "$t/ch/channel.log") transmissions dropped"
[ "$rc" = 0 ]
check "the connections over the lossy channel ran to their end (exit $rc)" $?
grep -q dropped "$t/ch/channel.log"
check "the channel did drop transmissions" $?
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
