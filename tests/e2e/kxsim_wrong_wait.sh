#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A wrong wait text in a profile stops that station's connection at that
# wait, with a transcript line that names it; the other stations go on.
# Also the exit codes of a single session and of a usage error.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/lib/kxsim_world.sh"

d="$t/w"
kxworld "$d"
# KX1 waits for "KX9>" before each upload; the station answers "KX1>".
sed -i 's/^KX1>\r$/KX9>\r/' "$d/C/HAULER/KX1.KXM"
printf 'prompt = KX1>\n' >>"$d/world/KX1.INI"
kxrun "$d" "$bin/kxsim" --date 2026-03-02 at 00:55 >/dev/null 2>&1
kxrun "$d" "$bin/kxsim" --date 2026-03-02 at 01:00 >"$t/tx" 2>&1
rc=$?
tr -d '\r' <"$t/tx" >"$t/t"
[ "$rc" = 1 ]
check "the minute's exit code says a session stopped at a wait (got $rc)" $?
grep -q '^=== KX1: stopped at the wait for "KX9>" in line [0-9]*.*came instead: "' "$t/t"
check "the transcript names the wait and what came instead" $?
[ -f "$d/C/UP/KX1/A.TXT" ] && [ ! -e "$d/world/KX1/INCOMING/A.TXT" ] && [ -f "$d/C/KX/KX1.KXD" ]
check "the stopped station sent nothing; its file and do-file stay" $?
grep -q '^=== GP1: ran to its end' "$t/t" && grep -q '^=== QZ1: ran to its end' "$t/t" &&
  [ -f "$d/world/GP1/G.TXT" ]
check "the other stations went on" $?

# One session: ran to its end (0), no do-file (4), usage error (64).
kxrun "$d" "$bin/kxsim" do GP1 >/dev/null 2>&1
[ $? = 4 ]
check "no do-file: exit 4" $?
kxrun "$d" "$bin/kxsim" do >/dev/null 2>&1
[ $? = 64 ]
check "usage error: exit 64" $?
kxrun "$d" "$bin/kxsim" --connect 10.0.0.1:1 do KX1 >"$t/c" 2>&1
[ $? = 64 ] && grep -q '10.0.0.1:1 is not a loopback address' "$t/c"
check "only loopback addresses: a usage error (64) naming the address" $?
exit "$fail"
