#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The pass against queue-pop by tag as the terminal runs it: the pop lines
# of the do-file that stands, picked at random, in loops side by side with
# the pass that rewrites do-file and queue (lib/race.sh). Every job
# reported popped is gone, every other one still queued exactly once, the
# log lines are whole and no temporary is left.
# Usage: bash race_pass_pop.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
. "$here/lib/race.sh"

d="$t/tree"
race_tree "$d" ST1 NEE "${RACE_RECORDS:-20000}"
lines "$d/C/HAULER/ST1.EFC" >"$t/initial"
hauler "$d" C >/dev/null || die "the first pass"
: >"$t/failures"
start_clock
(
  n=0
  while running; do
    hauler "$d" C >/dev/null 2>>"$t/err" || echo "pass: $?" >>"$t/failures"
    n=$((n + 1))
  done
  echo "$n" >"$t/passes"
) &
passes=$!
(
  RANDOM=$((${RACE_SEED:-1} + 1))
  pop='!!DC:\HAULER\HAULER.EXE EFC ST1 '
  while running; do
    grep -aF "$pop" "$d/C/KX/ST1.KXD" >"$t/pops" 2>/dev/null || continue
    tag=$(random_line "$t/pops")
    tag=${tag##* }
    HAULER_LOG="$t/pop.log" hauler "$d" EFC ST1 "$tag" >/dev/null \
      2>>"$t/err" || echo "pop: $?" >>"$t/failures"
  done
) &
pops=$!
wait_all "pass vs pop" $passes $pops

sed -n 's/^.\{20\}ST1 queue-pop removed //p' "$t/pop.log" >"$t/popped"
echo "     $(cat "$t/passes") passes, $(wc -l <"$t/popped") pops"
[ ! -s "$t/failures" ]; check "every run ends with 0" $?
[ -s "$t/failures" ] && head -5 "$t/failures" "$t/err"
[ -s "$t/popped" ]; check "the terminal popped jobs" $?
grep -vxF -f "$t/popped" "$t/initial" >"$t/kept"
check_queue "queue" "$d/C/HAULER/ST1.EFC" "$t/kept" "$t/popped"
check "every popped job gone, every other once" $?
check_log "pop log" "$t/pop.log"; check "every log line whole" $?
check_clean "tree" "$d"; check "no temporary left" $?
exit $fail
