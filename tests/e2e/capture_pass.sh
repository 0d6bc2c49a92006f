#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# One unattended pass "hauler C" over captured catalogue listings of all
# three layouts: the DirLists, the directories added to the profile, the
# system messages, the queued downloads and their do-file blocks.
# Usage: bash capture_pass.sh <bin-dir>
set -euo pipefail
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
C="$t/C"
mkdir -p "$C/KX" "$C/REM" "$C/HAULER" "$C/UPLOAD/PI8KX" "$C/UPLOAD/PD2GP"
cp "$bin/hauler" "$C/HAULER/HAULER.EXE"

on_die() { if [ -f "$t/screen.log" ]; then tail -n 30 "$t/screen.log"; fi; }
plain() { tr -d '\r' <"$1"; }
sep=$'\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd'

# Listing lines, column by column.
halfB() { printf '%-13s%-8s%-9s%s' "$1" "$2" "05/03/26" "12:30:45"; }
lineA() { printf '%-14s%-8s%-9s%s' "$1" "$2" "05/03/26" "12:30:45"; }
lineC() { printf '  %-13s%-8s%-9s%s' "$1" "$2" "05-03-26" "12:30"; }
dirB() { printf '%-12s%s' "$1" "Dir"; }

# Nineteen settings, the catalogue section and its closing separator (the
# twentieth setting), so that new directories can go in before it.
profile() { # file, program, autoselect
  dos "$1" "$2" 'C:\UPLOAD\'"$(basename "$1" .KXM)" PA3XYZ NEE '\INCOMING\' \
    NEE - 0 'C:\REM' 0 NEE - - - - - 'PI8KX>' "$3" 0 "$sep" FILES "$sep"
}
profile "$C/HAULER/PI8KX.KXM" KX JA
profile "$C/HAULER/PD2GP.KXM" GP JA

one="$(halfB ONE.ZIP 100)"
two="$(halfB TWO.ZIP 200)"
news="$(halfB NEWS.TXT 300)"
readme="$(lineA README.TXT 1234)"
notes="$(lineC NOTES.TXT 512)"
notesTrimmed="${notes#  }"

dos "$C/HAULER/PI8KX.STP" \
  "PI8KX>//CAT of \\FILES\\*.*]" "$(dirB .)" "$(dirB ..)" "$(dirB HAM)" \
  "$one  $two" "$news *" "     1234567 Bytes free" \
  "*** DISCONNECTED" "PI8KX>//CAT of *.*]" "$readme" "  99 Bytes free" \
  'C:\FILES\HAM:' "$notes"
dos "$C/HAULER/PI8KX.DIR" "+\\FILES\\$one"
dos "$C/HAULER/PD2GP.STP" "GP>//CAT of *.*]" "$readme"

(cd "$C" && HAULER_CONSOLE=headless HAULER_SCREEN_LOG="$t/screen.log" \
  HAULER_DRIVE_C="$C" KXDIR='C:\KX' REMDIR='C:\REM' HAULERDIR='C:\HAULER' \
  ./HAULER/HAULER.EXE C </dev/null) || die "exit code $?"

[ ! -e "$C/HAULER/PI8KX.STP" ] || die "PI8KX.STP not deleted"
[ ! -e "$C/HAULER/PD2GP.STP" ] || die "PD2GP.STP not deleted"
[ ! -e "$C/HAULER/PI8KX.\$\$\$" ] || die "the DirList copy left behind"

# Every file seen, known ones once; AutoSelect marked them all seen.
expected="+\\FILES\\$one
+\\FILES\\$two
+\\FILES\\$news
+\\$readme
+C:\\FILES\\HAM\\$notesTrimmed"
[ "$(plain "$C/HAULER/PI8KX.DIR")" = "$expected" ] ||
  die "PI8KX.DIR: $(plain "$C/HAULER/PI8KX.DIR")"
# The GP station records its files but queues nothing.
[ "$(plain "$C/HAULER/PD2GP.DIR")" = " \\$readme" ] || die "PD2GP.DIR"
[ ! -e "$C/HAULER/PD2GP.EFC" ] || die "a GP station got a queue"

# The download records, in DirList order.
[ "$(plain "$C/HAULER/PI8KX.EFC")" = 'B\FILES\TWO.ZIP|200
B\FILES\NEWS.TXT|300
B\README.TXT|1234
BC:\FILES\HAM\NOTES.TXT|512' ] || die "PI8KX.EFC: $(plain "$C/HAULER/PI8KX.EFC")"
for f in TWO.ZIP NEWS.TXT README.TXT; do
  plain "$C/KX/PI8KX.KXD" | grep -q "$f" || die "no download block for $f"
done

# The new directories, before the closing separator; "." and ".." none.
[ "$(plain "$C/HAULER/PI8KX.KXM" | tail -n 4)" = "FILES
FILES\\HAM
\\
$sep" ] || die "PI8KX.KXM catalogue section: $(plain "$C/HAULER/PI8KX.KXM" | tail -n 4)"

# Messages to PA3XYZ, stations in directory order: the new directory and
# the new file of PD2GP, then the two new directories and the new files of
# PI8KX.
grep -q "Dit is: '\\\\'" "$C/REM/PA3XYZ.000" || die "message 000"
grep -q "Er zijn 1 nieuwe File(s) bij PD2GP\.$" "$C/REM/PA3XYZ.001" ||
  die "message 001"
grep -q "Dit is: 'FILES\\\\HAM'" "$C/REM/PA3XYZ.002" || die "message 002"
grep -q "Dit is: '\\\\'" "$C/REM/PA3XYZ.003" || die "message 003"
grep -q "Er zijn 4 nieuwe File(s) bij PI8KX\.$" "$C/REM/PA3XYZ.004" ||
  die "message 004"
[ ! -e "$C/REM/PA3XYZ.005" ] || die "too many messages"

log="$t/screen.log"
for text in "NIEUW" "SAVE FILE" "SYSTEEM MELDING" \
  "Er zijn 4 nieuwe File(s) bij PI8KX."; do
  grep -qF "$text" "$log" || die "screen log lacks '$text'"
done
echo "capture pass ok"
