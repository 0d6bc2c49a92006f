#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The channel dies in the middle of an upload: the terminal ends with exit
# 2 (the link is lost), nothing is lost and no partial file is stored under
# the real name. The next day, on a working channel, the run ends in the
# same files as two undisturbed days, and nothing was sent twice but the
# upload whose confirmation the cut took (what may repeat). The GP station
# of the demo, with a 20 KB upload added.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/../air/lib.sh" "$@"
days=(2027-01-04 2027-01-05)

for side in inproc air; do
  air_demo "$t/$side"
  rm -f "$t/$side"/C/HAULER/PI*
  sed -i 's/^2 000\r$/60 000\r/' "$t/$side/C/HAULER/PD2GP.KXM"  # all in one go
  for i in $(seq 1 400); do printf 'regel %04d van het grote bestand.......\r\n' "$i"; done \
    >"$t/$side/C/UPLOAD/PD2GP/BIG.TXT"
  air_run "$t/$side" faketime "${days[0]} 00:50:00" "$t/$side/C/HAULER/HAULER.EXE" C \
    </dev/null >/dev/null
done
for day in "${days[@]}"; do
  air_run "$t/inproc" timeout 120 "$bin/kxsim" --date "$day" day >>"$t/inproc.tx" 2>&1
done
check "two days in-process ran to their end (exit $?)" $?

# Day one: the channel goes dead while BIG.TXT is on its way.
air_up "$t/ch1"
air_serve "$t/air"
air_run "$t/air" timeout 240 "$bin/kxsim" --agw 127.0.0.1:8000 --date "${days[0]}" \
  --until 02:00 day >"$t/air1.tx" 2>&1 &
run=$!
air_wait "$t/air1.tx" 'file C:\\UPLOAD\\PD2GP\\BIG.TXT' 60 ||
  die "the upload did not start: $(tail -n 5 "$t/air1.tx")"
# Some of its frames are on the air: then the cut.
n0=$(grep -c 'station 0 sent' "$t/ch1/channel.log")
deadline=$((SECONDS + 30))
while [ "$(grep -c 'station 0 sent' "$t/ch1/channel.log")" -lt $((n0 + 2)) ] &&
  [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
kill -USR1 "$(head -n 1 "$t/ch1/pids")"
wait "$run"
rc=$?
grep -q ' cut$' "$t/ch1/channel.log"
check "the channel was cut during the upload" $?
[ "$rc" = 2 ] && grep -q '=== PD2GP: link lost' "$t/air1.tx"
check "the terminal ends with exit 2, the link lost (exit $rc)" $?
[ -f "$t/air/C/UPLOAD/PD2GP/BIG.TXT" ] && [ ! -e "$t/air/world/PD2GP/BIG.TXT" ] &&
  ! ls "$t/air/world/PD2GP" | grep -qv '^\(WELKOM\|ANTENNE\|NOTITIE\|SCHEMA\)\.TXT$'
check "the upload stays, nothing half is stored at PD2GP" $?
[ -f "$t/air/C/KX/PD2GP.KXD" ]
check "the do-file stays for the next pass" $?
air_stop

# Day two, on a working channel.
air_up "$t/ch2"
air_serve "$t/air"
air_run "$t/air" timeout 240 "$bin/kxsim" --agw 127.0.0.1:8000 --date "${days[0]}" \
  --from 02:00 day >"$t/air2.tx" 2>&1
r1=$?
air_run "$t/air" timeout 240 "$bin/kxsim" --agw 127.0.0.1:8000 --date "${days[1]}" \
  day >>"$t/air2.tx" 2>&1
r2=$?
[ "$r1" = 0 ] && [ "$r2" = 0 ]
check "the rest of day one and day two ran to their end (exit $r1, $r2)" $?
diff <(air_state "$t/inproc") <(air_state "$t/air") >"$t/diff"
check "the files end as after two undisturbed days" $?
sent() { cat "$t/air1.tx" "$t/air2.tx" | grep -c "> file C:\\\\UPLOAD\\\\PD2GP\\\\$1"; }
[ "$(sent ANTENNE.TXT)" = 1 ] && [ "$(sent BIG.TXT)" = 2 ] && [ "$(sent NOTITIE.TXT)" = 1 ] &&
  [ "$(sent SCHEMA.TXT)" = 1 ]
check "only the cut upload went twice" $?
air_stop
air_leftovers
check "no process of the test is left" $?
if [ "$fail" != 0 ]; then
  head -n 20 "$t/diff"
  echo "--- day one over the air"
  tail -n 40 "$t/air1.tx"
fi
exit "$fail"
