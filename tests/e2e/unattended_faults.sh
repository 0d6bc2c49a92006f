#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Unattended runs that cannot do their work say why: one line on stderr and
# exit code 78 for every set-up and profile fault, in check mode and in
# queue-pop; --help and --version; the host path in an I/O error; the pass
# log; the check lines of a program run from a host path.
set -u
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
sep=$'\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd'
tree() { rm -rf "$1"; mkdir -p "$1/C/KX" "$1/C/REM" "$1/C/HAULER" "$1/C/UP" "$1/C/CAP"; }
# profile FILE TYPE SEPARATOR: twenty settings, the separator, one catalogue line
profile() {
  printf '%s\r\n' "$2" 'C:\UP' pa0abc NEE data NEE - 0 'C:\CAP' 3 NEE \
    bbs rev send title titletext upw NEE 0 '@ % +' "$3" '\FILES\' >"$1"
}
# run DIR VARS... -- ARGS...: the program with only the named variables
run() {
  local d=$1
  shift
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  (cd "$d" && env -u KXDIR -u REMDIR -u HAULERDIR -u HAULER_LOG \
    HAULER_CONSOLE=headless "${vars[@]}" "$bin/hauler" "$@" >"$d/out" 2>"$d/err")
}

# --- Set-up faults, both unattended modes ------------------------------
d="$t/setup"
tree "$d"
C="HAULER_DRIVE_C=$d/C"
while IFS='|' read -r name want vars; do
  for mode in C "EFC PI8KX"; do
    # shellcheck disable=SC2086
    eval "run \"\$d\" $vars -- $mode"
    rc=$?
    [ $rc -eq 78 ] && [ "$(cat "$d/err")" = "$want" ] && [ ! -s "$d/out" ]
    check "$name, hauler $mode: exit 78 ($rc) and '$want'" $?
    [ -z "$(ls "$d/C/KX")" ]; check "$name, hauler $mode: nothing written" $?
  done
done <<EOF2
KXDIR unset|hauler: KXDIR is not set|"\$C" REMDIR='C:\\REM'
REMDIR unset|hauler: REMDIR is not set|"\$C" KXDIR='C:\\KX'
KXDIR missing|hauler: KXDIR=C:\\NOKX\\: no such directory (host $d/C/NOKX)|"\$C" KXDIR='C:\\NOKX' REMDIR='C:\\REM'
no drive mapping|hauler: KXDIR=C:\\KX\\: no such directory (drive C: is not mapped; set HAULER_DRIVE_C to its host directory)|KXDIR='C:\\KX' REMDIR='C:\\REM'
REMDIR missing|hauler: REMDIR=C:\\NOREM\\: no such directory (host $d/C/NOREM)|"\$C" KXDIR='C:\\KX' REMDIR='C:\\NOREM'
HAULERDIR missing|hauler: HAULERDIR=C:\\NOH\\: no such directory (host $d/C/NOH)|"\$C" KXDIR='C:\\KX' REMDIR='C:\\REM' HAULERDIR='C:\\NOH'
EOF2

# --- Profile faults (check mode loads the profiles) --------------------
dirs=(KXDIR='C:\KX' REMDIR='C:\REM' HAULERDIR='C:\HAULER')
for kind in count separator type; do
  d="$t/profile-$kind"
  tree "$d"
  case $kind in
  count)
    profile "$d/C/HAULER/BAD.KXM" KX "$sep"
    sed -i '2d' "$d/C/HAULER/BAD.KXM" # 19 settings
    want="19 settings lines, 20 needed; the separator is line 20" ;;
  separator)
    profile "$d/C/HAULER/BAD.KXM" KX "$sep " # a trailing blank
    want="22 settings lines, 20 needed; line 21 is settings line 21; line 21 is no separator (8 double lines and a blank after them): a separator is exactly eight double lines (CP437 byte 205, or U+2550 in UTF-8) and nothing after them" ;;
  type)
    profile "$d/C/HAULER/BAD.KXM" BBS "$sep"
    want="line 1: program type 'BBS' is not KX, GP or QZBOX" ;;
  esac
  run "$d" HAULER_DRIVE_C="$d/C" "${dirs[@]}" -- C
  rc=$?
  [ $rc -eq 78 ] && [ "$(cat "$d/err")" = "hauler: profile C:\\HAULER\\BAD.KXM: $want" ]
  check "profile $kind fault: exit 78 ($rc) and the rule and line" $?
  [ ! -s "$d/C/KX/AT.KX" ] && [ ! -e "$d/C/KX/BAD.KXD" ]
  check "profile $kind fault: AT.KX not built, no do-file" $?
