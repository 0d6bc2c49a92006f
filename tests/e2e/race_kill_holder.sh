#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A lock holder killed at a random point: passes and queue-pops, each one
# in two killed at a random system call (strace fault injection, seeded),
# side by side with `hauler-jobs rm` (lib/race.sh). The kernel lets go of
# a dead holder's lock, so the next program goes on: every run that is
# not killed ends with 0. Then one clean pass, and nothing is lost: every
# job reported removed or popped is gone, every other one queued exactly
# once (a job a killed pop was taking out at most once), and no temporary
# is left. Skipped (77) without a working strace.
# Usage: bash race_kill_holder.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
. "$here/lib/race.sh"
command -v strace >/dev/null 2>&1 || { echo "skip: no strace"; exit 77; }
strace -f -qq -o /dev/null true 2>/dev/null ||
  { echo "skip: strace cannot trace here"; exit 77; }

d="$t/tree"
race_tree "$d" ST1 NEE "${RACE_RECORDS:-2000}"
lines "$d/C/HAULER/ST1.EFC" >"$t/initial"
hauler "$d" C >/dev/null || die "the first pass"
: >"$t/removed"
: >"$t/failures"
: >"$t/killed"
: >"$t/maybe"
: >"$t/pop.log"
calls=(openat write fsync rename unlink ftruncate flock)
# kill_point: strace arguments that kill the program at a random call, or
# nothing (one run in two).
kill_point() {
  point=()
  [ $((RANDOM % 2)) = 0 ] && return
  local s=${calls[$((RANDOM % ${#calls[@]}))]}
  # LeakSanitizer cannot work under ptrace: a sanitizer build leaves it
  # out for the traced runs.
  point=(env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    strace -f -qq -o /dev/null -e trace="$s"
    -e inject="$s:signal=SIGKILL:when=$((RANDOM % 12 + 1))")
}
# run_killable LABEL ARGS...: the program, maybe killed; a run that is
# killed is counted, one that ends otherwise than 0 is a failure.
run_killable() {
  local label="$1" rc
  shift
  kill_point
  in_tree "$d" "${point[@]}" ./C/HAULER/HAULER.EXE "$@" >/dev/null 2>>"$t/err"
  rc=$?
  if [ $rc = 137 ] && [ ${#point[@]} -gt 0 ]; then
    echo "$label" >>"$t/killed"
    return 1
  fi
  [ $rc = 0 ] || echo "$label: $rc" >>"$t/failures"
}
start_clock
(
  RANDOM=$((${RACE_SEED:-1} + 1))
  n=0
  while running; do
    run_killable pass C
    n=$((n + 1))
  done
  echo "$n" >"$t/passes"
) &
passes=$!
(
  RANDOM=$((${RACE_SEED:-1} + 2))
  pop='!!DC:\HAULER\HAULER.EXE EFC ST1 '
  while running; do
    grep -aF "$pop" "$d/C/KX/ST1.KXD" >"$t/pops" 2>/dev/null || continue
    tag=$(random_line "$t/pops")
    tag=${tag##* }
    HAULER_LOG="$t/pop.log" run_killable "pop $tag" EFC ST1 "$tag" ||
      echo "$tag" >>"$t/maybe"
  done
) &
pops=$!
(
  RANDOM=$((${RACE_SEED:-1} + 3))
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
wait_all "killed holders" $passes $pops $removals

hauler "$d" C >/dev/null 2>>"$t/err"; check "a clean pass after them" $?
sed -n 's/^.\{20\}ST1 queue-pop removed //p' "$t/pop.log" >"$t/popped"
cat "$t/removed" "$t/popped" >"$t/gone"
echo "     $(cat "$t/passes") passes, $(grep -c '^pass' "$t/killed") killed;" \
  "$(wc -l <"$t/popped") pops, $(grep -c '^pop' "$t/killed") killed;" \
  "$(wc -l <"$t/removed") removals"
[ -s "$t/killed" ]; check "holders were killed" $?
[ ! -s "$t/failures" ]; check "every run not killed ends with 0" $?
[ -s "$t/failures" ] && head -5 "$t/failures" "$t/err"
lines "$d/C/HAULER/ST1.EFC" >"$t/queue"
# A job that is missing must be one a killed pop was taking out.
grep -vxF -f "$t/gone" "$t/initial" | grep -vxF -f "$t/queue" >"$t/missing"
lost=0
while IFS= read -r r; do
  grep -qxF "$(crc "$r")" "$t/maybe" || lost=$((lost + 1))
done <"$t/missing"
back=$(grep -cxF -f "$t/gone" "$t/queue")
dup=$(sort "$t/queue" | uniq -d | wc -l)
extra=$(grep -cvxF -f "$t/initial" "$t/queue")
echo "     queue: $back back, $lost lost, $dup twice, $extra unknown" \
  "($(wc -l <"$t/missing") taken out by killed pops)"
[ "$back$lost$dup$extra" = 0000 ]
check "every removed or popped job gone, every other once" $?
check_log "pop log" "$t/pop.log"; check "every log line whole" $?
check_clean "tree" "$d"; check "no temporary left" $?
exit $fail
