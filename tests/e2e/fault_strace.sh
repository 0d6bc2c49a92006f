#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The built program under strace fault injection, over the fault scenario
# (lib/fault_scenario.sh): every mutating system call of a pass (opens for
# writing, writes, syncs, renames, deletes, locks) fails with EIO, or the
# process is killed there, in turn; every look (open for reading, directory
# listing, status query, read, lookup of the program's own path) fails
# once in turn. A run that ends with 0 leaves exactly what an undisturbed
# run leaves, one that ends otherwise says why on stderr; after a fault
# no file is partial and nothing is lost, the do-files that stand remove
# only their own jobs when run once or twice, and one clean rerun ends
# where an undisturbed run ends, file for file: no record queued twice, no
# message filed twice. Skipped (77) without a working strace.
# Usage: bash fault_strace.sh <bin-dir>
set -u
export LC_ALL=C
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"

command -v strace >/dev/null 2>&1 || { echo "skip: no strace"; exit 77; }
strace -f -qq -o /dev/null true 2>/dev/null ||
  { echo "skip: strace cannot trace here"; exit 77; }
# A sanitizer build makes its own system calls; the sweep wants the plain
# program.
if nm -C "$bin/hauler" 2>/dev/null | grep -q __asan_init; then
  echo "skip: sanitizer build"
  exit 77
fi

base="$t/base"
bash "$here/lib/fault_scenario.sh" "$base" || exit 1
cp "$bin/hauler" "$base/HAULER/HAULER.EXE"

hauler() { # dir, strace arguments or none, then -- and the program's
  local d="$1"
  shift
  local pre=()
  while [ "$1" != -- ]; do pre+=("$1"); shift; done
  shift
  (cd "$d" && env HAULER_CONSOLE=headless HAULER_DRIVE_C="$d" KXDIR='C:\KX' \
    REMDIR='C:\REM' HAULERDIR='C:\HAULER' "${pre[@]}" ./HAULER/HAULER.EXE \
    "$@" </dev/null >/dev/null 2>"$err")
}
fresh() { rm -rf "$1" && cp -a "$base" "$1"; }
lines() { tr -d '\r' <"$1"; }
files() { (cd "$1" && find . -type f | sed 's|^\./||' | sort); }
is_temp() {
  case "$1" in
  *.\$ | *.~\$\$ | *.\$#\$ | *.DI\$ | *.DA\$ | *.KD\$ | *.MS\$ | *.M!\$ | KX/AT.\$\$\$)
    return 0 ;;
  esac
  return 1
}
# CRC-32 of a text: the trailer of its gzip stream.
crc() {
  printf '%s' "$1" | gzip -c | tail -c 8 | head -c 4 |
    od -An -tx4 --endian=little | tr -d ' \n' | tr a-f A-F
}

# The undisturbed run, and the system calls it makes.
U="$t/undisturbed"
fresh "$U"
err="$t/err"
hauler "$U" strace -f -qq -o "$t/trace" -- C || { echo "FAIL: clean run"; exit 1; }
fresh "$U"
hauler "$U" -- C || { echo "FAIL: clean run"; exit 1; }
mkdir -p "$t/newmsg"
for f in "$U"/REM/*; do
  r="REM/${f##*/}"
  [ -e "$base/$r" ] || cp "$f" "$t/newmsg/${f##*/}"
done
count() { grep -cE "^[0-9]+ +$1\(" "$t/trace"; }
# The numbers of the opens that write, and of those that only read.
awk '$2 ~ /^openat\(/ { n++; if ($0 ~ /O_WRONLY|O_RDWR|O_CREAT/) print n }' \
  "$t/trace" >"$t/open_w"
awk '$2 ~ /^openat\(/ { n++; if ($0 !~ /O_WRONLY|O_RDWR|O_CREAT/) print n }' \
  "$t/trace" >"$t/open_r"

bad() { echo "FAIL [$point] $*" >>"$t/problems$job"; }

