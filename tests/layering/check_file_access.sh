#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails on a file opened past the file layer: outside platform/ no program
# source calls open, openat, creat, fopen, freopen or fdopen, or uses a
# file stream (<fstream>, ifstream, ofstream, fstream). The file layer is
# where every write passes the fault point and every replacement goes
# through the atomic writer. Tests, benchmarks, tools and fuzz targets
# build their fixtures as they like.
# Usage: check_file_access.sh [SOURCE_ROOT]
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="${1:-$(cd "$here/../.." && pwd)}"
cd "$root" || exit 2

# Folders that may touch files directly, or that hold no program source.
skip() {
  case "$1" in
  platform | tests | bench | tools | fuzz | scripts | examples | help | docs | \
    man | packaging | build* | .*) return 0 ;;
  esac
  return 1
}

. "$here/lib.sh"

# A call of one of the opening functions (also qualified, std::fopen or
# ::open), or a file stream.
pattern='(^|[^A-Za-z0-9_.>])(open|openat|creat|fopen|freopen|fdopen)[ \t]*\(|'
pattern+='\b(ifstream|ofstream|fstream|basic_[io]?fstream|filebuf)\b|<fstream>'

# Each line as "N:code": an include as it stands, any other line with its
# character and string literals emptied and its // comment cut off, so
# that a comment or a text may name what the code does not do.
strip=$(
  cat <<'AWK'
{
  s = $0
  if (s ~ /^[ \t]*#[ \t]*include/) { print FNR ":" s; next }
  gsub(/'([^'\\]|\\.)'/, "' '", s)
  gsub(/"([^"\\]|\\.)*"/, "\"\"", s)
  sub(/\/\/.*$/, "", s)
  print FNR ":" s
}
AWK
)

fail=0
checked=0
for dir in */; do
  dir=${dir%/}
  skip "$dir" && continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS=: read -r n _; do
      echo "file access outside platform/: $file:$n: $(sed -n "${n}p" "$file")"
      fail=1
    done < <(awk "$strip" "$file" | grep -E "^[0-9]+:.*($pattern)")
  done < <(sources "$dir")
done
[ "$checked" -gt 0 ] || { echo "no sources found under $root"; exit 1; }
[ "$fail" -eq 0 ] && echo "ok   $checked files, no file access outside platform/"
exit "$fail"
