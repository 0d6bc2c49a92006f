#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Start-up of the built program on the headless console.
set -u
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
mkdir -p "$t/C/KX" "$t/C/REM" "$t/C/HAULER"
run() { env -u KXDIR -u REMDIR -u HAULERDIR HAULER_CONSOLE=headless \
  HAULER_DRIVE_C="$t/C" "$@"; }

# Check mode without KXDIR: exit 78, one line on stderr, nothing written.
before="$(find "$t" | sort)"
err="$(mktemp)"
out="$(cd "$t" && run "$bin/hauler" C 2>"$err")"; rc=$?
[ $rc -eq 78 ]; check "hauler C without KXDIR exits 78 (got $rc)" $?
[ "$(cat "$err")" = "hauler: KXDIR is not set" ]
check "and says KXDIR is not set" $?
rm -f "$err"
[ -z "$out" ] && [ "$(find "$t" | sort)" = "$before" ]; check "and writes nothing" $?

# Check mode with the three directories.
(cd "$t" && run KXDIR='C:\KX' REMDIR='C:\REM' HAULERDIR='C:\HAULER' "$bin/hauler" C >/dev/null 2>&1)
check "hauler C with the three directories exits 0" $?

# Interactive with REMDIR missing: the start-up boxes and the message box.
printf 'Enter\n' >"$t/keys"
(cd "$t" && run KXDIR='C:\KX' HAULER_KEYS="$t/keys" HAULER_SCREEN_LOG="$t/log" \
  "$bin/hauler" >/dev/null 2>&1)
check "interactive run with REMDIR missing ends with 0 after Enter" $?
grep -q '┌─────────' "$t/log"; check "screen log shows the logo box" $?
grep -q 'Systeem Parameters' "$t/log"; check "shows the Systeem Parameters box" $?
grep -q "NIET GEVONDEN" "$t/log"; check "shows the message box" $?
# Row 25 of a snapshot: every 26th line.
awk 'NR % 26 == 25' "$t/log" | grep -q '■ Druk ENTER voor einde\.'
check "row 25 says Druk ENTER voor einde." $?
perl -CSD -ne 'chomp; $n++; if ($n % 26) { $bad = 1 if length($_) != 80 } else { $bad = 1 if length($_) } END { exit($bad ? 1 : 0) }' "$t/log"
check "snapshots are 25 lines of 80 characters and an empty line" $?

# REMDIR set to a directory that does not exist: the KXDIR and REMDIR
# boxes are drawn before the message.
(cd "$t" && run KXDIR='C:\KX' REMDIR='C:\NOREM' HAULER_KEYS="$t/keys" \
  HAULER_SCREEN_LOG="$t/log2" "$bin/hauler" >/dev/null 2>&1)
check "interactive run with REMDIR not existing ends with 0" $?
grep -q '│C:\\KX\\ ' "$t/log2"; check "shows the KXDIR box" $?
grep -q '│C:\\NOREM\\ ' "$t/log2"; check "shows the REMDIR box" $?
grep -q "BESTAAT NIET!" "$t/log2"; check "shows BESTAAT NIET!" $?

# A key script that runs out ends the run instead of waiting.
: >"$t/empty"
(cd "$t" && timeout 20 env HAULER_CONSOLE=headless HAULER_KEYS="$t/empty" \
  HAULER_DRIVE_C="$t/C" KXDIR='C:\KX' REMDIR='C:\REM' "$bin/hauler" >/dev/null 2>"$t/err")
rc=$?
[ $rc -ne 0 ] && [ $rc -ne 124 ] && [ $rc -ne 127 ]; check "used-up key script ends non-zero ($rc)" $?
[ -s "$t/err" ]; check "and says so on stderr" $?
exit $fail