# After an interrupted run: every file whole, nothing lost.
check_whole() { # dir
  local w="$1" rel
  for rel in $( (files "$base"; files "$U"; files "$w") | sort -u); do
    is_temp "$rel" && continue
    local b="$base/$rel" u="$U/$rel" x="$w/$rel"
    case "$rel" in
    REM/*)
      if [ -e "$b" ]; then
        cmp -s "$b" "$x" || bad "old message $rel changed"
      elif [ -e "$x" ]; then
        local ok=1 m
        for m in "$t"/newmsg/*; do
          cmp -s "$x" "$m" && ok=0 && break
        done
        [ $ok = 0 ] || bad "message $rel is partial"
      fi ;;
    *.EFC)
      [ -e "$x" ] || { [ -e "$b" ] && bad "queue $rel gone"; continue; }
      local stray lost
      stray=$(lines "$x" | grep -vxF -f <(lines "$b" 2>/dev/null; lines "$u"))
      [ -z "$stray" ] || bad "queue $rel holds $stray"
      lost=$(comm -12 <(lines "$b" | sort -u) <(lines "$u" | sort -u) |
        comm -23 - <(lines "$x" | sort -u))
      [ -z "$lost" ] || bad "queue $rel lost $lost" ;;
    *.DIR)
      [ -e "$x" ] || { [ -e "$b" ] && bad "DirList $rel gone"; continue; }
      [ -z "$(comm -23 <(lines "$b" 2>/dev/null | cut -c2- | sort -u) \
        <(lines "$x" | cut -c2- | sort -u))" ] || bad "DirList $rel lost"
      [ -z "$(comm -23 <(lines "$x" | cut -c2- | sort -u) \
        <( (lines "$b" 2>/dev/null; lines "$u") | cut -c2- | sort -u))" ] ||
        bad "DirList $rel has a partial line" ;;
    *.MS!)
      # The record of the messages a step was filing: only while it is
      # under way, whole lines (a CRC-32 and the number a message takes).
      [ ! -e "$b" ] && [ ! -e "$u" ] || bad "record $rel outlives its step"
      [ -z "$(lines "$x" | grep -vxE '[0-9A-F]{8} C:\\REM\\PA3XYZ\.[0-9]{3}')" ] ||
        bad "record $rel partial" ;;
    *.KXM)
      [ -z "$(comm -23 <(lines "$b" | sort) <(lines "$x" | sort))" ] &&
        [ -z "$(comm -23 <(lines "$x" | sort) <(lines "$u" | sort))" ] ||
        bad "profile $rel partial" ;;
    *)
      if [ -e "$x" ]; then
        { [ -e "$b" ] && cmp -s "$b" "$x"; } ||
          { [ -e "$u" ] && cmp -s "$u" "$x"; } ||
          { [ ! -e "$b" ] && [ ! -s "$x" ]; } || bad "$rel neither old nor new"
      else
        [ ! -e "$b" ] || [ ! -e "$u" ] || bad "$rel gone"
      fi ;;
    esac
  done
  local l
  while IFS= read -r l; do
    lines "$w/KX/AT.KX" | grep -qxF -- "$l" || bad "AT.KX lost: $l"
  done < <(lines "$base/KX/AT.KX")
  if cmp -s "$w/HAULER/PI8KX.DAY" "$U/HAULER/PI8KX.DAY"; then
    [ -e "$w/HAULER/PI8KX.GO!" ] || bad "due catalogue request lost"
  fi
}

# The do-files that stand, run as the terminal runs them, twice: only
# records whose tag a queue-pop line names are removed.
check_dofiles() { # dir
  local p="$t/pops$job" call
  rm -rf "$p" && cp -a "$1" "$p"
  for call in PI8KX PD2GP PI1QZB; do
    [ -e "$p/KX/$call.KXD" ] && [ -e "$p/HAULER/$call.EFC" ] || continue
    local pop='!!DC:\HAULER\HAULER.EXE EFC '"$call "
    local tags
    tags=$(lines "$p/KX/$call.KXD" | grep -F "$pop" | sed 's/.* //')
    local before="$t/before$job"
    lines "$p/HAULER/$call.EFC" >"$before"
    local run tag r
    for run in 1 2; do
      for tag in $tags; do hauler "$p" -- EFC "$call" "$tag"; done
      while IFS= read -r r; do
        printf '%s\n' "$tags" | grep -qx "$(crc "$r")" && continue
        [ "$(grep -cxF -- "$r" "$before")" = \
          "$(lines "$p/HAULER/$call.EFC" | grep -cxF -- "$r")" ] ||
          bad "$call do-file run $run removed $r"
      done <"$before"
    done
  done
}

# The rerun's do-file less the listings of directories that the
# interrupted run had added to the profile (the rerun loads the profile
# with them and asks at once; the undisturbed run asks from its next pass).
early() { # undisturbed do-file, rerun's do-file
  awk 'NR == FNR { seen[$0] = 1; next } { l[++n] = $0 }
    END { for (i = 1; i <= n; i++) {
      if (i + 2 <= n && l[i + 2] ~ /^\/\/CAT / && !(l[i + 2] in seen)) {
        i += 4; continue }
      print l[i] } }' <(lines "$1") <(lines "$2")
}

# One clean rerun ends where the undisturbed run ends, file for file: the
# messages under the same numbers too. What it may differ in: the early
# listings above. A duplicate record and a repeated message are tallied
# (and are problems).
check_rerun() { # dir
  local w="$1" rel dup="" rep=0 ear=0
  hauler "$w" -- C || { bad "rerun ends with $?: $(cat "$err")"; return; }
  for rel in $( (files "$U"; files "$w") | sort -u); do
    is_temp "$rel" && continue
    local u="$U/$rel" x="$w/$rel"
    case "$rel" in
    REM/*)
      if [ -e "$base/$rel" ]; then
        cmp -s "$base/$rel" "$x" || bad "rerun changed old $rel"
      fi
      continue ;;
    esac
    [ -e "$u" ] || { bad "rerun made $rel"; continue; }
    [ -e "$x" ] || { bad "rerun lacks $rel"; continue; }
    cmp -s "$u" "$x" && continue
    local c="${rel##*/}"
    c="${c%%.*}"
    case "$rel" in
    *.EFC)
      if [ -n "$(comm -13 <(lines "$u" | sort) <(lines "$x" | sort))" ] &&
        [ -z "$(comm -23 <(lines "$u" | sort) <(lines "$x" | sort))" ]; then
        dup="$dup $c"
        continue
      fi ;;
    *.KXD)
      if [ "$(early "$u" "$x")" = "$(lines "$u")" ]; then
        ear=1
        continue
      fi
      case " $dup " in *" $c "*) continue ;; esac ;;
    esac
    bad "after the rerun $rel differs"
  done
  # The messages the rerun filed: each of the undisturbed run's, once.
  local f have=() want=()
  for f in "$U"/REM/*; do
    [ -e "$base/REM/${f##*/}" ] || want+=("$(cksum <"$f")")
  done
  for f in "$w"/REM/*; do
    [ -e "$base/REM/${f##*/}" ] || have+=("$(cksum <"$f")")
  done
  local ws hs
  ws=$(printf '%s\n' "${want[@]}" | sort)
  hs=$(printf '%s\n' "${have[@]}" | sort)
  [ -z "$(comm -23 <(echo "$ws") <(echo "$hs"))" ] || bad "rerun: message missing"
  [ -z "$(comm -13 <(echo "$ws" | sort -u) <(echo "$hs" | sort -u))" ] ||
    bad "rerun: a message not of the run"
  [ -z "$(comm -13 <(echo "$ws") <(echo "$hs"))" ] || rep=1
  if [ "$ws" = "$hs" ]; then
    for f in "$U"/REM/*; do
      [ -e "$base/REM/${f##*/}" ] || cmp -s "$f" "$w/REM/${f##*/}" ||
        bad "rerun: message ${f##*/} under another number"
    done
  fi
  [ -z "$dup" ] || bad "rerun: a queue holds a record twice:$dup"
  [ $rep = 0 ] || bad "rerun: a message filed again"
  echo "${dup:+dup} $rep $ear" >>"$t/tally$job"
}

