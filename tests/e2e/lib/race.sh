# SPDX-License-Identifier: GPL-2.0-or-later
# Shared part of the race tests (race_*.sh): programs in loops side by side
# against one tree for RACE_SECONDS (default 3), seeded by RACE_SEED
# (default 1), and the checks every race ends with. Each loop polls a
# deadline; nothing sleeps for a fixed time. Sourced after lib/common.sh,
# with bin set.
seconds="${RACE_SECONDS:-3}"
RANDOM="${RACE_SEED:-1}"
sep=$'\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd'

now_ms() { date +%s%3N; }
deadline=0
start_clock() { deadline=$(($(now_ms) + seconds * 1000)); }
running() { [ "$(now_ms)" -lt "$deadline" ]; }

# race_tree DIR CALL AUTOSELECT RECORDS: drive C: under DIR with the
# program at C:\HAULER\HAULER.EXE, KX station CALL with RECORDS unique
# command records queued (the pass keeps them, only a pop or rm takes one
# out), AutoSelect JA or NEE.
race_tree() {
  local d="$1" call="$2" auto="$3" n="$4" i
  mkdir -p "$d/C/KX" "$d/C/REM" "$d/C/HAULER" "$d/C/UP/$call" "$d/C/CAP"
  cp "$bin/hauler" "$d/C/HAULER/HAULER.EXE"
  printf '%s\r\n' KX "C:\\UP\\$call" PA3XYZ NEE '\IN\' NEE - 0 'C:\CAP' 3 \
    NEE x x x x x UpWait "$auto" 0 '@     %        +' "$sep" '\FILES' \
    >"$d/C/HAULER/$call.KXM"
  for ((i = 1; i <= n; i++)); do
    printf 'D//CMD%04d %s|C:\\CAP\\R%04d.TXT\r\n' "$i" "$call" "$i"
  done >"$d/C/HAULER/$call.EFC"
  printf '%s\r\n' '# eigen regels' >"$d/C/KX/AT.KX"
}

# in_tree DIR COMMAND...: a command in DIR, with DIR's tree as drive C:
# and the home directories set, on the headless console.
in_tree() {
  local d="$1"
  shift
  (cd "$d" && env HAULER_CONSOLE=headless HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' \
    REMDIR='C:\REM' HAULERDIR='C:\HAULER' "$@")
}
# hauler DIR ARGS...: the program over DIR's tree.
hauler() {
  local d="$1"
  shift
  in_tree "$d" ./C/HAULER/HAULER.EXE "$@"
}
jobs_rm() { in_tree "$1" "$bin/hauler-jobs" rm "$2" "$3"; } # DIR CALL N

lines() { tr -d '\r' <"$1"; }
# CRC-32 of a text in upper-case hex: the trailer of its gzip stream.
crc() {
  printf '%s' "$1" | gzip -c | tail -c 8 | head -c 4 |
    od -An -tx4 --endian=little | tr -d ' \n' | tr a-f A-F
}
# A random line of a file (empty when it has none).
random_line() {
  local n
  n=$(wc -l <"$1")
  [ "$n" -gt 0 ] || return 0
  sed -n "$((RANDOM % n + 1))p" "$1" | tr -d '\r'
}

# The temporaries HAULER writes through, anywhere under DIR.
temporaries() {
  find "$1" -type f \( -name '*.$' -o -name '*.~$$' -o -name '*.$#$' \
    -o -name '*.$J$' -o -name '*.DI$' -o -name '*.DA$' -o -name '*.KD$' \
    -o -name '*.MS$' -o -name 'AT.$$$' -o -name 'KXSIM$$.TMP' \) | sort
}

# check_queue NAME QUEUE EXPECTED GONE: every line of EXPECTED stands in
# QUEUE exactly once, no line of GONE stands in it, and it holds nothing
# else. Prints the counts.
check_queue() {
  local name="$1" q="$2" want="$3" gone="$4"
  lines "$q" | sort >"$t/q.sorted"
  sort "$want" >"$t/want.sorted"
  local back lost dup extra
  back=$(sort -u "$gone" | comm -12 - <(sort -u "$t/q.sorted") | wc -l)
  lost=$(comm -23 <(sort -u "$t/want.sorted") <(sort -u "$t/q.sorted") | wc -l)
  dup=$(uniq -d "$t/q.sorted" | wc -l)
  extra=$(comm -13 <(sort -u "$t/want.sorted") <(sort -u "$t/q.sorted") |
    comm -23 - <(sort -u "$gone") | wc -l)
  echo "     $name: $back back, $lost lost, $dup twice, $extra unknown"
  [ "$back" = 0 ] && [ "$lost" = 0 ] && [ "$dup" = 0 ] && [ "$extra" = 0 ]
}

# check_clean NAME DIR: no temporary left under DIR.
check_clean() {
  local left
  left=$(temporaries "$2")
  echo "     $1: $(printf '%s' "$left" | grep -c .) temporaries left${left:+: $left}"
  [ -z "$left" ]
}

# check_log NAME LOG: every line of the pass log is one whole event line.
check_log() {
  local bad
  bad=$(grep -cvE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} (start( [A-Z0-9 ]+)?|end [0-9]+( .*)?|waiting up to [0-9]+ s for .*, held by another program|[A-Z0-9]+ (job written|job deferred|job removed|queue-pop removed|uploads|catalogue requested|new file|new directory|message filed) .*)$' "$2")
  echo "     $1: $bad garbled lines of $(wc -l <"$2")"
  [ "$bad" = 0 ]
}

# wait_all NAME PIDS...: the loops end by their deadline; one that hangs
# past it by a minute fails the race.
wait_all() {
  local name="$1" p rc=0
  shift
  local until=$(($(now_ms) + 60000))
  for p in "$@"; do
    while kill -0 "$p" 2>/dev/null; do
      if [ "$(now_ms)" -ge "$until" ]; then
        kill -9 "$p" 2>/dev/null
        rc=1
      fi
      sleep 0.05
    done
    wait "$p" || rc=1
  done
  check "$name: the loops end by their deadline" $rc
}
