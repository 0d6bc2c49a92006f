#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The program in a real terminal (tmux): the start-up message box, Enter back
# to the shell's screen and cursor, the size notice during a run, SIGTERM,
# and a terminal too small to start in.
set -u
bin="$(cd "$1" && pwd)"
session=e2e
. "$(dirname "$0")/lib/tmux.sh"
mkdir -p "$t/C/KX" "$t/C/HAULER"

# The program runs from a script in a plain shell; REMDIR is missing.
cat >"$t/run" <<EOF
echo \$\$ >"$t/pid"
cd "$t"
exec env -u REMDIR -u HAULERDIR HAULER_DRIVE_C="$t/C" KXDIR='C:\\KX' \
  HAULER_CONSOLE=terminal "$bin/hauler"
EOF
start_shell() { # cols rows
  tm kill-session -t e2e >/dev/null 2>&1
  tm new-session -d -s e2e -x "$1" -y "$2" \
    "env -i PATH='$PATH' HOME='$t' TERM=xterm-256color LANG=C.UTF-8 \
     HISTFILE=/dev/null PS1='shell\$ ' bash --norc --noprofile"
  tm set-option -g mouse off >/dev/null
  wait_for 'shell$'
}

# 80x25: the message box, then Enter gives the shell back.
start_shell 80 25
tm send-keys -t e2e "echo before-hauler; bash $t/run; echo HAULER-RC=\$?" Enter
wait_for "NIET GEVONDEN"; check "80x25 shows the message box NIET GEVONDEN" $?
screen | grep -qF "Druk ENTER voor einde."; check "and the status line" $?
[ "$(pane '#{alternate_on}')" = 1 ]; check "on the alternate screen" $?
[ "$(pane '#{cursor_flag}')" = 0 ]; check "with the cursor hidden" $?

# A resize below 80x25 shows the notice; back at 80x25 all is repainted.
tm resize-window -t e2e -x 80 -y 24
wait_for "Terminal te klein"; check "80x24 during the run shows the notice" $?
tm resize-window -t e2e -x 80 -y 25
wait_for "NIET GEVONDEN" && wait_gone "Terminal te klein"
check "80x25 again repaints the screen" $?

# Ctrl-C is an ordinary key inside the program: it does not end the run.
tm send-keys -t e2e C-c
tm send-keys -t e2e Enter
wait_line "HAULER-RC="; check "Enter ends the run" $?
screen | grep -q "^HAULER-RC=0$"; check "with exit code 0 (Ctrl-C before it ignored)" $?
screen | grep -qx "before-hauler"; check "the shell's screen is back" $?
[ "$(pane '#{alternate_on}')" = 0 ]; check "off the alternate screen" $?
[ "$(pane '#{cursor_flag}')" = 1 ]; check "the cursor is shown" $?
# The cursor stands on the prompt line after the program's last output.
row="$(pane '#{cursor_y}')"
screen | sed -n "$((row + 1))p" | grep -q '^shell\$'
check "the cursor is at the shell's prompt" $?
! screen | grep -qF "NIET GEVONDEN"; check "no trace of the program's screen" $?

# SIGTERM restores the terminal too.
tm send-keys -t e2e "clear; bash $t/run; echo HAULER-RC=\$?" Enter
wait_for "NIET GEVONDEN"
kill -TERM "$(cat "$t/pid")"
wait_line "HAULER-RC="; check "SIGTERM ends the run" $?
screen | grep -q "^HAULER-RC=143$"; check "with 128+15" $?
[ "$(pane '#{alternate_on}')" = 0 ]; check "and leaves the alternate screen" $?
[ "$(pane '#{cursor_flag}')" = 1 ]; check "and shows the cursor" $?
tm send-keys -t e2e "echo modes=\$(stty -a | tr ' ' '\\n' | grep -cx -e icanon -e echo)" Enter
wait_line "modes="; screen | grep -qx "modes=2"; check "and gives back the line mode" $?

# 80x24: the program does not start.
start_shell 80 24
tm send-keys -t e2e "bash $t/run; echo HAULER-RC=\$?" Enter
wait_line "HAULER-RC="; check "80x24 ends at once" $?
screen | grep -qF "Niet in een TekstMode!"; check "with Niet in een TekstMode!" $?
screen | grep -qF "80x25"; check "naming the size needed" $?
screen | grep -q "^HAULER-RC=1$"; check "and exit code 1" $?

exit $fail