# Mutating system calls: an error, then a kill.
mutating() { # syscall, number
  local s="$1" n="$2" how
  for how in error=EIO signal=SIGKILL; do
    point="$s #$n $how"
    fresh "$W"
    hauler "$W" strace -f -qq -o /dev/null -e trace="$s" \
      -e inject="$s:$how:when=$n" -- C
    local rc=$?
    if [ $rc = 0 ]; then
      diff -r "$W" "$U" >/dev/null || bad "ends with 0 but leaves another result"
      continue
    fi
    [ "$how" = signal=SIGKILL ] || [ -s "$err" ] || bad "ends with $rc, no word why"
    check_whole "$W"
    check_dofiles "$W"
    check_rerun "$W"
  done
}
# Looks: each fails once in turn.
look() { # syscall, number
  point="$1 #$2"
  [ "$1" != openat ] || point="$point $(awk -v n="$2" \
    '$2 ~ /^openat\(/ { if (++k == n) { print $3; exit } }' "$t/trace")"
  fresh "$W"
  hauler "$W" strace -f -qq -o /dev/null -e trace="$1" \
    -e inject="$1:error=EIO:when=$2" -- C
  local rc=$?
  if [ $rc = 0 ]; then
    diff -r "$W" "$U" >/dev/null || bad "ends with 0 but leaves another result"
  else
    [ -s "$err" ] || bad "ends with $rc, no word why"
  fi
}