done

# --- --help and --version ----------------------------------------------
d="$t/opts"
tree "$d"
run "$d" -- --help
[ $? -eq 0 ] && grep -q '^Usage: hauler' "$d/out" && grep -q 'HAULER_LOG' "$d/out" &&
  grep -q '^  78 ' "$d/out" && grep -q 'man hauler' "$d/out" && [ ! -s "$d/err" ]
check "--help: usage on stdout, exit 0" $?
run "$d" -- --version
[ $? -eq 0 ] && [ "$(cat "$d/out")" = "hauler 3.00" ]
check "--version: the version on stdout, exit 0" $?

# --- An I/O error names the DOS and the host path ----------------------
d="$t/io"
tree "$d"
: >"$d/C/KX/AT.\$\$\$"
chmod a-w "$d/C/KX/AT.\$\$\$"
run "$d" HAULER_DRIVE_C="$d/C" "${dirs[@]}" -- C
rc=$?
[ $rc -eq 5 ] && grep -qF "C:\\KX\\AT.\$\$\$ ($d/C/KX/AT.\$\$\$)" "$d/err"
check "I/O error: exit 5 ($rc), DOS path and host path" $?

# --- The pass log: start and end of each run ---------------------------
d="$t/log"
tree "$d"
profile "$d/C/HAULER/PI8KX.KXM" KX "$sep"
run "$d" HAULER_DRIVE_C="$d/C" "${dirs[@]}" HAULER_LOG=pass.log -- C
run "$d" HAULER_DRIVE_C="$d/C" "${dirs[@]}" HAULER_LOG=pass.log -- EFC PI8KX
run "$d" HAULER_DRIVE_C="$d/C" HAULER_LOG=pass.log -- C
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
sed -E "s/^$stamp //" "$d/pass.log" >"$d/events"
printf '%s\n' 'start C' 'end 0' 'start EFC PI8KX' 'end 0' 'start C' \
  'end 78 KXDIR is not set' | cmp -s - "$d/events"
check "pass log: start and end lines of three runs" $?
[ "$(grep -cE "^$stamp " "$d/pass.log")" -eq 6 ]; check "pass log: every line stamped" $?
run "$d" HAULER_DRIVE_C="$d/C" "${dirs[@]}" -- C
[ "$(wc -l <"$d/pass.log")" -eq 6 ]; check "pass log: nothing without HAULER_LOG" $?

# --- Run from a host path: the check lines keep its case ---------------
d="$t/host"
tree "$d"
profile "$d/C/HAULER/PI8KX.KXM" KX "$sep"
printf '07:30:*!!C:\\TOOLS\\BACKUP.BAT\r\n' >"$d/C/KX/AT.KX"
run "$d" HAULER_DRIVE_C="$d/C" "${dirs[@]}" -- C
grep -qF "00:55:*!!$bin/hauler C"$'\r' "$d/C/KX/AT.KX"
check "host path: check line holds $bin/hauler as it is" $?
cp "$d/C/KX/AT.KX" "$d/first"
run "$d" HAULER_DRIVE_C="$d/C" "${dirs[@]}" -- C
cmp -s "$d/first" "$d/C/KX/AT.KX"; check "host path: two passes give the same AT.KX" $?
[ "$(grep -c ':55:' "$d/C/KX/AT.KX")" -eq 12 ] && head -1 "$d/C/KX/AT.KX" | grep -q BACKUP
check "host path: twelve check lines, the operator's line first" $?

exit $fail
