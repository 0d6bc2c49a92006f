# SPDX-License-Identifier: GPL-2.0-or-later
# Shared helpers of the end-to-end tests that run HAULER in a real terminal.
# The sourcing script sets `session` (the tmux session name) first; this
# file adds to the common start a private tmux server, removed again on
# exit, and the screen helpers; a failed `check` also prints the screen.
if ! command -v tmux >/dev/null; then
  echo "SKIP tmux is not installed"
  exit 77 # ctest counts this as a skip
fi
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
sock="hauler-$session-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; sleep 0.2; rm -rf "$t"' EXIT

screen() { tm capture-pane -p -t "$session"; }
pane() { tm display -p -t "$session" "$1"; }
show() {
  echo "---- screen ($1) ----"
  screen
  echo "---- cursor x,y,visible,alternate: $(pane \
    '#{cursor_x},#{cursor_y},#{cursor_flag},#{alternate_on}')"
}
# As the common check, with the screen printed when it fails.
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; fail=1; show "$1"; fi
}
# Runs the command every 0.1 s until it succeeds, for at most 20 s.
poll() {
  local i
  for i in $(seq 1 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
# Tests on the screen as it is now.
has_text() { screen | grep -qF -- "$1"; }
has_line() { screen | grep -q -- "^$1"; }
has_bar() { screen | head -n 1 | grep -qF -- "$1"; }
lacks_text() { ! has_text "$1"; }
# Until the screen holds the text.
wait_for() { poll has_text "$1"; }
# Until a line of the screen begins with the text (not the typed command
# line that mentions it).
wait_line() { poll has_line "$1"; }
# Until row 1 of the screen holds the text.
wait_bar() { poll has_bar "$1"; }
# Until the screen no longer holds the text.
wait_gone() { poll lacks_text "$1"; }
# A left press and release at a 1-based cell, as SGR mouse reports.
click() { # col row
  tm send-keys -t "$session" -l $'\e'"[<0;$1;$2M"
  tm send-keys -t "$session" -l $'\e'"[<0;$1;$2m"
}