# The points: "mutating|look syscall number", one a line.
{
  for n in $(cat "$t/open_w"); do echo mutating openat "$n"; done
  for s in write fsync rename renameat2 unlink ftruncate link flock; do
    for ((n = 1; n <= $(count "$s"); n++)); do echo mutating "$s" "$n"; done
  done
  for n in $(cat "$t/open_r"); do echo look openat "$n"; done
  for s in newfstatat getdents64 read readlink; do
    for ((n = 1; n <= $(count "$s"); n++)); do echo look "$s" "$n"; done
  done
} >"$t/points"
mpoints=$(grep -c '^mutating' "$t/points")
lpoints=$(grep -c '^look' "$t/points")

# Four workers (ctest's PROCESSORS), fewer when HAULER_JOBS says so.
jobs=4
case "${HAULER_JOBS:-}" in [1-3]) jobs=$HAULER_JOBS ;; esac
for ((job = 0; job < jobs; job++)); do
  (
    W="$t/work$job"
    err="$t/err$job"
    : >"$t/problems$job"
    awk -v j=$job -v J=$jobs 'NR % J == j' "$t/points" |
      while read -r kind s n; do "$kind" "$s" "$n"; done
  ) 2>/dev/null &
done
wait

cat "$t"/problems* >"$t/counted"
cat "$t/counted"
problems=$(wc -l <"$t/counted")
cat "$t"/tally* >"$t/tallied" 2>/dev/null
echo "fault_strace: $(wc -l <"$t/tallied") reruns," \
  "$(grep -c '^dup' "$t/tallied") with a duplicate record," \
  "$(awk '$(NF-1) == 1' "$t/tallied" | wc -l) with a repeated message," \
  "$(awk '$NF == 1' "$t/tallied" | wc -l) asking early for a new listing"
echo "fault_strace: $mpoints mutating points (each an error and a kill)," \
  "$lpoints looks, $problems problems"
[ $problems = 0 ] || exit 1
echo "fault_strace: ok"
