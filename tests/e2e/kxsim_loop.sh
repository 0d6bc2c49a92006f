#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The full loop over three simulated days: HAULER's passes and queue-pops
# run by kxsim from AT.KX under faketime, against a world of three remote
# stations (KX1, GP1, QZ1). Files really move: uploads, queued sends,
# downloads, command replies, catalogue listings that become new files and
# automatic downloads, a new remote directory, mailbox reads.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/lib/kxsim_world.sh"

d="$t/loop"
kxworld "$d"
for day in 2026-03-02 2026-03-03 2026-03-04; do
  kxrun "$d" "$bin/kxsim" --date "$day" day >>"$t/transcript" 2>&1
  echo "day $day: exit $?" >>"$t/days"
done
C="$d/C" w="$d/world"
has() { grep -aq "$2" "$1" 2>/dev/null; }
tr -d '\r' <"$t/transcript" >"$t/tx"

! grep -qv 'exit 0$' "$t/days"
r=$?
check "every simulated day ran to its end ($(tr '\n' ' ' <"$t/days"))" $r
# Uploads: KX1 and GP1 receive the file, which leaves the upload folder;
# QZ1 gets a mailbox message and the file stays.
cmp -s "$w/KX1/INCOMING/A.TXT" <(printf 'upload for KX1\r\n') && [ ! -e "$C/UP/KX1/A.TXT" ]
check "KX1 upload arrived in DownloadDir, gone locally" $?
cmp -s "$w/GP1/G.TXT" <(printf 'upload for GP1\r\n') && [ ! -e "$C/UP/GP1/G.TXT" ]
check "GP1 upload arrived in the current directory, gone locally" $?
grep -lq 'Title: HAULER bestand (PD0ABC.TXT)' "$w"/QZ1.MAI/*.MSG && [ -f "$C/UP/QZ1/PD0ABC.TXT" ] &&
  grep -l 'Title: HAULER bestand (PD0ABC.TXT)' "$w"/QZ1.MAI/*.MSG | head -n 1 |
  xargs grep -q '^To: PD0ABC'
check "QZ1 upload became a message to PD0ABC; the file stays" $?
# Queue jobs.
cmp -s "$w/KX1/INCOMING/S.TXT" <(printf 'queued send\r\n') && [ ! -e "$C/SEND/S.TXT" ]
check "queued send arrived and the local file was deleted (flag J)" $?
cmp -s "$w/KX1/K.TXT" <(printf 'keep\r\n') && [ -f "$C/SEND/K.TXT" ]
check "queued send with flag N arrived in the current directory; the file stays" $?
cmp -s "$C/CAP/OLD.ZIP" "$w/KX1/OLD.ZIP" && [ ! -e "$C/REM/OLD.ZIP" ]
check "queued download copied to CaptureDir and deleted in REMDIR" $?
has "$C/CAP/PAR.TXT" 'TXDELAY 25' && has "$C/CAP/PAR.TXT" 'PERSIST 64'
check "remote command's reply landed in its reply file" $?
has "$C/CAP/QZ1.CAP" 'Donderdag om 20 uur.'
check "mailbox message list became a read into the capture file" $?
# Catalogue: listing, DirList, new-files message, AutoSelect, new directory.
has "$C/HAULER/KX1.DIR" 'FILES\\NEW1.TXT' && has "$C/HAULER/QZ1.DIR" 'C:\\FILES\\INFO.TXT'
check "captured listings recorded every remote file in the DirLists" $?
grep -alq 'nieuwe File(s) bij KX1' "$C"/REM/PA3XYZ.* && grep -alq 'nieuwe File(s) bij QZ1' "$C"/REM/PA3XYZ.*
check "new-files system messages filed" $?
cmp -s "$C/CAP/NEW1.TXT" "$w/KX1/FILES/NEW1.TXT"
check "AutoSelect queued the new file and a later connection fetched it" $?
tr -d '\r' <"$C/HAULER/KX1.KXM" | grep -qx 'FILES\\SUB' &&
  grep -aq 'DIRECTORIE\|directorie opgemerkt bij: KX1' "$C"/REM/PA3XYZ.* &&
  cmp -s "$C/CAP/DEEP.TXT" "$w/KX1/FILES/SUB/DEEP.TXT"
check "new remote directory reached the profile, was catalogued, its file fetched" $?
grep -q 'OLD.ZIP.*40' "$t/tx" && grep -q -- '--- 2026-03-02 13:00:00 KX1.KXD' "$t/tx" &&
  [ "$(awk '/^--- 2026-03-02 01:00:00 KX1.KXD/,/^=== KX1: ran/' "$t/tx" | grep -c 'received')" = 0 ]
check "download deferred by the byte limit went in a later connection" $?
# The end: markers and do-files gone, queues empty, nothing fetched twice.
[ ! -e "$C/HAULER/KX1.GO!" ] && [ ! -e "$C/HAULER/QZ1.GO!" ] &&
  [ ! -e "$C/KX/KX1.KXD" ] && [ ! -e "$C/KX/GP1.KXD" ]
check "markers and do-files deleted themselves" $?
for q in KX1 GP1 QZ1; do
  [ ! -s "$C/HAULER/$q.EFC" ]
  check "queue $q empty at the end" $?
done
dups="$(grep -o 'received C:\\REM\\[^ ]*' "$t/tx" | sort | uniq -d)"
[ -z "$dups" ]
check "nothing fetched twice${dups:+: $dups}" $?
if [ "$fail" != 0 ]; then
  echo "--- transcript (last 150 lines)"
  tail -n 150 "$t/tx"
fi
exit "$fail"
