#!/usr/bin/env bash
# A link that drops after every line of every do-file of the first day's
# connections (01:00: uploads, a command, a send, catalogue requests;
# 13:00: a deferred download, a mailbox read) of the three-station run:
# no job is lost, a local file is
# never deleted before the remote has it, and two days later the state is
# the one the undisturbed run reaches (a command's reply may be captured
# twice, a download fetched again: not compared byte for byte).
# The line before the connect (the own call) is not part of the link, so
# the sweep starts at line 2.
set -u
bin="$(cd "$1" && pwd)"
here="$(dirname "$0")"
. "$here/lib/common.sh"
. "$here/lib/kxsim_world.sh"
command -v faketime >/dev/null || { echo "skip: faketime not installed"; exit 77; }
D1=2026-03-02 D2=2026-03-03

state() { # DIR: the compared end state
  kxstate "$1" | grep -v 'CAP/PAR.TXT'
  (cd "$1/C/HAULER" && tr -d '\r' <KX1.KXM | md5sum | sed 's/-$/KX1.KXM/'
   for f in *.DIR; do cut -c2- "$f" | tr -d '\r' | md5sum | sed "s/-\$/$f/"; done)
}

# The undisturbed run.
ref="$t/ref"
kxworld "$ref"
kxrun "$ref" "$bin/kxsim" --date $D1 day >"$t/ref.tx" 2>&1 &&
  kxrun "$ref" "$bin/kxsim" --date $D2 day >>"$t/ref.tx" 2>&1
check "undisturbed run ran to its end" $?
state "$ref" >"$t/ref.state"
grep -q TXDELAY "$ref/C/CAP/PAR.TXT"
check "undisturbed run captured the command's reply" $?

# The do-files of the day's connections and their lengths.
cases=()
for at in 01:00 13:00; do
  probe="$t/probe-$at"
  kxworld "$probe"
  kxrun "$probe" "$bin/kxsim" --date $D1 --until "$at" day >/dev/null 2>&1
  for call in KX1 GP1 QZ1; do
    [ -f "$probe/C/KX/$call.KXD" ] || continue
    n="$(tr -d '\r' <"$probe/C/KX/$call.KXD" | wc -l)"
    for i in $(seq 2 "$n"); do cases+=("$at/$call:$i"); done
  done
done

one() { # TIME/CALL:LINE -> prints "ok"/"FAIL" lines for that case
  local at=${1%/*} rest=${1#*/}
  local call=${rest%:*} n=${rest#*:}
  local d="$t/case-${at/:/}-$call-$n" out=""
  kxworld "$d"
  kxrun "$d" "$bin/kxsim" --date $D1 --until "$at" day >"$d.tx" 2>&1
  [ -f "$d/world/$call.INI" ] && cp "$d/world/$call.INI" "$d/ini"
  printf 'drop-after = %s\n' "$n" >>"$d/world/$call.INI"
  kxrun "$d" "$bin/kxsim" --date $D1 at "$at" >>"$d.tx" 2>&1
  grep -q "=== $call: link lost after line $n" "$d.tx" || out+=" no-drop"
  # A local file is gone only when the remote has it.
  { [ -e "$d/C/UP/KX1/A.TXT" ] || [ -f "$d/world/KX1/INCOMING/A.TXT" ]; } &&
    { [ -e "$d/C/UP/GP1/G.TXT" ] || [ -f "$d/world/GP1/G.TXT" ]; } &&
    { [ -e "$d/C/SEND/S.TXT" ] || [ -f "$d/world/KX1/INCOMING/S.TXT" ]; } ||
    out+=" deleted-before-remote-had-it"
  rm "$d/world/$call.INI"
  [ -f "$d/ini" ] && mv "$d/ini" "$d/world/$call.INI"
  kxrun "$d" "$bin/kxsim" --date $D1 --from "$at" day >>"$d.tx" 2>&1
  kxrun "$d" "$bin/kxsim" --date $D2 day >>"$d.tx" 2>&1 || out+=" later-run-failed"
  grep -q 'TXDELAY' "$d/C/CAP/PAR.TXT" 2>/dev/null || out+=" reply-lost"
  state "$d" | diff "$t/ref.state" - >"$d.diff" || out+=" state-differs"
  if [ -z "$out" ]; then
    echo "ok   drop after $call line $n at $at"
    rm -rf "$d" "$d.tx" "$d.diff"
  else
    echo "FAIL drop after $call line $n at $at:$out"
    sed 's/^/     /' "$d.diff" | head -n 20
  fi
}
running=0
for c in "${cases[@]}"; do
  r="${c//[:\/]/-}"
  one "$c" >"$t/result-$r" &
  running=$((running + 1))
  if [ "$running" -ge 4 ]; then wait -n; running=$((running - 1)); fi
done
wait
for c in "${cases[@]}"; do cat "$t/result-${c//[:\/]/-}"; done >"$t/results"
grep -v '^ok' "$t/results"
total=$(grep -c '^ok\|^FAIL' "$t/results")
bad=$(grep -c '^FAIL' "$t/results")
[ "$bad" = 0 ]
check "$total dropped links, $bad with a lost job or another end state" $?
exit "$fail"
