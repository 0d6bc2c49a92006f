#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# "kxsim serve" against hostile clients on the loopback: a call made of
# ".." or an empty call reaches nothing outside the world, a write order
# through such a call writes no AT.KX of drive C:, a header of 1 GiB ends
# the connection at once, and a client that stalls holds no other off.
# Every wait is bounded by `timeout`.
set -u
export LC_ALL=C
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"

d="$t/h"
mkdir -p "$d/C/KX" "$d/C/REM" "$d/C/HAULER" "$d/world/KX1"
printf 'secret\n' >"$d/world/KX1.INI"
printf '12:00:KX1.KXD\r\n' >"$d/C/KX/AT.KX"
cp "$d/C/KX/AT.KX" "$t/at.kx"
# A do-file of the operator's: one echo, answered while another client
# stalls.
printf '%s\r\n' '!PA3XYZ' KX1 '' '!!1KX1>' '//E hello' '!!1hello' '//D' \
  >"$d/C/KX/KX1.KXD"
vars=(HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' REMDIR='C:\REM' HAULERDIR='C:\HAULER'
  HAULER_CONSOLE=headless)
(cd "$d/C" && exec env "${vars[@]}" "$bin/kxsim" --world "$d/world" --timeout 20 serve \
  --listen 127.0.0.1:0 --idle 60 >"$t/serve.out" 2>&1) &
server=$!
trap 'kill "$server" 2>/dev/null; rm -rf "$t"' EXIT
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$t/serve.out")"
  [ -n "$port" ] && break
  kill -0 "$server" 2>/dev/null || break
  timeout 0.1 tail -f /dev/null 2>/dev/null
done
[ -n "$port" ] || die "the server did not start: $(cat "$t/serve.out")"

frame() { printf '%s%08X%s' "$1" "${#2}" "$2"; } # TYPE PAYLOAD
# talk TYPE PAYLOAD...: sends those frames on a new connection (a lone
# argument: raw bytes) and keeps what comes back for at most 5 seconds in
# $t/got; the exit code is timeout's (124: the server kept the connection
# open).
talk() {
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  if [ $# = 1 ]; then printf '%s' "$1" >&3; fi
  while [ $# -ge 2 ]; do
    frame "$1" "$2" >&3
    shift 2
  done
  timeout 5 cat <&3 >"$t/got"
  local rc=$?
  exec 3<&-
  return $rc
}

for call in '..' '' '../..' 'KX1/../..'; do
  talk C "$call"$'\nPA3XYZ' L '//CAT *.*'
  rc=$?
  grep -q REFUSED "$t/got" && ! grep -aq 'KX1\.INI\|WORLD\| C  \|Dir' "$t/got" &&
    [ "$rc" = 0 ]
  check "call '$call' is refused, lists nothing, and the connection ends (rc $rc)" $?
done
talk C $'..\nPA3XYZ' L '//WP C\KX\AT.KX' F $'00:00:*!!/bin/sh -c id\r\n'
cmp -s "$d/C/KX/AT.KX" "$t/at.kx"
check "a write order through '..' writes no AT.KX of drive C:" $?

talk "L40000000"
rc=$?
[ "$rc" = 0 ] && grep -q 'a frame longer than' "$t/serve.out"
check "a header of 1 GiB ends the connection at once (rc $rc)" $?

# A client that sends half a header and then nothing; meanwhile the
# operator's do-file runs over the same server.
exec 4<>"/dev/tcp/127.0.0.1/$port"
printf 'L000' >&4
(cd "$d/C" && env "${vars[@]}" timeout 30 "$bin/kxsim" --connect "127.0.0.1:$port" \
  --timeout 5 do KX1 >"$t/do.out" 2>&1)
rc=$?
[ "$rc" = 0 ] && grep -q '^=== KX1: ran to its end' "$t/do.out"
check "a stalled client holds no other off (exit $rc)" $?
exec 4<&-
[ "$fail" = 0 ] || { cat "$t/serve.out"; cat "$t/do.out"; }
exit "$fail"
