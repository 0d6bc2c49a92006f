#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The pass against `hauler-jobs rm` of random jobs, in loops side by side
# (lib/race.sh): every job reported removed is gone, every other one still
# queued exactly once, and no temporary is left.
# Usage: bash race_pass_rm.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
. "$here/lib/race.sh"

d="$t/tree"
race_tree "$d" ST1 NEE "${RACE_RECORDS:-20000}"
lines "$d/C/HAULER/ST1.EFC" >"$t/initial"
: >"$t/removed"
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
  while running; do
    q=$(wc -l <"$d/C/HAULER/ST1.EFC")
    [ "$q" -gt 0 ] || break
    if out=$(jobs_rm "$d" ST1 $((RANDOM % q + 1)) 2>>"$t/err"); then
      printf '%s\n' "$out" | sed -n 's/^removed job [0-9]* of ST1: //p' \
        >>"$t/removed"
    else
      echo "rm: $?" >>"$t/failures"
    fi
  done
) &
removals=$!
wait_all "pass vs rm" $passes $removals

echo "     $(cat "$t/passes") passes, $(wc -l <"$t/removed") removals"
[ ! -s "$t/failures" ]; check "every run ends with 0" $?
[ -s "$t/failures" ] && head -5 "$t/failures" "$t/err"
grep -vxF -f "$t/removed" "$t/initial" >"$t/kept"
check_queue "queue" "$d/C/HAULER/ST1.EFC" "$t/kept" "$t/removed"
check "every removed job gone, every other once" $?
check_clean "tree" "$d"; check "no temporary left" $?
exit $fail
