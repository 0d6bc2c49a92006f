#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The unattended pass "hauler C" over the demo stations: the do-files and
# AT.KX it leaves, and the panes, profile panels and totals of its screen
# log. Usage: bash demo_pass.sh <bin-dir>
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
demo_src="$here/../../examples/demo/C"
. "$here/lib/common.sh"
on_die() { if [ -f "$t/screen.log" ]; then tail -n 60 "$t/screen.log"; fi; }

cp -r "$demo_src" "$t/C"
cp "$bin/hauler" "$t/C/HAULER/HAULER.EXE"

run() {
  (cd "$t/C" &&
    HAULER_CONSOLE=headless HAULER_SCREEN_LOG="$t/screen.log" \
      HAULER_DRIVE_C="$t/C" KXDIR='C:\KX' REMDIR='C:\REM' \
      HAULERDIR='C:\HAULER' ./HAULER/HAULER.EXE C </dev/null)
}

run || die "exit code $?"

for f in KX/PD2GP.KXD KX/PI1QZB.KXD KX/PI8KX.KXD KX/AT.KX \
  HAULER/PI8KX.GO! HAULER/PI8KX.DAY HAULER/PI1QZB.GO!; do
  [ -f "$t/C/$f" ] || die "missing $f"
done
[ ! -e "$t/C/KX/AT.\$\$\$" ] || die "AT.\$\$\$ left behind"
[ ! -e "$t/C/HAULER/PD2GP.DAY" ] || die "a GP station got a day file"

# Every line of what HAULER wrote ends in CR LF.
for f in "$t"/C/KX/*.KXD "$t/C/KX/AT.KX"; do
  if tr -d '\r' <"$f" | cmp -s - "$f"; then die "$f has no CR LF"; fi
done

plain() { tr -d '\r' <"$t/C/$1"; }

# The operator's lines first, in order; twelve check lines; the end marker.
[ "$(plain KX/AT.KX | head -n 3)" = "# Eigen planning van de operator
07:30:*!!C:\\TOOLS\\BACKUP.BAT
19:00:*!!C:\\KX\\NIEUWS.BAT" ] || die "operator lines of AT.KX"
[ "$(plain KX/AT.KX | grep -c ':55:\*!!C:\\HAULER\\HAULER.EXE C$')" = 12 ] ||
  die "check lines"
plain KX/AT.KX | tail -n 1 | grep -q 'Einde HAULER 3.00 instellingen.$' ||
  die "end of AT.KX"
[ "$(plain KX/AT.KX | grep -c ':00:PI8KX.KXD$')" = 8 ] || die "PI8KX hours"

# The GP station: two files within its 2000 bytes, the third left out.
plain KX/PD2GP.KXD | grep -qx '!!SC:\\UPLOAD\\PD2GP\\ANTENNE.TXT' ||
  die "ANTENNE.TXT not sent"
plain KX/PD2GP.KXD | grep -q 'SCHEMA' && die "SCHEMA.TXT over the limit sent"
[ "$(plain KX/PD2GP.KXD | tail -n 1)" = "//Q" ] || die "GP closing line"
plain KX/PI1QZB.KXD | grep -qx 'SB ALL@EU' || die "QZBOX bulletin"
[ "$(plain KX/PI8KX.KXD | head -n 1)" = "!PA3XYZ" ] || die "KX preamble"

# The screen log: panes, profile panels, totals.
log="$t/screen.log"
for text in "Overdracht" "PD2GP.KXM is ingeladen." "PI1QZB.KXM is ingeladen." \
  "PI8KX.KXM is ingeladen." "Maximaal     : 2000 Bytes overdracht!" \
  "│ Bytes            1237 │" "Totaal 2 Acties." "List-Cmds    : 2"; do
  grep -qF "$text" "$log" || die "screen log lacks '$text'"
done

# A second pass gives the same scheduler file.
cp "$t/C/KX/AT.KX" "$t/at.first"
run || die "second run exit code $?"
cmp -s "$t/C/KX/AT.KX" "$t/at.first" || die "AT.KX changed on pass 2"
echo "demo pass ok"
