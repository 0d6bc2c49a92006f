#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A download deferred by the byte limit stands in the queue before one that
# got a block: the pop of that block must take its own record, not the
# deferred one. Both arrive exactly once and the queue ends empty.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/lib/kxsim_world.sh"

d="$t/d"
kxworld "$d"
# Upload 16 bytes; BIG (50) makes 66, over the 60 limit: deferred; SMALL
# (5) makes 21: gets a block behind the deferred record.
printf '%s\n' 'B\BIG.ZIP|50' 'B\SMALL.ZIP|5' | crlf >"$d/C/HAULER/KX1.EFC"
head -c 50 /dev/zero | tr '\0' b >"$d/world/KX1/BIG.ZIP"
head -c 5 /dev/zero | tr '\0' s >"$d/world/KX1/SMALL.ZIP"
kxrun "$d" "$bin/kxsim" --date 2026-03-02 at 00:55 >"$t/tx" 2>&1
grep -aq 'SMALL' "$d/C/KX/KX1.KXD" && ! grep -aq 'BIG' "$d/C/KX/KX1.KXD"
check "the first pass gives SMALL a block and defers BIG" $?
for day in 2026-03-02 2026-03-03; do
  kxrun "$d" "$bin/kxsim" --date $day day >>"$t/tx" 2>&1
done
tr -d '\r' <"$t/tx" >"$t/t"
for f in BIG SMALL; do
  [ "$(grep -c "received C:\\\\REM\\\\$f.ZIP" "$t/t")" = 1 ] &&
    cmp -s "$d/C/CAP/$f.ZIP" "$d/world/KX1/$f.ZIP"
  check "$f.ZIP arrived exactly once" $?
done
[ ! -s "$d/C/HAULER/KX1.EFC" ]
check "the queue ends empty" $?
exit "$fail"
