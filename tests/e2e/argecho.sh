#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# ARGECHO: arguments joined by single blanks, CR LF, 254 of a long join.
set -u
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
expect() { # name, expected bytes (printf format), args...
  local name="$1" want="$2"; shift 2
  local got; got="$("$bin/argecho" "$@" | od -An -v -c | tr -s ' \n' ' ')"
  local exp; exp="$(printf "$want" | od -An -v -c | tr -s ' \n' ' ')"
  [ "$got" = "$exp" ] || echo "     got [$got] want [$exp]"
  [ "$got" = "$exp" ]
  check "$name" $?
}
expect "no arguments" '\r\n'
expect "one argument" 'abc\r\n' abc
# The shell splits blanks and tabs as the DOS command line does.
expect "runs of blanks and tabs" 'a b c\r\n' $(printf 'a   b\tc')
# No quoting on a DOS command line: blanks and tabs inside one argument
# separate too, and an empty argument is none.
expect "blanks and tabs inside an argument" 'a b c d\r\n' "$(printf ' a   b\tc ')" '' d
expect "a long join gives its first 254" "$(printf 'x%.0s' $(seq 1 254))\\r\\n" "$(printf 'x%.0s' $(seq 1 300))"
expect "255 exactly gives 254" "$(printf 'y%.0s' $(seq 1 254))\\r\\n" "$(printf 'y%.0s' $(seq 1 255))"
! "$bin/argecho" a b >/dev/full 2>/dev/null
check "write error gives non-zero" $?
exit $fail
