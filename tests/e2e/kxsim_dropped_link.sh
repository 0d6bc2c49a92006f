#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A link that drops after every line of every do-file of the three-station
# run of kxsim_loop.sh: every connection of its three days (01:00 and 13:00
# each day; uploads, a command, queued sends, downloads deferred by the byte
# limit and fetched by AutoSelect, catalogue requests of a new directory,
# mailbox uploads, lists and reads). Per dropped line:
# - the connection ends at that line;
# - no job is lost: a record that left its queue in that connection was done
#   (its reply, its file at the remote, its download, its message read);
# - a local file is never deleted before the remote has it;
# - the rest of that day and the following days up to the loop's last day
#   (one day more for a drop on that last day, so the work it deferred is
#   done) end in the state the undisturbed run reaches on that same day (a
#   command's reply may be captured twice, a download fetched again, a
#   message read again, a mailbox message stored again: the reply file, the
#   capture files and the messages are not compared byte for byte).
# The line before the connect (the own call) is not part of the link, so
# each sweep starts at line 2. Cases start from a copy of the undisturbed
# run's tree at that minute and run in parallel, two a core (at most 8).
# A sanitizer build sweeps the first day's connections only, every line.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/lib/kxsim_world.sh"
days=(2026-03-02 2026-03-03 2026-03-04 2026-03-05) # the loop's three, one more
swept=3
if nm "$bin/hauler" 2>/dev/null | grep -q __asan_init; then swept=1; fi
lines() { tr -d '\r' <"$1"; }
dospath() { # DIR DOS-PATH: the host path of C:\... in that tree
  local p=${2#C:\\}
  printf '%s/C/%s' "$1" "${p//\\//}"
}

state() { # DIR: the compared end state
  kxstate "$1" | grep -v 'CAP/PAR.TXT'
  (cd "$1/C/HAULER" && lines KX1.KXM | md5sum | sed 's/-$/KX1.KXM/'
   for f in *.DIR; do cut -c2- "$f" | tr -d '\r' | md5sum | sed "s/-\$/$f/"; done)
}

# The undisturbed run, whole days: which minutes run a do-file.
ref="$t/ref"
kxworld "$ref"
ok=0
for day in "${days[@]}"; do
  kxrun "$ref" "$bin/kxsim" --date "$day" day >>"$t/ref.tx" 2>&1 || ok=1
done
check "undisturbed run ran to its end" $ok
state "$ref" >"$t/ref.state"
grep -q TXDELAY "$ref/C/CAP/PAR.TXT"
check "undisturbed run captured the command's reply" $?
lines "$t/ref.tx" | grep -E '^--- [0-9-]+ [0-9:]+ [A-Z0-9]+\.KXD$' |
  awk '{ print $2, substr($3, 1, 5) }' | uniq >"$t/minutes"

# The same run minute by minute, keeping the tree before every minute that
# runs a do-file of the swept days; the cases list every line of each.
step="$t/step"
kxworld "$step"
: >"$t/cases"
ok=0
for ((i = 0; i < ${#days[@]}; i++)); do
  day=${days[i]} from=()
  for at in $(awk -v d="$day" '$1 == d { print $2 }' "$t/minutes"); do
    kxrun "$step" "$bin/kxsim" --date "$day" "${from[@]}" --until "$at" day \
      >>"$t/step.tx" 2>&1 || ok=1
    if [ "$i" -lt "$swept" ]; then
      snap="$t/snap-$day-${at/:/}"
      cp -a "$step" "$snap"
      for f in "$snap"/C/KX/*.KXD; do
        call=${f##*/} call=${call%.KXD}
        n="$(lines "$f" | wc -l)"
        for ((l = 2; l <= n; l++)); do echo "$i $at $call $l"; done
      done >>"$t/cases"
    fi
    kxrun "$step" "$bin/kxsim" --date "$day" at "$at" >>"$t/step.tx" 2>&1 || ok=1
    from=(--from "$at")
  done
  kxrun "$step" "$bin/kxsim" --date "$day" "${from[@]}" day >>"$t/step.tx" 2>&1 || ok=1
  state "$step" >"$t/state-$i"
done
cmp -s "$t/ref.state" "$t/state-$((i - 1))" && [ "$ok" = 0 ]
check "minute by minute the run ends where whole days end" $?

# done DIR CALL RECORD: the job of that queue record is done in that tree.
done_job() {
  local d=$1 call=$2 r=$3 a b
  IFS='|' read -r a b _ <<<"${r:1}"
  case "$r" in
  D*) [ -s "$(dospath "$d" "$b")" ] ;;                       # command: reply
  C*) f=${a##*\\} b=${b//\\//}                               # send: remote
    [ -f "$d/world/$call/${b#/}$f" ] ;;
  B*) f=${a##*\\}                                            # download
    [ -f "$d/C/CAP/$f" ] || [ -f "$d/C/REM/$f" ] ;;
  A*) m="$(printf '%s/world/%s.MAI/%05d.MSG' "$d" "$call" "$a")"  # read
    grep -aqF "$(lines "$m" | tail -n 1)" "$d/C/CAP/$call.CAP" ;;
  *) false ;;
  esac
}

