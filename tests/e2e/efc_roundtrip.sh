#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The queue end to end on the built program: "hauler C" turns the queued
# jobs of a KX station and a QZBOX mailbox into do-file blocks, rewrites the
# queues and files the system message for a too large job; then
# "hauler EFC <call> <tag>", run once per queue-pop line as the terminal
# does, leaves exactly the jobs without a block, also when the do-file runs
# a second time. Usage: bash efc_roundtrip.sh <bin-dir>
set -euo pipefail
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
C="$t/C"

on_die() {
  for f in "$C"/KX/*.KXD "$C"/HAULER/*.EFC; do
    if [ -f "$f" ]; then echo "--- $f"; tr -d '\r' <"$f"; fi
  done
}

mkdir -p "$C/KX" "$C/REM" "$C/HAULER" "$C/CAP" "$C/SEND" "$C/UP/PI8KX" \
  "$C/UP/PI1QZB"
cp "$bin/hauler" "$C/HAULER/HAULER.EXE"

crlf() { sed 's/$/\r/'; }  # LF lines to CR LF lines
plain() { tr -d '\r' <"$C/$1"; }

sep=$(printf '\315\315\315\315\315\315\315\315')
profile() {  # type, sysop, maxbytes
  printf '%s\n' "$1" 'C:\UP\'"$2" PA3XYZ "$3" '\INCOMING\' NEE - 0 'C:\CAP' 0 \
    NEE 'BBS>' RevWait SendWait TitleWait 'Bestand ' 'UpWait' NEE "$4" \
    '@      %       +' "$sep" '\FILES'
}
profile KX PI8KX NEE 1000 | crlf >"$C/HAULER/PI8KX.KXM"
profile QZBOX PI1QZB NEE 0 | crlf >"$C/HAULER/PI1QZB.KXM"

head -c 50 /dev/zero >"$C/SEND/LOG.TXT"
printf '%s\n' \
  'B\FILES\BIG.ZIP|900' \
  'A7|200' \
  'DCMD|C:\CAP\CMD.TXT' \
  'B\FILES\SMALL.ZIP|50' \
  'B\FILES\HUGE.ZIP|5000' \
  'CC:\SEND\LOG.TXT||N' \
  'B\FILES\LATE.ZIP|10' \
  'XJUNK' \
  'B\FILES\BAD NAME.ZIP|1' \
  'D//PAR|C:\CAP\PAR.TXT' | crlf >"$C/HAULER/PI8KX.EFC"
printf '%s\n' 'D//INFO|C:\CAP\INFO.TXT' | crlf >"$C/HAULER/PI1QZB.EFC"
printf '%s\n' 'Nr     Van     Grootte' '101    PB1ABC  1200' \
  '102    PA3XYZ  300' '103    PB2XYZ  777' | crlf >"$C/HAULER/PI1QZB.LST"

run() {
  (cd "$C" &&
    HAULER_CONSOLE=headless HAULER_DRIVE_C="$C" KXDIR='C:\KX' REMDIR='C:\REM' \
      HAULERDIR='C:\HAULER' ./HAULER/HAULER.EXE "$@" </dev/null)
}

run C || die "hauler C: exit code $?"

pop='!!DC:\HAULER\HAULER.EXE EFC PI8KX'
# The KX do-file: five blocks, each with its queue-pop line.
[ "$(plain KX/PI8KX.KXD | grep -cF "$pop ")" = 5 ] || die "PI8KX pop lines"
mapfile -t tags < <(plain KX/PI8KX.KXD | grep -F "$pop " | sed 's/.* //')
plain KX/PI8KX.KXD | grep -qxF '//RP FILES\BIG.ZIP BIG.ZIP' || die "BIG.ZIP"
plain KX/PI8KX.KXD | grep -qxF '!!DCOPY C:\REM\SMALL.ZIP C:\CAP\SMALL.ZIP' ||
  die "SMALL.ZIP copy"
plain KX/PI8KX.KXD | grep -qxF '!!SC:\SEND\LOG.TXT' || die "LOG.TXT send"
plain KX/PI8KX.KXD | grep -qE 'LATE|HUGE|BAD|R 7' && die "a job without block"
[ "$(plain KX/PI8KX.KXD | tail -n 4 | tr '\n' ' ')" = \
  '!!1 !!DDEL C:\KX\PI8KX.KXD !!2 //D ' ] || die "PI8KX closing block"
# The queue: the records with a block first, then those without.
[ "$(plain HAULER/PI8KX.EFC)" = 'B\FILES\BIG.ZIP|900
DCMD|C:\CAP\CMD.TXT
B\FILES\SMALL.ZIP|50
CC:\SEND\LOG.TXT||N
D//PAR|C:\CAP\PAR.TXT
A7|200
B\FILES\LATE.ZIP|10' ] || die "PI8KX queue after the pass"
[ ! -e "$C/HAULER/PI8KX.~\$\$" ] || die "temporary queue left behind"
# The too large download and the invalid name: one message each.
plain REM/PA3XYZ.000 | grep -qF 'Dowloaden van file \FILES\HUGE.ZIP bij PI8KX' ||
  die "message about HUGE.ZIP"
plain REM/PA3XYZ.001 | grep -qF 'BAD NAME.ZIP' || die "message about BAD NAME"
[ ! -e "$C/REM/PA3XYZ.002" ] || die "a third message"

# The mailbox: its list became read jobs (not the own message 102).
[ ! -e "$C/HAULER/PI1QZB.LST" ] || die "list file not deleted"
[ "$(plain HAULER/PI1QZB.EFC)" = 'D//INFO|C:\CAP\INFO.TXT
A101|1200
A103|777' ] || die "PI1QZB queue"
plain KX/PI1QZB.KXD | grep -qx 'R 103' || die "read of 103"
[ "$(plain KX/PI1QZB.KXD | tail -n 1)" = B ] || die "QZBOX closing line"

# The terminal runs the do-file: one queue-pop per queue-pop line, each
# removing the record whose block has just run.
expect=(
  'B\FILES\BIG.ZIP|900' 'DCMD|C:\CAP\CMD.TXT' 'B\FILES\SMALL.ZIP|50'
  'CC:\SEND\LOG.TXT||N' 'D//PAR|C:\CAP\PAR.TXT')
for i in "${!expect[@]}"; do
  [ "$(plain HAULER/PI8KX.EFC | head -n 1)" = "${expect[$i]}" ] ||
    die "first record is not ${expect[$i]}"
  run EFC pi8kx "${tags[$i]}" || die "hauler EFC: exit code $?"
done
[ "$(plain HAULER/PI8KX.EFC)" = 'A7|200
B\FILES\LATE.ZIP|10' ] || die "PI8KX queue after the round trip"
for tag in "${tags[@]}"; do
  run EFC pi8kx "$tag" || die "hauler EFC again: exit code $?"
done
[ "$(plain HAULER/PI8KX.EFC)" = 'A7|200
B\FILES\LATE.ZIP|10' ] || die "a second run of the do-file took a job"
[ ! -e "$C/HAULER/PI8KX.\$#\$" ] || die "queue-pop temporary left behind"

# Queue-pop of a call outside the data directory changes nothing.
run EFC '..\HAULER\PI8KX' || die "hauler EFC ..: exit code $?"
[ "$(plain HAULER/PI8KX.EFC | wc -l)" = 2 ] || die "a pop through .."

echo "efc_roundtrip: ok"
