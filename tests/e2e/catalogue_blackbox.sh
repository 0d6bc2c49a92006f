#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Two unattended passes "hauler C" over captured catalogue listings: a sysop
# station whose new directories go in as comments and whose downloads land
# straight in the receiving directory, a mailbox, and a station whose profile
# has no closing separator (nothing can go in). The second pass adds one new
# file to a list whose entries are all seen, while the first pass's download
# records still wait in the queue. Messages fill a free number first.
# Usage: bash catalogue_blackbox.sh <bin-dir>
set -euo pipefail
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
C="$t/C"
mkdir -p "$C/KX" "$C/REM" "$C/HAULER" "$C/CAP" "$C/UP/PI1KX" "$C/UP/PI2QZ" \
  "$C/UP/PI3LA"
cp "$bin/hauler" "$C/HAULER/HAULER.EXE"

# The same lines as one text, for comparing with a file byte for byte.
lines() { printf '%s\r\n' "$@"; }
# Command substitution drops the final LF of both sides alike; a CR before
# it stays, so a missing or extra final CR LF still shows.
same() { # file, expected text
  [ "$(cat "$1")" = "$2" ] ||
    die "$1 differs:$(printf '\n')$(tr -d '\r' <"$1")"
}
sep=$'\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd'

# Settings 1 to 19; layout B adds the catalogue section and its closing
# separator, layout A a twentieth setting and a section that is never closed.
settings() { # call, program, sysop, reverse, capture dir, autoselect
  printf '%s\n' "$2" "C:\\UP\\$1" PD0ME "$3" '\' "$4" - 0 "$5" 0 NEE 'BBS>' \
    RT 'SW>' 'TW>' TT 'UW>' "$6" 0
}
settings PI1KX KX JA PA3XYZ 'C:\REM' JA >"$t/s1"
settings PI2QZ QZBOX NEE NEE 'C:\CAP' JA >"$t/s2"
settings PI3LA KX NEE PA3XYZ 'C:\CAP' NEE >"$t/s3"
mapfile -t s1 <"$t/s1"
mapfile -t s2 <"$t/s2"
mapfile -t s3 <"$t/s3"
dos "$C/HAULER/PI1KX.KXM" "${s1[@]}" "$sep" FILES "$sep"
dos "$C/HAULER/PI2QZ.KXM" "${s2[@]}" "$sep" "$sep"
dos "$C/HAULER/PI3LA.KXM" "${s3[@]}" TEMPLATE "$sep" FILES
cp "$C/HAULER/PI3LA.KXM" "$t/PI3LA.KXM"

# Listing lines, column by column: layout A (date from column 23), one
# 38-character column of layout B (date from column 22), layout C.
lineA() { printf '%-12s%9s %s %s' "$1" "$2" 01/02/93 12:34:56; }
colB() { printf '%-12s%8s %s %s' "$1" "$2" 01/02/93 12:34:56; }
lineC() { printf ' %-12s%9s %s %s' "$1" "$2" 01-02-93 12:00; }

echo old >"$C/REM/PA3XYZ.000"
echo old >"$C/REM/PA3XYZ.002"

long="$(lineA LONG.ZIP 7)$(printf 'x%.0s' {1..260})"
dos "$C/HAULER/PI1KX.STP" \
  "DS> //CAT of \\FILES\\*.*:" "$(colB A.ZIP 100)  $(colB B.ZIP 200)" \
  "$(printf '%-12sDir' SUB)" "$(printf '%-12sDir' ..)" \
  "CONNECTED$(lineA X 1 | cut -c10-)" "$long" "  2 File(s)  999 Bytes free" \
  "DS> //CAT of C:\\*.*:" "$(lineA C.TXT 300)"
dos "$C/HAULER/PI2QZ.STP" "//CAT of *.*:" "$(lineA MAIL.ZIP 50)" \
  'D:\PUB:' "$(lineC Q.ZIP 60)"
dos "$C/HAULER/PI3LA.STP" "//CAT of \\PUB\\*.*." "$(printf '%-12s Dir' NEWDIR)" \
  "$(lineA P.ZIP 5)"

run() {
  (cd "$C" && HAULER_CONSOLE=headless HAULER_DRIVE_C="$C" KXDIR='C:\KX' \
    REMDIR='C:\REM' HAULERDIR='C:\HAULER' ./HAULER/HAULER.EXE C </dev/null) ||
    die "exit code $?"
}
run

for f in PI1KX.STP PI2QZ.STP PI3LA.STP PI1KX.\$\$\$ PI2QZ.\$\$\$; do
  [ ! -e "$C/HAULER/$f" ] || die "$f left behind"
done

# The long line is cut at 255 characters, its echo included.
cut255="$(printf '+\\FILES\\%s' "$long" | cut -c1-255)"
same "$C/HAULER/PI1KX.DIR" "$(lines "+\\FILES\\$(colB A.ZIP 100)" \
  "+\\FILES\\$(colB B.ZIP 200)" "$cut255" "+C:\\$(lineA C.TXT 300)")"
same "$C/HAULER/PI1KX.EFC" "$(lines 'B\FILES\A.ZIP|100' 'B\FILES\B.ZIP|200' \
  'B\FILES\LONG.ZIP|7' 'BC:\C.TXT|300')"