one() { # DAY MINUTE CALL LINE -> an "ok"/"FAIL" line for that case
  local i=$1 at=$2 call=$3 n=$4 out="" r
  local day=${days[i]} last=$((i + 1 > swept - 1 ? i + 1 : swept - 1))
  local d="$t/case-$day-${at/:/}-$call-$n"
  cp -a "$t/snap-$day-${at/:/}" "$d"
  [ -f "$d/world/$call.INI" ] && cp "$d/world/$call.INI" "$d/ini"
  printf 'drop-after = %s\n' "$n" >>"$d/world/$call.INI"
  cp "$d/C/HAULER/$call.EFC" "$d/efc" 2>/dev/null || : >"$d/efc"
  kxrun "$d" "$bin/kxsim" --date "$day" at "$at" >"$d.tx" 2>&1
  grep -q "=== $call: link lost after line $n" "$d.tx" || out+=" no-drop"
  # No job lost: what left the queue is done.
  lines "$d/efc" | grep -vxF -f <(lines "$d/C/HAULER/$call.EFC" 2>/dev/null) |
    while IFS= read -r r; do
      done_job "$d" "$call" "$r" || echo "$r"
    done >"$d.lost"
  [ -s "$d.lost" ] && out+=" lost:$(tr '\n' ' ' <"$d.lost")"
  # A local file is gone only when the remote has it; some never go.
  { [ -e "$d/C/UP/KX1/A.TXT" ] || [ -f "$d/world/KX1/INCOMING/A.TXT" ]; } &&
    { [ -e "$d/C/UP/GP1/G.TXT" ] || [ -f "$d/world/GP1/G.TXT" ]; } &&
    { [ -e "$d/C/SEND/S.TXT" ] || [ -f "$d/world/KX1/INCOMING/S.TXT" ]; } &&
    [ -f "$d/C/SEND/K.TXT" ] && [ -f "$d/C/UP/QZ1/PD0ABC.TXT" ] ||
    out+=" deleted-before-remote-had-it"
  rm "$d/world/$call.INI"
  [ -f "$d/ini" ] && mv "$d/ini" "$d/world/$call.INI"
  local later=0
  kxrun "$d" "$bin/kxsim" --date "$day" --from "$at" day >>"$d.tx" 2>&1 || later=1
  while [ $((++i)) -le "$last" ]; do
    kxrun "$d" "$bin/kxsim" --date "${days[i]}" day >>"$d.tx" 2>&1 || later=1
  done
  [ "$later" = 0 ] || out+=" later-run-failed"
  grep -q 'TXDELAY' "$d/C/CAP/PAR.TXT" 2>/dev/null || out+=" reply-lost"
  state "$d" | diff "$t/state-$last" - >"$d.diff" || out+=" state-differs"
  if [ -z "$out" ]; then
    echo "ok   drop after $call line $n at $day $at"
    rm -rf "$d" "$d.tx" "$d.diff" "$d.lost"
  else
    echo "FAIL drop after $call line $n at $day $at:$out"
    sed 's/^/     /' "$d.diff" | head -n 20
  fi
}
# Two cases a core: a case waits for its files to reach the disk.
# At most 8 (ctest's PROCESSORS), and at most HAULER_JOBS when it is set.
workers=$((2 * $(nproc 2>/dev/null || echo 1)))
[ "$workers" -gt 8 ] && workers=8
case "${HAULER_JOBS:-}" in
'' | *[!0-9]* | 0) ;;
*) [ "$workers" -gt "$HAULER_JOBS" ] && workers=$HAULER_JOBS ;;
esac
for ((w = 0; w < workers; w++)); do
  awk -v w=$w -v W="$workers" 'NR % W == w' "$t/cases" |
    while read -r i at call n; do one "$i" "$at" "$call" "$n"; done \
      >"$t/results$w" &
done
wait
cat "$t"/results* >"$t/results"
grep -v '^ok' "$t/results"
total=$(grep -c '^ok\|^FAIL' "$t/results")
bad=$(grep -c '^FAIL' "$t/results")
[ "$total" = "$(wc -l <"$t/cases")" ] && [ "$bad" = 0 ]
r=$?
check "$total dropped links over $(cut -d' ' -f1-3 "$t/cases" | sort -u | wc -l) connections, $bad with a lost job or another end state" $r
exit "$fail"
