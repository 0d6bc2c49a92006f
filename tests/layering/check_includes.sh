#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails on an include that points up the layers: util <- platform <- ui <-
# the station layer (profiles, dofile, catalogue) <- core. standin may use
# only platform and util, and of the station layer the profile's form
# (profiles/profile_form.h, which itself uses util and platform alone);
# argecho nothing of HAULER; any other program folder (a tool such as
# tools/ or jobs/) the station layer and below.
# Inside the station layer the turn and its two sinks (dofile/turn.h,
# dofile/pass_sink.h, dofile/plan.h) stand on top: no other file of the
# layer includes them, so that no decision calls back up into the turn.
# Usage: check_includes.sh [SOURCE_ROOT]
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="${1:-$(cd "$here/../.." && pwd)}"
cd "$root" || exit 2

# Rank of a layer folder; empty for a folder that is no layer.
rank() {
  case "$1" in
  util) echo 0 ;;
  platform) echo 1 ;;
  ui) echo 2 ;;
  profiles | dofile | catalogue) echo 3 ;;
  core) echo 4 ;;
  *) echo "" ;;
  esac
}

# The one header of the station layer that kxsim shares.
readonly form=profiles/profile_form.h

# Whether a file in folder `from` may include `inc` from folder `to`.
allowed() { # from to inc
  local from=$1 to=$2 inc=$3 rf rt
  [ "$from" = "$to" ] && return 0
  case "$from" in
  argecho) return 1 ;;
  standin) [ "$to" = platform ] || [ "$to" = util ] || [ "$inc" = "$form" ]; return ;;
  esac
  rt=$(rank "$to")
  [ -n "$rt" ] || return 1 # a program folder is nobody's dependency
  rf=$(rank "$from")
  [ -n "$rf" ] || rf=3 # a tool folder: the station layer and below
  [ "$rt" -le "$rf" ]
}

# The top of the station layer, and whether a file may include it.
is_turn() { # include path or file path
  case "$1" in
  dofile/turn.* | dofile/pass_sink.* | dofile/plan.*) return 0 ;;
  esac
  return 1
}
may_include_turn() { # dir file
  case "$1" in
  profiles | dofile | catalogue) is_turn "$2" ;;
  *) return 0 ;;
  esac
}

# Folders that are no part of the program's layers.
skip() {
  case "$1" in
  tests | bench | fuzz | scripts | examples | help | docs | build* | .*) return 0 ;;
  esac
  return 1
}

. "$here/lib.sh"

fail=0
checked=0
for dir in */; do
  dir=${dir%/}
  skip "$dir" && continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS=: read -r line inc; do
      case "$inc" in
      */*) to=${inc%%/*} ;;
      *) to=$dir ;; # beside the including file
      esac
      if ! allowed "$dir" "$to" "$inc"; then
        echo "upward include: $file:$line includes \"$inc\""
        fail=1
      elif [ "${file%.*}" = "${form%.*}" ] && [ "$inc" != "$form" ] &&
        [ "$to" != util ] && [ "$to" != platform ]; then
        echo "upward include: $file:$line includes \"$inc\" (the profile's form uses util and platform only)"
        fail=1
      elif is_turn "$inc" && ! may_include_turn "$dir" "$file"; then
        echo "upward include: $file:$line includes the turn \"$inc\""
        fail=1
      fi
    done < <(awk '/^[ \t]*#[ \t]*include[ \t]*"/ {
        s = $0; sub(/^[^"]*"/, "", s); sub(/".*$/, "", s); print FNR ":" s }' "$file")
  done < <(sources "$dir")
done
[ "$checked" -gt 0 ] || { echo "no sources found under $root"; exit 1; }
[ "$fail" -eq 0 ] && echo "ok   $checked files, no upward include"
exit "$fail"
