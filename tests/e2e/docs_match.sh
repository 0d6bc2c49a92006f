#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the documentation names is what there is: every man page of man/ is
# in the README's list of man pages, in hauler(1)'s SEE ALSO and in
# `hauler --help`; the README's "Installed:" line names every program (a
# program is a page of section 1); the README's error examples and its log's
# `end` line are the texts the program really prints, run here.
# Usage: bash docs_match.sh <bin-dir>
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../.."
. "$here/lib/common.sh"
readme="$src/README.md"

# A paragraph of the README: from the line that begins with the text to the
# next empty line, joined into one line.
paragraph() { awk -v head="$1" 'index($0, head) == 1 { on = 1 }
  on && $0 == "" { exit } on { printf "%s ", $0 }' "$readme"; }
# A section of the README, from its heading to the next one.
section() { awk -v head="## $1" '$0 == head { on = 1; next }
  on && /^## / { exit } on' "$readme"; }

pages=()
for p in "$src"/man/*.[1-9]; do
  n="$(basename "$p")"
  pages+=("${n%.*}(${n##*.})")
done
[ ${#pages[@]} -ge 6 ]; check "the man pages of man/ (${#pages[*]})" $?

list="$(paragraph 'The man pages carry the detail')"
seealso="$(sed -n '/^\.SH SEE ALSO/,/^\.SH/p' "$src/man/hauler.1" | sed 's/\\-/-/g')"
help="$("$bin/hauler" --help | tr '\n' ' ')"
for page in "${pages[@]}"; do
  name="${page%(*}" sec="${page#*(}"
  sec="${sec%)}"
  grep -qF "\`$page\`" <<<"$list"
  check "the README's list of man pages names $page" $?
  if [ "$name" != hauler ]; then
    grep -qx "\.BR $name ($sec),\?" <<<"$seealso"
    check "hauler(1)'s SEE ALSO names $page" $?
  fi
  grep -qE "(^| )man $name[, ]" <<<"$help"
  check "hauler --help names man $name" $?
done

installed="$(paragraph 'The build gives' | sed 's/.*Installed://; s/in `bin\/`.*//')"
for page in "${pages[@]}"; do
  [ "${page#*(}" = "1)" ] || continue
  grep -qF "\`${page%(*}\`" <<<"$installed"
  check "the README's Installed: line names ${page%(*}" $?
done

# The error examples, each in the scenario that gives it. The README's host
# tree is /home/op/radio; here it is $t/radio.
mkdir -p "$t/radio/C/KX" "$t/radio/C/REM" "$t/radio/C/HAULER"
run() { # environment...: the pass's stderr, the tree's path as the README's
  (cd "$t/radio" && env -i PATH="$PATH" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' "$@" "$bin/hauler" C 2>&1 >/dev/null) |
    sed "s|$t/radio|/home/op/radio|g"
}
drive=(HAULER_DRIVE_C="$t/radio/C")
profile() { # program type, settings before the separator, [separator, MaxBytes]
  local s=("$1" 'C:\UPLOAD\PI8KX' PA3XYZ NEE '\' NEE - 7 'C:\KX\CAPTURE' 3 NEE
    - - - - - 'PI8KX>' NEE "${4:-0}" -)
  printf '%s\r\n' "${s[@]:0:$2}" "${3:-$'\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD'}" '\FILES\' \
    >"$t/radio/C/HAULER/PI8KX.KXM"
}
{
  run
  profile KX 19
  run "${drive[@]}"
  profile BBS 20
  run "${drive[@]}"
  profile KX 20 '========'
  run "${drive[@]}"
  rm "$t/radio/C/HAULER/PI8KX.KXM"
  : >"$t/radio/C/KX/AT.\$\$\$"
  chmod a-w "$t/radio/C/KX/AT.\$\$\$"
  run "${drive[@]}"
  rm -f "$t/radio/C/KX/AT.\$\$\$"
} >"$t/real"

examples="$(section 'Reading an error' | sed -n 's/^      \(hauler: .*\)/\1/p')"
count="$(grep -c . <<<"$examples")"
[ "$count" -ge 3 ]; check "the README's unattended error examples ($count)" $?
while IFS= read -r line; do
  grep -qxF -- "$line" "$t/real" || printf 'real texts:\n%s\n' "$(cat "$t/real")"
  grep -qxF -- "$line" "$t/real"
  check "the README's example is the real text: $line" $?
done <<<"$examples"
runtime="$(section 'Reading an error' | tr '\n' ' ' | sed 's/  */ /g' |
  grep -o 'Runtime error [^`]*')"
[ -n "$runtime" ] && grep -qxF -- "$runtime" "$t/real"
check "the README's file operation example is the real text: $runtime" $?

# The pass log's warning lines: no profile, HAULERDIR not set; a number
# that is none.
mkdir -p "$t/radio/C/UPLOAD/PI8KX" "$t/radio/C/KX/CAPTURE"
rm -f "$t/radio/C/HAULER/PI8KX.KXM"
(cd "$t/radio" && env -i PATH="$PATH" KXDIR='C:\KX' REMDIR='C:\REM' \
  "${drive[@]}" HAULER_LOG="$t/warn.log" "$bin/hauler" C >/dev/null 2>&1)
profile KX 20 '' 50.000
(cd "$t/radio" && env -i PATH="$PATH" KXDIR='C:\KX' REMDIR='C:\REM' \
  HAULERDIR='C:\HAULER' "${drive[@]}" HAULER_LOG="$t/warn.log" "$bin/hauler" C \
  >/dev/null 2>&1)
grep ' warning ' "$t/warn.log" | sed "s/^[0-9-]* [0-9:]* //; s|$t/radio|/home/op/radio|g" \
  >"$t/warnings"
[ "$(grep -c . "$t/warnings")" -eq 2 ]
check "two warning lines in the pass log" $?
while IFS= read -r line; do
  section 'The pass log' | grep -qF -- " $line"
  check "the README's pass log shows the real warning line: ${line:0:50}" $?
done <"$t/warnings"

# The pass log's end line when KXDIR is not set.
(cd "$t" && env -i PATH="$PATH" HAULER_LOG="$t/pass.log" "$bin/hauler" C \
  >/dev/null 2>&1)
logged="$(sed 's/^[0-9-]* [0-9:]* //' "$t/pass.log" | tail -n 1)"
section 'The pass log' | grep -q "^    [0-9-]* [0-9:]* $logged\$"
check "the README's pass log shows the real end line: $logged" $?

# A HAULER_LOCK_WAIT that is no number of seconds: the README's paragraph
# gives the codes the programs really end with.
codes=()
for p in "hauler C" "hauler EFC PI8KX" "hauler-jobs list"; do
  (cd "$t/radio" && env -i PATH="$PATH" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' "${drive[@]}" HAULER_LOCK_WAIT=5s \
    "$bin/${p%% *}" ${p#* } >/dev/null 2>&1)
  codes+=($?)
done
said="$(paragraph '`HAULER_LOCK_WAIT=SECONDS` bounds')"
[ "${codes[0]}" = "${codes[1]}" ] && [ "${codes[0]}" = "${codes[2]}" ] &&
  grep -qF '`hauler C`, `hauler EFC` and `hauler-jobs` end with '"${codes[0]}," <<<"$said"
check "the README names the code of a wrong HAULER_LOCK_WAIT (${codes[*]})" $?
exit $fail
