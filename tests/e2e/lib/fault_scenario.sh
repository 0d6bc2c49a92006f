#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The tree of the fault-injection tests, built under the directory given
# (mapped as drive C:): three stations of the three program types with
# uploads, queues with every record kind (deferred and too large jobs
# among them), a SaveFile with new files and a new directory, AutoSelect,
# a QZBOX message list (with a read too large for its limit), a due
# catalogue request, operator lines in AT.KX,
# messages that exist already and the do-file of an earlier pass. Usage: bash fault_scenario.sh <dir>
set -euo pipefail
C="$1"
mkdir -p "$C/KX" "$C/REM" "$C/HAULER" "$C/CAP" "$C/SEND" "$C/UP/PI8KX" \
  "$C/UP/PD2GP" "$C/UP/PI1QZB"

dos() { # file, lines
  local f="$1"
  shift
  : >"$f"
  for l in "$@"; do printf '%s\r\n' "$l" >>"$f"; done
}
sep=$'\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd'
lineA() { printf '%-12s%9s %s %s' "$1" "$2" 01/02/93 12:34:56; }
colB() { printf '%-12s%8s %s %s' "$1" "$2" 01/02/93 12:34:56; }

# Settings 1 to 19: call, program, sysop, catalog days, capture dir,
# fwd interval, wait text, autoselect, max bytes.
settings() {
  printf '%s\n' "$2" "C:\\UP\\$1" PA3XYZ "$3" '\IN\' NEE - "$4" "$5" "$6" \
    NEE "$7" RT 'SW>' 'TW>' TT 'UW>' "$8" "$9"
}
settings PI8KX KX NEE 7 'C:\REM' 3 'DS>' JA 3000 >"$C/s1"
settings PD2GP GP NEE 0 'C:\CAP' 12 'GP>' NEE 1000 >"$C/s2"
settings PI1QZB QZBOX NEE 0 'C:\CAP' 6 'BBS>' NEE 1000 >"$C/s3"
mapfile -t s1 <"$C/s1"
mapfile -t s2 <"$C/s2"
mapfile -t s3 <"$C/s3"
rm -f "$C/s1" "$C/s2" "$C/s3"
dos "$C/HAULER/PI8KX.KXM" "${s1[@]}" "$sep" FILES "$sep"
dos "$C/HAULER/PD2GP.KXM" "${s2[@]}" "$sep" PUB "$sep"
dos "$C/HAULER/PI1QZB.KXM" "${s3[@]}" '@      %       +' "$sep" 'LIST'

dos "$C/KX/AT.KX" '# eigen regels' '06:30:*!!C:\TOOLS\BACKUP.BAT'
dos "$C/REM/PA3XYZ.000" 'an old message'
dos "$C/REM/PA3XYZ.002" 'another old message'

head -c 100 /dev/zero | tr '\0' r >"$C/UP/PI8KX/REPORT.TXT"
head -c 600 /dev/zero | tr '\0' a >"$C/UP/PD2GP/A.TXT"
head -c 300 /dev/zero | tr '\0' c >"$C/UP/PD2GP/C.TXT"
head -c 500 /dev/zero | tr '\0' b >"$C/UP/PD2GP/B.ZIP"
head -c 80 /dev/zero | tr '\0' m >"$C/UP/PI1QZB/ALL@EU.TXT"
head -c 50 /dev/zero | tr '\0' l >"$C/SEND/LOG.TXT"

dos "$C/HAULER/PI8KX.EFC" 'A4711|100' 'B\FILES\BIG.ZIP|9000' \
  'B\FILES\SMALL.ZIP|200' 'B\FILES\LATE.ZIP|2900' 'CC:\SEND\LOG.TXT|\UP\|N' \
  'XJUNK' 'D//PAR|C:\CAP\PAR.TXT' 'B\FILES\BAD NAME.ZIP|1'
dos "$C/HAULER/PD2GP.EFC" 'D//INFO|C:\CAP\INFO.TXT' 'B\PUB\X.ZIP|10' \
  'CC:\SEND\LOG.TXT||N'
dos "$C/HAULER/PI1QZB.EFC" 'D//LIST|C:\CAP\LIST.TXT'
dos "$C/HAULER/PI1QZB.LST" 'Nr     Van     Grootte' '101    PB1ABC  1200' \
  '102    PA3XYZ  300' '103    PB2XYZ  777'

# The do-file of an earlier pass that has not run yet: a download since
# fetched by hand (its record is gone) and the command still queued.
dos "$C/KX/PD2GP.KXD" '!PA3XYZ' PD2GP '' '!!2' '!!1UW>' '//RP \PUB\OLD.ZIP' \
  '!!DC:\HAULER\HAULER.EXE EFC PD2GP E7CF7DD2' '!!2C:\CAP\INFO.TXT' '//INFO' \
  '!!1CMD>' '//E CMD>' '!!DC:\HAULER\HAULER.EXE EFC PD2GP E3C88AA4' \
  '!!2C:\CAP\INFO.TXT' '!!2' '!!1' '!!DDEL C:\KX\PD2GP.KXD' '!!2' '//Q'

dos "$C/HAULER/PI8KX.DIR" "+\\FILES\\$(colB A.ZIP 100)"
dos "$C/HAULER/PI8KX.STP" \
  "DS> //CAT of \\FILES\\*.*:" "$(colB A.ZIP 100)  $(colB B.ZIP 200)" \
  "$(printf '%-12sDir' HAM)" "$(printf '%-12sDir' ..)" \
  "$(lineA NEWS.TXT 300)" "  2 File(s)  999 Bytes free" \
  "DS> //CAT of C:\\*.*:" "$(lineA C.TXT 400)"
