#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The main menu in a real terminal (tmux at 80x25): keys and a click typed
# while the terminal is too small are dropped, arrow keys and Enter to
# OVERDRACHT and COMMANDO, a queued command, a help page with F1, a mouse
# click on an item, EINDE, and the shell's screen back.
set -u
bin="$(cd "$1" && pwd)"
session=menu
. "$(dirname "$0")/lib/tmux.sh"

mkdir -p "$t/C/KX" "$t/C/REM" "$t/C/HAULER"
printf '%s\r\n' KX 'C:\UP' PD0ABC NEE '\' NEE - 0 'C:\REM' 0 NEE '>' x x x x \
  OK NEE 0 '@ % +' $'\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD' '\FILES' \
  >"$t/C/HAULER/NOCALL.KXM"

cat >"$t/run" <<EOF
cd "$t"
exec env HAULER_DRIVE_C="$t/C" KXDIR='C:\\KX' REMDIR='C:\\REM' \
  HAULERDIR='C:\\HAULER' HAULER_CONSOLE=terminal HAULER_DELAYS=off \
  "$bin/hauler"
EOF

tm new-session -d -s menu -x 80 -y 25 \
  "env -i PATH='$PATH' HOME='$t' TERM=xterm-256color LANG=C.UTF-8 \
   HISTFILE=/dev/null PS1='shell\$ ' bash --norc --noprofile"
tm set-option -g mouse off >/dev/null
wait_for 'shell$'
tm send-keys -t menu "echo before-hauler; bash $t/run; echo HAULER-RC=\$?" Enter

bar2='≡           FORWARD   OVERDRACHT     STARTEN'
bar4='GEGEVENS    HUIDIG    SELECTEREN'
bar5='FILE        COMMANDO  DOWNLOAD'
wait_bar "$bar2" && wait_for "Maak uw Keuze"; check "the main bar" $?

# While the terminal is too small nothing typed reaches the program. Keys
# (Right Right Enter would open OVERDRACHT unseen) are dropped ...
tm resize-window -t menu -x 79 -y 25
wait_for "Terminal te klein"; check "79x25 shows the size notice" $?
tm send-keys -t menu Right Right Enter
tm resize-window -t menu -x 80 -y 25
wait_gone "Terminal te klein" && wait_bar "$bar2"
check "keys typed while too small are dropped: the main bar again" $?
# ... and so is a click (on EINDE, which would end the run).
tm resize-window -t menu -x 80 -y 20
wait_for "Terminal te klein"; check "80x20 shows the size notice" $?
click 76 1
tm resize-window -t menu -x 80 -y 25
wait_gone "Terminal te klein" && wait_bar "$bar2"
check "a click while too small is dropped: the main bar again" $?
# The menu still answers, from its first item: Right Enter is FORWARD.
tm send-keys -t menu Right Enter
wait_bar "$bar4"; check "and answers the next keys as before" $?
tm send-keys -t menu Escape
wait_bar "$bar2"; check "Esc back to the main bar" $?

# Right, Right, Enter: OVERDRACHT; Right, Enter: COMMANDO.
tm send-keys -t menu Right Right Enter
wait_bar "$bar5"; check "arrow keys and Enter open OVERDRACHT" $?
tm send-keys -t menu Right Enter
wait_for "Bij Welke Call wilt u een commando uitvoeren?"
check "COMMANDO asks for the call" $?
tm send-keys -t menu -l "nocall"
tm send-keys -t menu Enter
wait_for "Cmd:"; check "then for the command" $?
tm send-keys -t menu -l "//PAR"
tm send-keys -t menu Enter
wait_for "Save in file:"; check "then for the save file" $?
tm send-keys -t menu -l "PAR.TXT"
tm send-keys -t menu Enter
wait_for "Maak uw Keuze" && wait_bar "$bar5"
check "and returns to the OVERDRACHT bar" $?

# F1 on the highlighted item: its help page, Enter back to the bar.
tm send-keys -t menu F1
wait_for "Druk op Enter voor Vervolg."; check "F1 opens the help page" $?
screen | grep -qF "[ OK ]"; check "with its OK button" $?
! screen | grep -qF "niet Gevonden"; check "from the help file" $?
tm send-keys -t menu Enter
wait_for "Maak uw keuze" && wait_bar "$bar5"; check "Enter returns to the bar" $?

# A click on TERUG, then on FORWARD of the main bar.
click 76 1
wait_bar "$bar2"; check "a click on TERUG gives the main bar" $?
click 15 1
wait_bar "$bar4"; check "a click on FORWARD opens its bar" $?
tm send-keys -t menu Escape
wait_bar "$bar2"; check "Esc goes back to the main bar" $?

# EINDE: Left from the first item wraps to it.
tm send-keys -t menu Left Enter
wait_line "HAULER-RC="; check "EINDE ends the run" $?
screen | grep -q "^HAULER-RC=0$"; check "with exit code 0" $?
screen | grep -qx "before-hauler"; check "the shell's screen is back" $?
[ "$(tm display -p -t menu '#{alternate_on}')" = 0 ]
check "off the alternate screen" $?

tr -d '\r' <"$t/C/HAULER/NOCALL.EFC" 2>/dev/null | grep -qx 'D//PAR|PAR.TXT'
check "the queue file holds the record D//PAR|PAR.TXT" $?
exit $fail
