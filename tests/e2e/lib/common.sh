# Shared start of the end-to-end tests: `t`, a temporary folder removed on
# exit, and `check NAME RESULT`, which prints the outcome and sets `fail`.
t="$(mktemp -d)"
trap 'rm -rf "$t"' EXIT
fail=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; fi
}
