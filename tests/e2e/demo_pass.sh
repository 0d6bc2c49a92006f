#!/usr/bin/env bash
# The unattended pass "hauler C" over the demo stations: the do-files and
# AT.KX it leaves, and the panes, profile panels and totals of its screen
# log. Usage: bash demo_pass.sh <bin-dir>
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
demo_src="$here/../../examples/demo/C"
work="$(mktemp -d "${TMPDIR:-/tmp}/hauler-e2e-demo-XXXXXX")"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/screen.log" ] && tail -n 60 "$work/screen.log" >&2
  exit 1
}

cp -r "$demo_src" "$work/C"
cp "$bin/hauler" "$work/C/HAULER/HAULER.EXE"

run() {
  (cd "$work/C" &&
    HAULER_CONSOLE=headless HAULER_SCREEN_LOG="$work/screen.log" \
      HAULER_DRIVE_C="$work/C" KXDIR='C:\KX' REMDIR='C:\REM' \
      HAULERDIR='C:\HAULER' ./HAULER/HAULER.EXE C </dev/null)
}

run || fail "exit code $?"

for f in KX/PD2GP.KXD KX/PI1QZB.KXD KX/PI8KX.KXD KX/AT.KX \
  HAULER/PI8KX.GO! HAULER/PI8KX.DAY HAULER/PI1QZB.GO!; do
  [ -f "$work/C/$f" ] || fail "missing $f"
done
[ ! -e "$work/C/KX/AT.\$\$\$" ] || fail "AT.\$\$\$ left behind"
[ ! -e "$work/C/HAULER/PD2GP.DAY" ] || fail "a GP station got a day file"

# Every line of what HAULER wrote ends in CR LF.
for f in "$work"/C/KX/*.KXD "$work/C/KX/AT.KX"; do
  if tr -d '\r' <"$f" | cmp -s - "$f"; then fail "$f has no CR LF"; fi
done

plain() { tr -d '\r' <"$work/C/$1"; }

# The operator's lines first, in order; twelve check lines; the end marker.
[ "$(plain KX/AT.KX | head -n 3)" = "# Eigen planning van de operator
07:30:*!!C:\\TOOLS\\BACKUP.BAT
19:00:*!!C:\\KX\\NIEUWS.BAT" ] || fail "operator lines of AT.KX"
[ "$(plain KX/AT.KX | grep -c ':55:\*!!C:\\HAULER\\HAULER.EXE C$')" = 12 ] ||
  fail "check lines"
plain KX/AT.KX | tail -n 1 | grep -q 'Einde HAULER 3.00 instellingen.$' ||
  fail "end of AT.KX"
[ "$(plain KX/AT.KX | grep -c ':00:PI8KX.KXD$')" = 8 ] || fail "PI8KX hours"

# The GP station: two files within its 2000 bytes, the third left out.
plain KX/PD2GP.KXD | grep -qx '!!SC:\\UPLOAD\\PD2GP\\ANTENNE.TXT' ||
  fail "ANTENNE.TXT not sent"
plain KX/PD2GP.KXD | grep -q 'SCHEMA' && fail "SCHEMA.TXT over the limit sent"
[ "$(plain KX/PD2GP.KXD | tail -n 1)" = "//Q" ] || fail "GP closing line"
plain KX/PI1QZB.KXD | grep -qx 'SB ALL@EU' || fail "QZBOX bulletin"
[ "$(plain KX/PI8KX.KXD | head -n 1)" = "!PA3XYZ" ] || fail "KX preamble"

# The screen log: panes, profile panels, totals.
log="$work/screen.log"
for text in "Overdracht" "PD2GP.KXM is ingeladen." "PI1QZB.KXM is ingeladen." \
  "PI8KX.KXM is ingeladen." "Maximaal     : 2000 Bytes overdracht!" \
  "│ Bytes            1237 │" "Totaal 2 Acties." "List-Cmds    : 2"; do
  grep -qF "$text" "$log" || fail "screen log lacks '$text'"
done

# A second pass gives the same scheduler file.
cp "$work/C/KX/AT.KX" "$work/at.first"
run || fail "second run exit code $?"
cmp -s "$work/C/KX/AT.KX" "$work/at.first" || fail "AT.KX changed on pass 2"
echo "demo pass ok"
