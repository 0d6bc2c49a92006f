#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# hauler-jobs add and the menu's dialogs queue the same jobs: in one tree
# the menu (headless, from a key script) queues a send, a command and a
# download, in a second tree `hauler-jobs add` does; after a pass in each
# the queues and the do-files are the same, byte for byte. Then
# `hauler-jobs check` on the demo stations and on hauler-setup's fresh tree,
# and on a profile with every accident an operator or an editor makes.
# Usage: bash jobs_add.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
sep=$'\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD'

tree() { # dir: a KX station PI8KX with an upload directory and a file to send
  mkdir -p "$1/C/KX/CAPTURE" "$1/C/REM" "$1/C/HAULER" "$1/C/SEND" "$1/C/UP"
  printf 'data\r\n' >"$1/C/SEND/LOG.TXT"
  printf '%s\r\n' KX 'C:\UP' PA3XYZ NEE '\IN\' NEE - 0 'C:\KX\CAPTURE' 3 NEE \
    - - - - - 'PI8KX>' NEE 0 - "$sep" '\FILES\' >"$1/C/HAULER/PI8KX.KXM"
}
env_of() { # dir
  echo HAULER_DRIVE_C="$1/C" KXDIR='C:\KX' REMDIR='C:\REM' HAULERDIR='C:\HAULER'
}
pass() { # dir
  (cd "$1/C" && env -u HAULER_LOG HAULER_CONSOLE=headless $(env_of "$1") \
    "$bin/hauler" C >/dev/null 2>&1)
}

tree "$t/menu"
tree "$t/add"

# The menu: FILE (C:\SEND\LOG.TXT into FILES, deleted afterwards), COMMANDO
# //PAR saved in C:\PAR.TXT, DOWNLOAD of \FILES\A.ZIP; EINDE.
cat >"$t/keys" <<'EOF'
Right
Right
Enter
Enter
"PI8KX
Enter
Down
Enter
"files
Enter
"J
Enter
Right
Enter
"PI8KX
Enter
"//PAR
Enter
"C:\PAR.TXT
Enter
Right
Right
Enter
"PI8KX
Enter
"\FILES\A.ZIP
Enter
Esc
Left
Enter
EOF
(cd "$t/menu/C/SEND" && timeout 60 env -u HAULER_DELAYS HAULER_CONSOLE=headless \
  $(env_of "$t/menu") HAULER_KEYS="$t/keys" "$bin/hauler" >/dev/null 2>"$t/err")
check "the menu queues the three jobs and ends (exit $?)" $?

# hauler-jobs add, the same three in the same order.
adds=0
for job in "send C:\\SEND\\LOG.TXT files --delete" "command //PAR C:\\PAR.TXT" \
  "download \\FILES\\A.ZIP 0"; do
  # shellcheck disable=SC2086
  (cd "$t/add/C" && env $(env_of "$t/add") "$bin/hauler-jobs" add PI8KX $job \
    >>"$t/added" 2>&1) || adds=1
done
check "hauler-jobs add queues the three jobs" $adds
grep -q '^queued for PI8KX: CC:\\SEND\\LOG.TXT|FILES\\|J$' "$t/added" &&
  grep -qE '^  tag [0-9A-F]{8}, in C:\\HAULER\\PI8KX.EFC$' "$t/added"
check "add prints the record and its tag" $?
cmp "$t/menu/C/HAULER/PI8KX.EFC" "$t/add/C/HAULER/PI8KX.EFC"
check "the queues are the same, byte for byte" $?

pass "$t/menu"
pass "$t/add"
[ -s "$t/menu/C/KX/PI8KX.KXD" ] && grep -q '^//WP FILES\\LOG.TXT' "$t/menu/C/KX/PI8KX.KXD" &&
  grep -q '^//PAR' "$t/menu/C/KX/PI8KX.KXD" && grep -q '^//RP FILES\\A.ZIP A.ZIP' "$t/menu/C/KX/PI8KX.KXD"
check "the menu's pass writes the three blocks" $?
cmp "$t/menu/C/KX/PI8KX.KXD" "$t/add/C/KX/PI8KX.KXD"
check "and the pass after add writes the same do-file, byte for byte" $?

# --- check ---------------------------------------------------------------
jobs_in() { # dir args...: hauler-jobs in the tree C of dir
  local d=$1
  shift
  (cd "$d/C" && env -u HAULER_LOG $(env_of "$d") "$bin/hauler-jobs" "$@")
}
mkdir -p "$t/demo"
cp -r "$here/../../examples/demo/C" "$t/demo/C"
mkdir -p "$t/demo/C/KX/CAPTURE" # as scripts/demo makes it
jobs_in "$t/demo" check >"$t/demo.out" 2>&1
rc=$?
[ $rc -eq 0 ] && tail -n 1 "$t/demo.out" | grep -qx 'no warnings, no errors'
check "check on the demo stations: clean, exit 0 ($rc)" $?
grep -q "^  KXDIR  *'C:\\\\KX' -> C:\\\\KX\\\\ (host $t/demo/C/KX)$" "$t/demo.out" &&
  grep -q '^PI8KX  C:\\HAULER\\PI8KX.KXM$' "$t/demo.out"
