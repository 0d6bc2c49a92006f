#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A scripted session through every item of the main menu on the headless
# console: the help of "≡", STARTEN, GEGEVENS, HUIDIG, SELECTEREN, item help
# with F1, FILE, COMMANDO, DOWNLOAD, an unknown call, EINDE.
set -u
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
# A snapshot of the screen log holds all the texts given.
has_screen() { # texts that must stand together on one snapshot
  local args=("$@")
  perl -CSDA -e '
    local $/ = "";
    my @want = @ARGV[1..$#ARGV];
    open(my $f, "<:encoding(UTF-8)", $ARGV[0]) or exit 1;
    while (my $snap = <$f>) {
      my $all = 1;
      for my $w (@want) { $all = 0 unless index($snap, $w) >= 0 }
      exit 0 if $all;
    }
    exit 1' "$t/log" "${args[@]}"
}

mkdir -p "$t/C/KX" "$t/C/REM" "$t/C/HAULER" "$t/C/SEND" "$t/C/UP"
printf 'data\r\n' >"$t/C/SEND/LOG.TXT"
printf 'upload\r\n' >"$t/C/UP/NOTE.TXT"
printf '%s\r\n' KX 'C:\UP' PD0ABC NEE '\' NEE - 0 'C:\REM' 0 NEE '>' x x x x \
  OK NEE 0 '@ % +' $'\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD' '\FILES' \
  >"$t/C/HAULER/NOCALL.KXM"
printf '%s\r\n' ' \FILES\NEW.ZIP 1234' >"$t/C/HAULER/NOCALL.DIR"

cat >"$t/keys" <<'EOF'
# The help of the "≡" item.
Enter
Enter
# STARTEN: the pass writes NOCALL.KXD for the waiting upload.
Right
Right
Right
Enter
# FORWARD: GEGEVENS (one box), HUIDIG (one box), SELECTEREN (S for the new
# file), F1 on SELECTEREN, TERUG with Esc.
Right
Enter
Enter
Enter
Right
Enter
Enter
Right
Right
Enter
"S
Right
Right
F1
Enter
Esc
# OVERDRACHT: an unknown call; FILE of C:\SEND\LOG.TXT to the remote's
# current directory, deleted afterwards; COMMANDO //PAR; DOWNLOAD of
# \FILES\A.ZIP; TERUG.
Right
Right
Enter
Enter
"PA0XYZ
Enter
Enter
Enter
"NOCALL
Enter
Down
Enter
"\
Enter
"J
Enter
Right
Enter
"NOCALL
Enter
"//PAR
Enter
"PAR.TXT
Enter
Right
Right
Enter
"NOCALL
Enter
"\FILES\A.ZIP
Enter
Esc
# EINDE: Left from the first item wraps to it.
Left
Enter
EOF

(cd "$t/C/SEND" && timeout 60 env -u HAULER_DELAYS HAULER_CONSOLE=headless \
  HAULER_DRIVE_C="$t/C" KXDIR='C:\KX' REMDIR='C:\REM' HAULERDIR='C:\HAULER' \
  HAULER_KEYS="$t/keys" HAULER_SCREEN_LOG="$t/log" "$bin/hauler" \
  >"$t/out" 2>"$t/err")
rc=$?
check "the session ends through EINDE with exit code 0 ($rc)" $rc
[ ! -s "$t/err" ]; check "and nothing on stderr" $?

printf '%s\n' 'B\FILES\NEW.ZIP|1234' 'CC:\SEND\LOG.TXT||J' 'D//PAR|PAR.TXT' \
  'B\FILES\A.ZIP|0' >"$t/want"
tr -d '\r' <"$t/C/HAULER/NOCALL.EFC" | diff - "$t/want" >/dev/null
check "the queue holds the selection, FILE, COMMANDO and DOWNLOAD records" $?
grep -q $'\r$' "$t/C/HAULER/NOCALL.EFC"; check "in DOS lines" $?
[ -f "$t/C/KX/NOCALL.KXD" ]; check "STARTEN wrote the do-file" $?

bar2=' ≡           FORWARD   OVERDRACHT     STARTEN'
bar4=' GEGEVENS    HUIDIG    SELECTEREN'
bar5=' FILE        COMMANDO  DOWNLOAD'
has_screen "$bar2" "■ Maak uw Keuze"; check "screen: the main bar" $?
has_screen "$bar2" "Druk op Enter voor Vervolg." "[ OK ]"
check "screen: the help page of ≡" $?
! grep -q "niet Gevonden" "$t/log"; check "the help file is found" $?
has_screen "Overdracht" "NOCALL.KXM is ingeladen." "Totaal:"
check "screen: the forwarding pass" $?
has_screen "$bar4" "NOCALL.KXM is ingeladen." "Druk op Enter voor vervolg." \
  "[ OK ]"
check "screen: GEGEVENS" $?
has_screen "$bar4" "NOCALL.KXD:" "Verzend opdracht(ten)" \
  "Ontvang opdracht(ten)"
check "screen: HUIDIG" $?
has_screen "$bar4" "SELECT from NOCALL" '\FILES\NEW.ZIP'
check "screen: SELECTEREN" $?
has_screen "$bar5" "Onbekende Call!"; check "screen: the unknown call" $?
has_screen "$bar5" "Naar Welke Call wilt u een File sturen?"
check "screen: the FILE call prompt" $?
has_screen "$bar5" "Change Drive with ALT-Drive." 'Path: C:\SEND' "LOG.TXT"
check "screen: the local file selector" $?
has_screen "$bar5" "Path?" "In welke directory bij NOCALL"
check "screen: the remote directory prompt" $?
has_screen "$bar5" "Wilt u de file achteraf wissen? J/N"
check "screen: the J/N prompt" $?
has_screen "$bar5" "Cmd:" "//PAR"; check "screen: COMMANDO" $?
has_screen "$bar5" "Save in file:" "PAR.TXT"; check "screen: the save file" $?
has_screen "$bar5" "Path + Filename =>" 'A.ZIP'; check "screen: DOWNLOAD" $?
tail -n 26 "$t/log" | grep -q "Hauler 3.00"; check "the about line at the end" $?
exit $fail
