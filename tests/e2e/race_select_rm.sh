#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Passes that each auto-select a new remote file, against `hauler-jobs rm`
# of random jobs (lib/race.sh). Before each pass a new entry goes into the
# DirList under the station's lock, as a capture of the terminal's would:
# every selected download is queued exactly once unless reported removed,
# every other job too, and no temporary is left. Needs flock(1).
# Usage: bash race_select_rm.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
. "$here/lib/race.sh"
command -v flock >/dev/null 2>&1 || { echo "skip: no flock"; exit 77; }

d="$t/tree"
race_tree "$d" ST1 JA "${RACE_RECORDS:-20000}"
lines "$d/C/HAULER/ST1.EFC" >"$t/initial"
: >"$d/C/HAULER/ST1.DIR"
: >"$t/removed"
: >"$t/failures"
start_clock
(
  n=0
  while running; do
    n=$((n + 1))
    entry=$(printf '\\FILES\\N%07d.ZIP 100' "$n")
    flock -w 60 "$d/C/HAULER/ST1.LCK" \
      sh -c 'printf " %s\r\n" "$1" >>"$2"' - "$entry" "$d/C/HAULER/ST1.DIR"
    printf 'B%s|100\n' "${entry% 100}" >>"$t/selected"
    hauler "$d" C >/dev/null 2>>"$t/err" || echo "pass: $?" >>"$t/failures"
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
wait_all "selection vs rm" $passes $removals

echo "     $(cat "$t/passes") passes, each selecting a new file," \
  "$(wc -l <"$t/removed") removals"
[ ! -s "$t/failures" ]; check "every run ends with 0" $?
[ -s "$t/failures" ] && head -5 "$t/failures" "$t/err"
unseen=$(lines "$d/C/HAULER/ST1.DIR" | grep -vc '^+')
[ "$unseen" = 0 ]; check "every new entry was offered ($unseen left)" $?
vanished=$(grep -vxF -f "$t/removed" "$t/selected" |
  grep -cvxF -f <(lines "$d/C/HAULER/ST1.EFC"))
echo "     $vanished selected downloads vanished"
[ "$vanished" = 0 ]; check "every selected download queued" $?
cat "$t/initial" "$t/selected" | grep -vxF -f "$t/removed" >"$t/kept"
check_queue "queue" "$d/C/HAULER/ST1.EFC" "$t/kept" "$t/removed"
check "every removed job gone, every other once" $?
check_clean "tree" "$d"; check "no temporary left" $?
exit $fail
