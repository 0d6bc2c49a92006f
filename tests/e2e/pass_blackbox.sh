#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The pass of the built program seen from outside: the catalogue date file
# and the next forwarding hour under the system clock (faketime), AT.KX
# with the operator's lines around and between an old block, and a bad
# profile ending the pass interactively (message box) and unattended.
set -u
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
sep=$'\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd'
# tree DIR: drive C: with the program at C:\HAULER\HAULER.EXE
tree() {
  rm -rf "$1"
  mkdir -p "$1/C/KX" "$1/C/REM" "$1/C/HAULER" "$1/C/UP" "$1/C/CAP"
  cp "$bin/hauler" "$1/C/HAULER/HAULER.EXE"
}
# profile FILE TYPE CATALOGDAYS FWDINTERVAL: layout A, one catalogue line
profile() {
  printf '%s\r\n' "$2" 'C:\UP' pa0abc NEE data NEE - "$3" 'C:\CAP' "$4" NEE \
    bbs rev send title titletext upw NEE 0 '@ % +' "$sep" '\FILES\' >"$1"
}
run() { # DIR ARGS...: the program on the headless console
  local d=$1
  shift
  (cd "$d" && env HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' HAULER_CONSOLE=headless "$@")
}

# --- Date file and next forwarding hour under the system clock ---------
if command -v faketime >/dev/null 2>&1; then
  # faketime preloads its library; a sanitizer build must let it come first.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  d="$t/due"
  # stored, today, due?, date file afterwards, interval, panel hour
  while IFS='|' read -r stored today due after fwd hour; do
    tree "$d"
    profile "$d/C/HAULER/NOCALL.KXM" KX 7 "$fwd"
    printf "$stored\r\n" >"$d/C/HAULER/NOCALL.DAY"
    run "$d" env HAULER_SCREEN_LOG="$d/log" faketime "$today" \
      "$d/C/HAULER/HAULER.EXE" C
    name="stored $stored on $today"
    if [ "$due" = yes ]; then
      [ -f "$d/C/HAULER/NOCALL.GO!" ] && grep -q '^//CAT \\FILES' "$d/C/KX/NOCALL.KXD"
      check "$name: a catalogue listing is due" $?
    else
      [ ! -e "$d/C/HAULER/NOCALL.GO!" ] && [ ! -e "$d/C/KX/NOCALL.KXD" ]
      check "$name: no listing" $?
    fi
    printf "$after\r\n" | cmp -s - "$d/C/HAULER/NOCALL.DAY"
    check "$name: date file holds $after" $?
    grep -q "│ Volgende FWD : $hour:00 Uur" "$d/log"
    check "$name: next forwarding at $hour:00 (every $fwd hours)" $?
  done <<'EOF'
2012\xff|2025-01-05 22:10:00|yes|0501\xff|3|01
2812\xff|2024-12-31 23:30:00|no|2812\xff|12|01
3012\xff|2025-01-01 00:05:00|no|3012\xff|24|01
1112\xff|2025-01-02 10:30:00|yes|0201\xff|5|11
EOF
else
  echo "skip faketime cases (faketime not installed)"
fi

# --- AT.KX: operator lines kept in order, HAULER's own replaced ---------
d="$t/at"
tree "$d"
profile "$d/C/HAULER/AAA.KXM" KX 0 12
profile "$d/C/HAULER/BBB.KXM" KX 0 0
profile "$d/C/HAULER/CCC.KXM" QZBOX 0 24
m=$'#\xff '
{
  printf 'before\r\n\r\n#\r\n# own comment\r\n'
  printf '%s\r\n' "$m" "${m}HAULER 3.00 instellingen" '06:55:*!!C:\OLD\HAULER.EXE C'
  printf 'between\r\n02:00:MYJOB.KXD\r\n03:00:myjob.kxd\r\n'
  printf '12:55:*!!C:\\OLD\\hauler.exe C\r\nlone\rcr\r\n'
  printf '%s\r\n' "${m}Einde HAULER 3.00 instellingen." 'after'
  printf '\x1aafter the end\r\n'
} >"$d/C/KX/AT.KX"
{
  printf 'before\r\n\r\n#\r\n# own comment\r\nbetween\r\n03:00:myjob.kxd\r\n'
  printf '12:55:*!!C:\\OLD\\hauler.exe C\r\nlone\r\ncr\r\nafter\r\n'
  printf '%s\r\n' "$m" "${m}HAULER 3.00 instellingen" "$m" \
    "${m}De volgende 6 regels zorgen er voor dat iedere 2 uur de directories" \
    "${m}worden gecontroleerd." "$m"
  for h in 00 02 04 06 08 10 12 14 16 18 20 22; do
    printf '%s:55:*!!C:\\HAULER\\HAULER.EXE C\r\n' $h
  done
  printf '%s\r\n' "$m" "${m}De Volgende Regels starten de forwarding naar AAA" "$m" \
    01:00:AAA.KXD 13:00:AAA.KXD
  printf '%s\r\n' "$m" "${m}De Volgende Regels starten de forwarding naar CCC" "$m" \
    01:00:CCC.KXD
  printf '%s\r\n' "$m" "${m}Einde HAULER 3.00 instellingen."
} >"$t/at.expected"
run "$d" "$d/C/HAULER/HAULER.EXE" C
cmp -s "$t/at.expected" "$d/C/KX/AT.KX"
check "AT.KX: operator lines first, then the check and station blocks" $?
run "$d" "$d/C/HAULER/HAULER.EXE" C
cmp -s "$t/at.expected" "$d/C/KX/AT.KX" && [ ! -e "$d/C/KX/AT.\$\$\$" ]
check "AT.KX: a second pass gives the same file" $?

# --- A bad profile ends the pass ----------------------------------------
# row N of the last snapshot that shows TEXT
row() { # LOG TEXT N
  awk -v want="$2" -v n="$3" '
    { snap[NR % 26] = $0 }
    NR % 26 == 0 { for (i = 1; i <= 25; i++) if (index(snap[i], want)) { hit = snap[n]; break } }
    END { print hit }' "$1"
}
for kind in struct type; do
  d="$t/bad-$kind"
  tree "$d"
  profile "$d/C/HAULER/AAA.KXM" KX 0 3
  profile "$d/C/HAULER/BBB.KXM" KX 0 3
  profile "$d/C/HAULER/CCC.KXM" KX 0 3
  if [ $kind = struct ]; then
    printf '%s\r\n' "$sep" >>"$d/C/HAULER/BBB.KXM" # a 21st setting
    text='  STRUCTUURFOUT:        (BBB.KXM)'
    x=35
  else
    sed -i '1s/^KX/KX2/' "$d/C/HAULER/BBB.KXM"
    text='FOUT: programma?        (BBB.KXM)'
    x=20
  fi
  printf 'OLD\r\n' >"$d/C/KX/AT.KX"
  printf 'stale\r\n' >"$d/C/KX/CCC.KXD"
  : >"$d/C/UP/F.TXT"

  out="$(run "$d" "$d/C/HAULER/HAULER.EXE" C 2>"$d/err")"
  rc=$?
  [ $rc -eq 78 ] && [ -z "$out" ] && [ "$(wc -l <"$d/err")" -eq 1 ] &&
    grep -q "^hauler: profile C:.HAULER.BBB.KXM: " "$d/err"
  check "$kind error unattended: one line on stderr, exit 78" $?
  [ "$(cat "$d/C/KX/AT.KX")" = $'OLD\r' ] && [ "$(cat "$d/C/KX/CCC.KXD")" = $'stale\r' ] &&
    [ -f "$d/C/KX/AAA.KXD" ] && [ ! -e "$d/C/KX/BBB.KXD" ]
  check "$kind error unattended: AT.KX and later stations untouched" $?

  # Interactive: STARTEN, the box, Enter.
  printf 'click 40 1\nEnter\n' >"$d/keys"
  run "$d" env HAULER_KEYS="$d/keys" HAULER_SCREEN_LOG="$d/log" "$d/C/HAULER/HAULER.EXE" >/dev/null 2>&1
  check "$kind error interactive: Enter ends with 0" $?
  pad() { printf "%*s%s" $(($1 - 1)) '' "$2"; }
  r9="$(row "$d/log" 'OK >' 9)"
  r10="$(row "$d/log" 'OK >' 10)"
  r12="$(row "$d/log" 'OK >' 12)"
  r25="$(row "$d/log" 'OK >' 25)"
  # Nineteen characters on the box's second row, from column x + 2; the
  # rest from column x on the third; the button at column x + 7.
  [[ "$r9" == "$(pad $((x + 2)) "${text:0:19}")█"* ]]
  check "$kind error interactive: row 9 holds the first 19 characters" $?
  [[ "$r10" == "$(pad $x "${text:19}")$(printf '%*s' $((21 - ${#text} + 19)) '')█"* ]]
  check "$kind error interactive: row 10 holds the file name" $?
  [ "${r12:$((x + 6)):6}" = "< OK >" ]
  check "$kind error interactive: the button at column $((x + 7))" $?
  [[ "$r25" == "■ Druk op ENTER voor einde. "* ]]
  check "$kind error interactive: the status line" $?
  [ "$(cat "$d/C/KX/AT.KX")" = $'OLD\r' ] && [ "$(cat "$d/C/KX/CCC.KXD")" = $'stale\r' ]
  check "$kind error interactive: AT.KX and later stations untouched" $?
done

exit $fail
