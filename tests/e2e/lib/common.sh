# SPDX-License-Identifier: GPL-2.0-or-later
# Shared start of the end-to-end tests: `t`, a temporary folder removed on
# exit (kept when KEEP is set), `check NAME RESULT`, which prints the
# outcome and sets `fail`, `die MESSAGE` for a step the script cannot go
# on after, and `dos FILE LINE...`, a DOS text file.
t="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$t"' EXIT
fail=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
# Says why on stderr, then what the script's `on_die` shows (when it has
# one), and ends the script with 1.
die() { # message
  echo "FAIL: $*" >&2
  if [ "$(type -t on_die)" = function ]; then on_die >&2; fi
  exit 1
}
# A DOS text file from its arguments, one line each, every one with CR LF.
dos() { # file, lines
  local f="$1"
  shift
  : >"$f"
  for l in "$@"; do printf '%s\r\n' "$l" >>"$f"; done
}
