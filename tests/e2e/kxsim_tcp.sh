#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The link as a real byte stream: "kxsim serve" on a free loopback port
# runs the remote side, "kxsim day --connect" the terminal side. The
# three-station run over TCP reaches the same end state, with the same
# transcript, as the in-process one. Every step is bounded in time.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/lib/kxsim_world.sh"
days="2026-03-02 2026-03-03"

a="$t/inproc"
kxworld "$a"
for day in $days; do
  kxrun "$a" timeout 60 "$bin/kxsim" --date "$day" day >>"$t/a.tx" 2>&1
done

b="$t/tcp"
kxworld "$b"
# exec, so that $! is the server itself; it ends by itself after 30 idle
# seconds should this script be killed.
(cd "$b/C" && exec env HAULER_DRIVE_C="$b/C" KXDIR='C:\KX' REMDIR='C:\REM' \
  HAULERDIR='C:\HAULER' "$bin/kxsim" --world "$b/world" --timeout 5 serve \
  --listen 127.0.0.1:0 --idle 30 >"$t/serve.out" 2>&1) &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$t"' EXIT
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$t/serve.out")"
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  timeout 0.1 tail -f /dev/null 2>/dev/null
done
[ -n "$port" ]
check "the server listens on a free loopback port ($port)" $?
rc=0
for day in $days; do
  kxrun "$b" timeout 60 "$bin/kxsim" --timeout 5 --connect "127.0.0.1:$port" \
    --date "$day" day >>"$t/b.tx" 2>&1 || rc=$?
done
[ "$rc" = 0 ]
check "both days over TCP ran to their end (exit $rc)" $?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
grep -q '^connection for KX1' "$t/serve.out"
check "the remote side served the connections" $?
diff <(kxstate "$a") <(kxstate "$b") >"$t/diff"
check "TCP and in-process runs end in the same state" $?
diff <(sed 's/ over 127\.0\.0\.1:[0-9]*$//' "$t/b.tx") "$t/a.tx" >>"$t/diff"
check "and give the same transcript" $?
[ "$fail" = 0 ] || head -n 40 "$t/diff"
exit "$fail"
