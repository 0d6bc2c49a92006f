#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The menu appending a job (COMMANDO on the headless console, a key script
# each run) while passes run, in loops side by side (lib/race.sh): every
# job the menu queued is queued exactly once, so is every other job, and
# no temporary is left.
# Usage: bash race_menu_append.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
. "$here/lib/race.sh"

d="$t/tree"
race_tree "$d" ST1 NEE "${RACE_RECORDS:-20000}"
lines "$d/C/HAULER/ST1.EFC" >"$t/initial"
: >"$t/appended"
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
  n=0
  while running; do
    n=$((n + 1))
    # OVERDRACHT, COMMANDO, the call, the command, its save file; TERUG
    # and EINDE.
    printf '%s\n' Right Right Enter Right Enter '"ST1' Enter \
      "\"//MENU$n" Enter "\"M$n.TXT" Enter Esc Left Enter >"$t/keys"
    if HAULER_KEYS="$t/keys" hauler "$d" >/dev/null 2>>"$t/err"; then
      echo "D//MENU$n|M$n.TXT" >>"$t/appended"
    else
      echo "menu: $?" >>"$t/failures"
    fi
  done
) &
menus=$!
wait_all "menu vs pass" $passes $menus

echo "     $(cat "$t/passes") passes, $(wc -l <"$t/appended") jobs queued in the menu"
[ ! -s "$t/failures" ]; check "every run ends with 0" $?
[ -s "$t/failures" ] && head -5 "$t/failures" "$t/err"
lost=$(grep -cvxF -f <(lines "$d/C/HAULER/ST1.EFC") "$t/appended")
echo "     $lost of the menu's jobs lost"
cat "$t/initial" "$t/appended" >"$t/kept"
check_queue "queue" "$d/C/HAULER/ST1.EFC" "$t/kept" /dev/null
check "every job queued once, the menu's among them" $?
check_clean "tree" "$d"; check "no temporary left" $?
exit $fail
