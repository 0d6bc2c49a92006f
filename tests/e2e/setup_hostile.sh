#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# hauler-setup and names it does not choose: a tree directory whose name
# holds quotes, $(...), backquotes and blanks gives a hauler.env that sh
# and bash read back as it is, running nothing; a symbolic link planted at
# any name it writes is refused by name and nothing is written through it.
set -u
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
setup="$here/../../scripts/setup"

# The quotes: every shell reads the values back; nothing runs. All of it
# runs in one folder, where a command of the name would leave its file.
mkdir "$t/work"
cd "$t/work" || die "no $t/work"
name="it's \$(touch RAN1) \`touch RAN2\` \"q\" \$HOME \${X:-y}  two blanks"
d="$t/work/$name"
"$setup" --hauler "$bin/hauler" "$name" PI8KX:KX >"$t/printed" 2>"$t/err"
check "a directory named $name: set-up ends with 0" $?
grep '^export ' "$t/printed" >"$t/env.sh"
for sh in sh bash; do
  env -i "$sh" -c 'set -a; . "$1"; set +a
    [ "$HAULER_DRIVE_C" = "$2/C" ] && [ "$HAULER_LOG" = "$2/hauler.log" ] &&
      [ "$KXDIR" = "C:\KX" ] && [ "$REMDIR" = "C:\KX\REM" ] && [ "$HAULERDIR" = "C:\HAULER" ]' \
    x "$d/hauler.env" "$d"
  check "$sh reads hauler.env back as it is" $?
  env -i "$sh" -c '. "$1"; [ "$HAULER_DRIVE_C" = "$2/C" ] &&
    [ "$(env | grep -c ^HAULER_DRIVE_C=)" -eq 1 ]' x "$t/env.sh" "$d"
  check "$sh: the printed export lines give the same" $?
done
(
  . "$t/env.sh"
  HAULER_CONSOLE=headless "$d/C/HAULER/HAULER.EXE" C >/dev/null 2>&1
) && grep -q ' end 0$' "$d/hauler.log"
check "the pass runs in that tree with that environment" $?
[ -z "$(find "$t" -name 'RAN*')" ]
check "sourcing ran nothing of the name" $?

# The links: one planted at each name in a tree with every directory.
names="C/HAULER/HAULER.EXE C/HAULER/HAULER.HLP C/KX/AT.KX C/HAULER/TEMPLATE/KX.KXM
  C/HAULER/TEMPLATE/GP.KXM C/HAULER/TEMPLATE/QZBOX.KXM C/HAULER/PI8KX.KXM hauler.env"
printf 'victim\n' >"$t/victim"
cp "$t/victim" "$t/victim.orig"
for n in $names; do
  for target in "$t/victim" "$t/absent"; do
    r="$t/links"
    rm -rf "$r"
    mkdir -p "$r/C/KX/REM" "$r/C/KX/CAPTURE" "$r/C/HAULER/TEMPLATE" "$r/C/UPLOAD/PI8KX"
    ln -s "$target" "$r/$n"
    "$setup" --hauler "$bin/hauler" --update-program "$r" PI8KX:KX >/dev/null 2>"$t/err"
    rc=$?
    [ $rc -eq 78 ] && grep -qF "hauler-setup: $r/$n: a symbolic link" "$t/err" &&
      cmp -s "$t/victim" "$t/victim.orig" && [ ! -e "$t/absent" ] &&
      [ "$(find "$r" ! -type d | wc -l)" -eq 1 ] && [ -L "$r/$n" ]
    check "a link at $n to ${target##*/}: refused by name (exit $rc), nothing written" $?
  done
done

# A successful run leaves no temporary behind; a rerun over a link made
# since is refused by the link's name, the other files unchanged.
r="$t/tree"
"$setup" --hauler "$bin/hauler" "$r" PI8KX:KX >/dev/null 2>&1 &&
  [ -z "$(find "$r" -name '.hauler-setup.*')" ]
check "a set-up leaves no temporary file" $?
rm "$r/C/HAULER/PI8KX.KXM"
ln -s "$t/victim" "$r/C/HAULER/PI8KX.KXM"
"$setup" --hauler "$bin/hauler" "$r" PI8KX:KX PD2GP:GP >/dev/null 2>"$t/err"
[ $? -eq 78 ] && grep -qF "$r/C/HAULER/PI8KX.KXM" "$t/err" &&
  cmp -s "$t/victim" "$t/victim.orig" && [ ! -e "$r/C/HAULER/PD2GP.KXM" ]
check "a rerun over a planted profile link: refused before anything is written" $?
exit $fail
