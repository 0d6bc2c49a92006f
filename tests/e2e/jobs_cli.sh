#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# hauler-jobs on the built programs: usage and environment errors, a
# listing that writes nothing and foretells what "hauler C" then does, the
# JSON form, no colour without a terminal or with NO_COLOR, and "rm".
# Usage: bash jobs_cli.sh <bin-dir>
set -uo pipefail
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
C="$t/C"
mkdir -p "$C/KX" "$C/REM" "$C/HAULER" "$C/UP/PI8KX"
cp "$bin/hauler" "$C/HAULER/HAULER.EXE"
dos() { sed 's/$/\r/'; }
sep=$(printf '\315\315\315\315\315\315\315\315')
printf '%s\n' KX 'C:\UP\PI8KX' PA3XYZ NEE '\IN\' NEE - 0 'C:\KX' 0 NEE x x x \
  x x UpWait NEE 1000 '@     %        +' "$sep" '\FILES' | dos >"$C/HAULER/PI8KX.KXM"
head -c 600 /dev/zero >"$C/UP/PI8KX/A.TXT"
printf '%s\n' 'B\FILES\X.ZIP|300' 'B\FILES\Y.ZIP|300' 'A7|5000' 'D//PAR|C:\P.TXT' |
  dos >"$C/HAULER/PI8KX.EFC"
export HAULER_DRIVE_C="$C" KXDIR='C:\KX' REMDIR='C:\REM' HAULERDIR='C:\HAULER'
jobs="$bin/hauler-jobs"

"$jobs" --help | grep -q '^usage: hauler-jobs'; check "--help" $?
"$jobs" --version | grep -q '^hauler-jobs '; check "--version" $?
"$jobs" --bogus >/dev/null 2>&1; [ $? -eq 64 ]; check "unknown option: 64" $?
"$jobs" bogus >/dev/null 2>"$t/err"; [ $? -eq 64 ] && grep -q 'unknown command bogus' "$t/err"
check "unknown command: 64, named" $?
"$jobs" rm PI8KX >/dev/null 2>&1; [ $? -eq 64 ]; check "rm without N: 64" $?
"$jobs" rm PI8KX two >/dev/null 2>&1; [ $? -eq 64 ]; check "rm with N no number: 64" $?
KXDIR= "$jobs" >/dev/null 2>"$t/err"; [ $? -eq 78 ] && grep -q KXDIR "$t/err"
check "KXDIR unset: 78" $?
KXDIR='C:\NOKX' "$jobs" >/dev/null 2>"$t/err"; [ $? -eq 78 ] &&
  [ "$(cat "$t/err")" = "hauler-jobs: KXDIR=C:\NOKX\: no such directory (host $C/NOKX)" ]
check "KXDIR missing: 78, as hauler says it" $?
HAULER_DRIVE_C= "$jobs" >/dev/null 2>"$t/err"; [ $? -eq 78 ] &&
  [ "$(cat "$t/err")" = "hauler-jobs: KXDIR=C:\KX\: no such directory (drive C: is not mapped; set HAULER_DRIVE_C to its host directory)" ]
check "drive C: not mapped: 78, with hauler's hint" $?
"$jobs" list NOPE PI8KX >/dev/null 2>"$t/err"; [ $? -eq 66 ] &&
  [ "$(cat "$t/err")" = 'hauler-jobs: no station NOPE in HAULERDIR C:\HAULER\ (no NOPE.KXM)' ]
check "unknown call: 66, and named" $?

snap() { (cd "$C" && find . -type f -exec md5sum {} + | sort); }
before="$(snap)"
"$jobs" >"$t/plain"; check "list: exit 0" $?
[ "$(snap)" = "$before" ]; check "list writes nothing" $?
grep -q '^     1  upload   A.TXT .* 600 B  goes$' "$t/plain"; check "upload goes" $?
grep -q '^     2  download \\FILES\\Y.ZIP .*  waits, over 201 B$' "$t/plain"
check "second download waits" $?
grep -q 'removed: too large$' "$t/plain"; check "read removed" $?
! grep -q $'\x1b' "$t/plain"; check "no colour into a pipe" $?
awk 'length($0) > 80 { exit 1 }' "$t/plain"; check "80 columns" $?
if command -v script >/dev/null; then
  NO_COLOR=1 script -qec "$jobs" /dev/null >"$t/tty" 2>&1
  grep -q 'goes' "$t/tty" && ! grep -q $'\x1b\[3' "$t/tty"
  check "NO_COLOR on a terminal" $?
  script -qec "$jobs" /dev/null >"$t/tty" 2>&1
  grep -q $'\x1b\[32mgoes' "$t/tty"; check "colour on a terminal" $?
fi
if command -v python3 >/dev/null; then
  "$jobs" --json | python3 -c '
import json, sys
d = json.load(sys.stdin)
s = d["stations"][0]
assert d["version"] == 1 and s["call"] == "PI8KX"
assert [j["verdict"] for j in s["jobs"]] == ["goes", "waits", "removed", "goes"]
assert s["nextPass"]["keptQueue"][2] == "B\\FILES\\Y.ZIP|300"
'
  check "--json parses, verdicts" $?
fi

# The pass then does what the listing said.
(cd "$C" && "$bin/hauler" C >/dev/null 2>&1)
tr -d '\r' <"$C/HAULER/PI8KX.EFC" >"$t/efc"
printf '%s\n' 'B\FILES\X.ZIP|300' 'D//PAR|C:\P.TXT' 'B\FILES\Y.ZIP|300' |
  cmp -s - "$t/efc"
check "hauler C keeps what the listing foretold" $?
ls "$C/REM" | grep -q '^PA3XYZ\.000$'; check "the foretold message" $?

# rm: a bad number changes nothing; a good one takes one line out.
cp "$C/HAULER/PI8KX.EFC" "$t/efc.before"
"$jobs" rm PI8KX 9 >/dev/null 2>&1; [ $? -eq 66 ] && cmp -s "$t/efc.before" "$C/HAULER/PI8KX.EFC"
check "rm of a missing job: 66, nothing changed" $?
"$jobs" rm pi8kx 2 --with-dofile >"$t/rm"; check "rm: exit 0" $?
grep -qx 'removed job 2 of PI8KX: D//PAR|C:\\P.TXT' "$t/rm" && ! grep -q $'\xE2\x97\x99' "$t/rm"
check "rm says what it removed, in lines of their own (no ◙)" $?
tr -d '\r' <"$C/HAULER/PI8KX.EFC" | cmp -s - <(printf '%s\n' 'B\FILES\X.ZIP|300' 'B\FILES\Y.ZIP|300')
check "rm took record 2" $?
exit $fail