same "$C/HAULER/PI2QZ.DIR" "$(lines "+\\$(lineA MAIL.ZIP 50)" \
  "+D:\\PUB\\$(lineC Q.ZIP 60 | cut -c2-)")"
same "$C/HAULER/PI2QZ.EFC" "$(lines 'B\MAIL.ZIP|50' 'BD:\PUB\Q.ZIP|60')"
# No AutoSelect: the entry stays new and nothing is queued.
same "$C/HAULER/PI3LA.DIR" "$(lines " \\PUB\\$(lineA P.ZIP 5)")"
[ ! -e "$C/HAULER/PI3LA.EFC" ] || die "PI3LA got a queue"

# Sysop: the new directories as comments; the mailbox lists the root.
same "$C/HAULER/PI1KX.KXM" "$(lines "${s1[@]}" "$sep" FILES '#FILES\SUB' \
  '#C:' "$sep")"
same "$C/HAULER/PI2QZ.KXM" "$(lines "${s2[@]}" "$sep" '\' "$sep")"
# Without a closing separator nothing goes in, and nothing is reported.
cmp -s "$C/HAULER/PI3LA.KXM" "$t/PI3LA.KXM" || die "PI3LA.KXM changed"

hdr='>>> de HAULER 3.00          (Systeem Melding)'
newdir() { printf '%s\r\n\r\nEr is een nieuwe directorie opgemerkt bij: %s.\r\nDit is: '"'"'%s'"'" "$hdr" "$1" "$2"; }
newfiles() { printf '%s\r\n\r\nEr zijn %s nieuwe File(s) bij %s.' "$hdr" "$1" "$2"; }
same "$C/REM/PA3XYZ.001" "$(newdir PI1KX '#FILES\SUB')"
same "$C/REM/PA3XYZ.003" "$(newdir PI1KX '#C:')"
same "$C/REM/PA3XYZ.004" "$(newfiles 4 PI1KX)"
same "$C/REM/PD0ME.000" "$(newdir PI2QZ '\')"
same "$C/REM/PD0ME.001" "$(newfiles 2 PI2QZ)"
same "$C/REM/PA3XYZ.005" "$(newfiles 1 PI3LA)"
[ "$(ls "$C/REM" | wc -l)" = 8 ] || die "messages: $(ls "$C/REM")"

pop='!!DC:\HAULER\HAULER.EXE EFC'
# Sysop keeps the leading backslash; CaptureDir is REMDIR, so no copy.
kx() { # path, name, tag of the record
  lines '!!1//CAT of' '!!MNo files' "//CAT $1" '!!1CHK>' '//E CHK>' '!!Y2' \
    '!!1BIN-TX' "//RP $1 $2" '!!1' "$pop PI1KX $3"
}
kxd1="$(lines '!PD0ME' PI1KX '' '!!2' '!!1WT>' '//E WT>' '!!1' '//SYSOP')
$(kx '\FILES\A.ZIP' A.ZIP AAA85E25)
$(kx '\FILES\B.ZIP' B.ZIP 9163DCB9)
$(kx '\FILES\LONG.ZIP' LONG.ZIP F200990F)
$(kx 'C:\C.TXT' C.TXT F3D9511D)"
tail1="$(lines '!!1' '//ESC DO PA3XYZ.KXD' '!!DDEL C:\KX\PI1KX.KXD' '!!2' '//D')"
same "$C/KX/PI1KX.KXD" "$kxd1
$tail1"
qz() { lines '!!1SW>' 'SP AUTO7P' '!!1TW>' "$1" '!!1BBS>' '/EX' "$pop PI2QZ $2"; }
same "$C/KX/PI2QZ.KXD" "$(lines '!PD0ME' PI2QZ 'BBS>' '!!2C:\CAP\PI2QZ.CAP' '!!2')
$(qz MAIL.ZIP FE091083)
$(qz 'D:\PUB\Q.ZIP' 1353479D)
$(lines '!!1' '!!DDEL C:\KX\PI2QZ.KXD' '!!2' B)"
[ ! -e "$C/KX/PI3LA.KXD" ] || die "PI3LA got a do-file"

# Second pass: one known and one new file; the waiting records stay in
# front and only the new file is queued behind them.
dos "$C/HAULER/PI1KX.STP" "DS> //CAT of \\FILES\\*.*:" "$(colB A.ZIP 100)" \
  "$(lineA D.ZIP 400)"
run
same "$C/HAULER/PI1KX.DIR" "$(lines "+\\FILES\\$(colB A.ZIP 100)" \
  "+\\FILES\\$(colB B.ZIP 200)" "$cut255" "+C:\\$(lineA C.TXT 300)" \
  "+\\FILES\\$(lineA D.ZIP 400)")"
same "$C/HAULER/PI1KX.EFC" "$(lines 'B\FILES\A.ZIP|100' 'B\FILES\B.ZIP|200' \
  'B\FILES\LONG.ZIP|7' 'BC:\C.TXT|300' 'B\FILES\D.ZIP|400')"
same "$C/KX/PI1KX.KXD" "$kxd1
$(kx '\FILES\D.ZIP' D.ZIP E6F4D981)
$tail1"
same "$C/REM/PA3XYZ.006" "$(newfiles 1 PI1KX)"
[ "$(ls "$C/REM" | wc -l)" = 9 ] || die "second pass messages: $(ls "$C/REM")"
echo "catalogue black-box ok"
