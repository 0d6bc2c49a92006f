#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails on a source file without the licence line in its first two lines
# (the second where the first is a #! line): the C++ sources, the shell
# scripts, the CMake files, the man pages and the help text source.
# Usage: check_spdx.sh [SOURCE_ROOT]
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="${1:-$(cd "$here/../.." && pwd)}"
cd "$root" || exit 2

list() {
  local globs=('*.cpp' '*.h' '*.hpp' '*.sh' '*.py' 'CMakeLists.txt' '*.cmake'
    'man/*.[1-8]' 'scripts/*' '.ci/run' 'help/*.txt')
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard -- "${globs[@]}"
  else
    find . -path ./build\* -prune -o -type f \( -name '*.cpp' -o -name '*.h' \
      -o -name '*.sh' -o -name CMakeLists.txt \) -print0
  fi
}

fail=0
checked=0
while IFS= read -r -d '' f; do
  [ -f "$f" ] || continue
  checked=$((checked + 1))
  head -2 "$f" | grep -q 'SPDX-License-Identifier: GPL-2.0-or-later' && continue
  echo "no SPDX line: $f"
  fail=1
done < <(list)
[ "$checked" -gt 0 ] || { echo "no sources found under $root"; exit 1; }
[ "$fail" -eq 0 ] && echo "ok   $checked files carry the licence line"
exit "$fail"
