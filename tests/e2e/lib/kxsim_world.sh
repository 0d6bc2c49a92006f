# SPDX-License-Identifier: GPL-2.0-or-later
# Three stations and their world for the full-loop tests: KX1 (a KX
# terminal, AutoSelect, a byte limit, a capture folder apart from REMDIR),
# GP1 (a GP terminal) and QZ1 (a QZBOX mailbox). Expects $bin. Without
# faketime (the simulated clock) the test is a skip.
command -v faketime >/dev/null || { echo "skip: faketime not installed"; exit 77; }
sep=$'\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd'
crlf() { sed 's/$/\r/'; } # LF lines to CR LF lines

# kxworld DIR: drive C: in DIR/C with the program at C:\HAULER\HAULER.EXE
# and the remote stations in DIR/world.
kxworld() {
  local d=$1
  rm -rf "$d"
  mkdir -p "$d/C/KX" "$d/C/REM" "$d/C/HAULER" "$d/C/CAP" "$d/C/SEND" \
    "$d/C/UP/KX1" "$d/C/UP/GP1" "$d/C/UP/QZ1"
  cp "$bin/hauler" "$d/C/HAULER/HAULER.EXE"
  # KX1, layout B: 19 settings, the catalogue list, a closing separator.
  printf '%s\n' KX 'C:\UP\KX1' PA3XYZ NEE '\INCOMING\' NEE - 1 'C:\CAP' 12 \
    NEE - - - - - 'KX1>' JA 60 "$sep" 'FILES\' "$sep" | crlf >"$d/C/HAULER/KX1.KXM"
  printf '%s\n' GP 'C:\UP\GP1' PA3XYZ NEE '\' NEE - 0 'C:\REM' 12 NEE - - - \
    - - 'GP1>' NEE 0 "$sep" "$sep" | crlf >"$d/C/HAULER/GP1.KXM"
  printf '%s\n' QZBOX 'C:\UP\QZ1' PA3XYZ NEE '\' NEE - 1 'C:\CAP' 12 NEE \
    '(QZ1)>' 'Reverse?' '(QZ1)>' 'Titel:' 'HAULER bestand ' '(QZ1)>' NEE 0 \
    '@     %' "$sep" 'L< PA3XYZ' | crlf >"$d/C/HAULER/QZ1.KXM"
  printf 'upload for KX1\r\n' >"$d/C/UP/KX1/A.TXT"
  printf 'upload for GP1\r\n' >"$d/C/UP/GP1/G.TXT"
  printf 'a message for PD0ABC\r\n' >"$d/C/UP/QZ1/PD0ABC.TXT"
  printf 'queued send\r\n' >"$d/C/SEND/S.TXT"
  printf 'keep\r\n' >"$d/C/SEND/K.TXT"
  printf '%s\n' 'D//PAR|C:\CAP\PAR.TXT' 'CC:\SEND\S.TXT|\INCOMING\|J' \
    'CC:\SEND\K.TXT||N' \
    'B\OLD.ZIP|40' | crlf >"$d/C/HAULER/KX1.EFC"
  # The operator's first check line; the first pass writes the rest.
  printf '00:55:*!!C:\\HAULER\\HAULER.EXE C\r\n' >"$d/C/KX/AT.KX"
  # The world.
  local w="$d/world"
  mkdir -p "$w/KX1/INCOMING" "$w/KX1/FILES/SUB" "$w/GP1" "$w/QZ1/FILES" \
    "$w/QZ1.MAI"
  printf 'old archive, forty bytes of content....\n' >"$w/KX1/OLD.ZIP"
  printf 'new file one, some content\n' >"$w/KX1/FILES/NEW1.TXT"
  printf 'mailbox file\n' >"$w/QZ1/FILES/INFO.TXT"
  printf 'deep file\n' >"$w/KX1/FILES/SUB/DEEP.TXT"
  printf 'layout = B\nreply //PAR = TXDELAY 25\\nPERSIST 64\n' >"$w/KX1.INI"
  printf 'From: PD0ABC\r\nTo: PA3XYZ\r\nTitle: Vergadering\r\nStatus: N\r\n\r\nDonderdag om 20 uur.\r\n' \
    >"$w/QZ1.MAI/00001.MSG"
}

# kxrun DIR CMD...: a command with the environment of that tree.
kxrun() {
  local d=$1
  shift
  (cd "$d/C" && env HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' HAULER_CONSOLE=headless KXSIM_WORLD="$d/world" \
    "$@")
}

# kxstate DIR: the end state that must not depend on how the run went: the
# files of both sides with their content, less the capture file and the
# transcript-like files (message numbers, system messages and DirList marks
# may differ when a job was repeated).
kxstate() {
  (cd "$1" && find C/CAP C/UP C/SEND world -type f ! -name '*.CAP' \
    ! -name '*.MSG' -print0 | sort -z | xargs -0 md5sum)
  (cd "$1" && for f in C/HAULER/*.EFC; do
    [ -f "$f" ] && printf '%s: ' "$f" && tr -d '\r' <"$f" | tr '\n' ' ' && echo
  done) | sed 's/ \+$//'
}
