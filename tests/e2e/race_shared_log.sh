#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Two passes of two trees appending to one HAULER_LOG, in loops side by
# side (lib/race.sh): every line of the log is one whole event line, each
# pass has its start and its end line, and no temporary is left.
# Usage: bash race_shared_log.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
. "$here/lib/race.sh"

# Few jobs, so that the log takes many short lines from both at once.
race_tree "$t/a" STA NEE 50
race_tree "$t/b" STB NEE 50
export HAULER_LOG="$t/pass.log"
: >"$t/failures"
start_clock
for tree in a b; do
  (
    n=0
    while running; do
      hauler "$t/$tree" C >/dev/null 2>>"$t/err" ||
        echo "pass $tree: $?" >>"$t/failures"
      n=$((n + 1))
    done
    echo "$n" >"$t/passes.$tree"
  ) &
  eval "loop_$tree=\$!"
done
wait_all "two trees" "$loop_a" "$loop_b"

passes=$(($(cat "$t/passes.a") + $(cat "$t/passes.b")))
starts=$(grep -c '^.\{20\}start C$' "$HAULER_LOG")
ends=$(grep -c '^.\{20\}end 0$' "$HAULER_LOG")
echo "     $passes passes, $starts start lines, $ends end lines"
[ ! -s "$t/failures" ]; check "every run ends with 0" $?
[ "$starts" = "$passes" ] && [ "$ends" = "$passes" ]
check "a start and an end line for every pass" $?
check_log "pass log" "$HAULER_LOG"; check "every log line whole" $?
check_clean "trees" "$t"; check "no temporary left" $?
exit $fail
