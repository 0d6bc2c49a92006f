#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# kxsim's usage errors name what is wrong and exit 64 before anything runs;
# without faketime it runs no schedule (and no program at a simulated
# time) unless --real-clock says the real clock is meant.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"

d="$t/u"
mkdir -p "$d/C/KX" "$d/C/REM" "$d/C/HAULER" "$d/world"
envp="$(command -v env)"
run() { # kxsim ARGS... with the tree's environment; PATH as set by the caller
  (cd "$d/C" && "$envp" HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' HAULER_CONSOLE=headless KXSIM_WORLD="$d/world" \
    "$bin/kxsim" "$@")
}

# args | what stderr must name
while IFS='|' read -r args says; do
  # shellcheck disable=SC2086
  run $args >"$t/out" 2>"$t/err"
  rc=$?
  [ "$rc" = 64 ] && grep -qF "kxsim: $says" "$t/err" && [ ! -s "$t/out" ]
  check "kxsim $args: exit 64 (got $rc), says \"$says\"" $?
done <<'CASES'
frobnicate|unknown command frobnicate
--connect 127.0.0.1:1 frobnicate|unknown command frobnicate
--date 2027-02-30 do KX1|--date 2027-02-30 is not a date
--date 2026-13-01 day|--date 2026-13-01 is not a date
--date 2028-02-29x day|--date 2028-02-29x is not a date
--connect 10.0.0.1:1 do KX1|--connect 10.0.0.1:1 is not a loopback address
--connect 127.0.0.1:99999 day|--connect 127.0.0.1:99999 is not a loopback address
--time 25:00 do KX1|--time 25:00 is not a time of day
--timeout 0 day|--timeout 0 is not a number of seconds
do ..|not a station name (1 to 8 characters of a DOS name): ..
do TOOLONGCALL|not a station name (1 to 8 characters of a DOS name): TOOLONGCALL
do|do takes one argument: do CALL
at 7:30|at 7:30 is not a time of day
serve|serve needs --listen
CASES
run --date 2028-02-29 --real-clock do KX1 >"$t/out" 2>&1
[ $? = 4 ] && grep -q 'no do-file' "$t/out"
check "a leap day is a date (no do-file: exit 4)" $?

# Without faketime on PATH: a schedule, and a do-file at a simulated time,
# are refused naming the package; nothing of the schedule runs.
printf '#!/bin/sh\necho ran >"%s/ran"\n' "$d" >"$d/C/HAULER/HAULER.EXE"
chmod +x "$d/C/HAULER/HAULER.EXE"
printf '00:55:*!!C:\\HAULER\\HAULER.EXE C\r\n' >"$d/C/KX/AT.KX"
nofake="$t/nofake"
mkdir -p "$nofake"
for args in "--date 2026-03-02 day" "--date 2026-03-02 at 00:55" \
  "--date 2026-03-02 do KX1" "--time 10:00 do KX1"; do
  # shellcheck disable=SC2086
  PATH="$nofake" run $args >"$t/out" 2>"$t/err"
  rc=$?
  [ "$rc" = 64 ] && grep -q 'package faketime' "$t/err" && [ ! -e "$d/ran" ]
  check "no faketime: kxsim $args refused (exit $rc), names the package" $?
done
PATH="$nofake" run --real-clock --date 2026-03-02 at 00:55 >"$t/out" 2>&1
rc=$?
[ "$rc" = 0 ] && [ -e "$d/ran" ]
check "--real-clock runs the schedule on the real clock (exit $rc)" $?
exit "$fail"
