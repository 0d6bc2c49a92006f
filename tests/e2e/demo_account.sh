#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/demo: its account of the day has no line wider than 80 columns;
# on a terminal (tmux at 80x25) the account stays on the screen until a key
# is pressed, then the menu opens, and EINDE ends the demo. Exit 77 (skipped)
# without faketime or tmux.
set -u
bin="$(cd "$1" && pwd)"
demo="$(cd "$(dirname "$0")/../.." && pwd)/scripts/demo"
command -v faketime >/dev/null || { echo "skip: faketime not installed"; exit 77; }
session=demo
. "$(dirname "$0")/lib/tmux.sh"

# Without a terminal: the account alone.
TMPDIR="$t" HAULER_DEMO_BIN="$bin" bash "$demo" </dev/null >"$t/account" 2>&1
check "the demo runs without a terminal (exit $?)" $?
grep -q '^New remote files noticed' "$t/account" && grep -q '^  PI8KX: 10 files$' "$t/account"
check "the account says what was noticed, with plurals" $?
wide="$(LC_ALL=C.UTF-8 awk 'length($0) > 80' "$t/account")"
[ -z "$wide" ] || printf 'wider than 80 columns:\n%s\n' "$wide"
[ -z "$wide" ]; check "no line of the account is wider than 80 columns" $?

# On a terminal.
cat >"$t/run" <<EOF
exec env TMPDIR="$t" HAULER_DEMO_BIN="$bin" HAULER_DELAYS=off bash "$demo"
EOF
tm new-session -d -s demo -x 80 -y 25 \
  "env -i PATH='$PATH' HOME='$t' TERM=xterm-256color LANG=C.UTF-8 \
   HISTFILE=/dev/null PS1='shell\$ ' bash --norc --noprofile"
wait_for 'shell$'
tm send-keys -t demo "bash $t/run; echo DEMO-RC=\$?" Enter
wait_for "Press a key to open the menu"
check "on a terminal the demo asks for a key" $?
has_text "New remote files noticed" && has_text "PI8KX: 10 files" &&
  [ "$(pane '#{alternate_on}')" = 0 ]
check "and the account stays on the screen, no menu over it" $?
tm send-keys -t demo Space
wait_bar "FORWARD   OVERDRACHT     STARTEN"
check "a key opens the menu" $?
tm send-keys -t demo Left Enter
wait_line "DEMO-RC="
check "EINDE ends the demo" $?
screen | grep -q "^DEMO-RC=0$"; check "with exit code 0" $?
exit $fail