check "it shows the environment and each profile as read" $?

if [ -x "$bin/../../scripts/setup" ] || [ -f "$here/../../scripts/setup" ]; then
  bash "$here/../../scripts/setup" --hauler "$bin/hauler" --mycall PA3XYZ \
    "$t/fresh" PI8KX:KX PD2GP:GP PI1QZB:QZBOX >/dev/null 2>&1
  (set -a && . "$t/fresh/hauler.env" && cd "$t/fresh" &&
    env -u HAULER_LOG "$bin/hauler-jobs" check) >"$t/fresh.out" 2>&1
  rc=$?
  [ $rc -eq 0 ] || [ $rc -eq 1 ]
  check "check on hauler-setup's fresh tree: exit 0 or 1 as documented ($rc)" $?
  if [ $rc -eq 1 ]; then grep -q '^  warning: ' "$t/fresh.out"; else
    tail -n 1 "$t/fresh.out" | grep -qx 'no warnings, no errors'; fi
  check "and says what it finds" $?
fi

# Every accident at once.
tree "$t/acc"
ff=$'\xEF\xBF\xBD'
printf '%s\r\n' $'\xEF\xBB\xBF'KX 'C:\GONE' $'\t'PA3XYZ NEE '\FILES\' NEE - seven \
  'C:\KX\CAPTURE' 3h NEE - - - - - $'PI8KX>\t' JA 50.000 - "$sep" '\FILES\' \
  "$ff$ff$ff$ff$ff$ff$ff$ff" >"$t/acc/C/HAULER/PI8KX.KXM"
printf '%s\r\n' KX 'C:\UP' PA3XYZ NEE '\' NEE - 7 'C:\KX\CAPTURE' 3 NEE - - - - - \
  'PI8KX>' NEE 0 - '========' '\FILES\' >"$t/acc/C/HAULER/PD0EQ.KXM"
printf '%s\r\n' GP 'C:\UP' PA3XYZ NEE '\' NEE - 7 'C:\KX\CAPTURE' 3 NEE - - - - - \
  'PD2GP>' NEE 0 - "$sep" '\FILES\' >"$t/acc/C/HAULER/PD2GP.KXM"
mkdir -p "$t/acc/C/RO"
printf '%s\r\n' KX 'C:\RO' PA3XYZ NEE '\' NEE - 0 'C:\KX\CAPTURE' 3 NEE - - - - - \
  'PI1RO>' NEE 0 - "$sep" >"$t/acc/C/HAULER/PI1RO.KXM"
chmod a-w "$t/acc/C/RO"
printf '%s\r\n' '00:55:*!!/opt/build/bin/hauler C' >"$t/acc/C/KX/AT.KX"
jobs_in "$t/acc" check >"$t/acc.out" 2>&1
rc=$?
chmod u+w "$t/acc/C/RO"
[ $rc -eq 78 ]; check "check on every accident: errors, exit 78 ($rc)" $?
for want in \
  'warning: line 1: begins with a UTF-8 byte-order mark' \
  'warning: line 3: a tab before the text, read as a blank' \
  'warning: line 17: a tab inside the text' \
  "warning: line 8: CatalogDays 'seven' is not a number: read as 0" \
  "warning: line 10: FwdInterval '3h' is not a number: read as 0, never scheduled" \
  "warning: line 19: MaxBytes '50.000' is not a number: read as 0, no byte limit" \
  'warning: line 2: UploadDir C:\GONE\ does not exist' \
  'warning: line 23: line 23 is no separator (8 times U+FFFD' \
  "error: 22 settings lines, 20 needed; line 21 is settings line 21; line 21 is no separator (8 '=' signs): a separator is exactly eight double lines" \
  "warning: line 8: CatalogDays '7' is not used: a GP station" \
  'warning: line 22: the 1 catalogue line from here on is not used' \
  'warning: line 2: UploadDir C:\RO\ cannot be written' \
  "warning: AT.KX's check lines call /opt/build/bin/hauler, a host path"; do
  grep -qF "  $want" "$t/acc.out"
  ok=$? # before the message's own expansion
  check "check names: ${want:0:60}" $ok
done
jobs_in "$t/acc" list >"$t/list.out" 2>&1
grep -q '^  ! 1 error: hauler-jobs check PD0EQ$' "$t/list.out" &&
  grep -q '^  ! 2 warnings: hauler-jobs check PD2GP$' "$t/list.out"
check "list flags the stations the check finds something in" $?
exit $fail
