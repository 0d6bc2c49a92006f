#!/usr/bin/env bash
# Fails on a file opened past the file layer: outside platform/ no program
# source calls open, openat, creat, fopen, freopen or fdopen, or uses a
# file stream (<fstream>, ifstream, ofstream, fstream). The file layer is
# where every write passes the fault point and every replacement goes
# through the atomic writer. Tests, benchmarks, tools and fuzz targets
# build their fixtures as they like.
# Usage: check_file_access.sh [SOURCE_ROOT]
set -u
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2

# Folders that may touch files directly, or that hold no program source.
skip() {
  case "$1" in
  platform | tests | bench | tools | fuzz | scripts | examples | help | docs | \
    man | packaging | build* | .*) return 0 ;;
  esac
  return 1
}

# The C++ files of a folder: those git knows (new ones too) in a checkout,
# else every one found.
sources() { # dir
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard -- \
      "$1/*.h" "$1/*.hpp" "$1/*.cpp"
  else
    find "$1" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0
  fi
}

# A call of one of the opening functions (also qualified, std::fopen or
# ::open), or a file stream. Comments and string literals are left out
# first, so that a comment may name what it does not do.
pattern='(^|[^A-Za-z0-9_.>])(open|openat|creat|fopen|freopen|fdopen)[ \t]*\(|'
pattern+='\b(ifstream|ofstream|fstream|basic_[io]?fstream|filebuf)\b|<fstream>'

fail=0
checked=0
for dir in */; do
  dir=${dir%/}
  skip "$dir" && continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS= read -r hit; do
      echo "file access outside platform/: $file:$hit"
      fail=1
    done < <(awk '{
        s = $0
        if (s ~ /^[ \t]*#[ \t]*include/) { print FNR ":" $0; next }
        gsub(/"([^"\\]|\\.)*"/, "\"\"", s)
        sub(/\/\/.*$/, "", s)
        print FNR ":" s }' "$file" |
      grep -E "^[0-9]+:.*($pattern)" | cut -d: -f1 |
      while IFS= read -r n; do echo "$n: $(sed -n "${n}p" "$file")"; done)
  done < <(sources "$dir")
done
[ "$checked" -gt 0 ] || { echo "no sources found under $root"; exit 1; }
[ "$fail" -eq 0 ] && echo "ok   $checked files, no file access outside platform/"
exit "$fail"
