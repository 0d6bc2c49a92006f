#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The idle menu, counted: HAULER's main menu in tmux at 80x25 with nothing
# happening. Prints the processor time over 30 s (from /proc/PID/schedstat)
# as a share of one core, the system calls over 20 s (strace -c -p, which
# counts the wake-ups: every poll that returns is one), and the time from
# a key sent to the screen changed, over 20 keys (tmux capture-pane
# polled; its own latency is part of the figure, so it only compares).
#
#   bash bench/idle_menu.sh build/bin
#
# Needs tmux and strace; exits 77 without them.
set -u
bin="$(cd "$1" && pwd)"
for tool in tmux strace; do
  command -v "$tool" >/dev/null || { echo "skip: no $tool"; exit 77; }
done
t=$(mktemp -d)
sock="hauler-idle-$$"
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$t"' EXIT

mkdir -p "$t/C/KX" "$t/C/REM" "$t/C/HAULER"
printf '%s\r\n' KX 'C:\UP' PD0ABC NEE '\' NEE - 0 'C:\REM' 0 NEE '>' x x x x \
  OK NEE 0 '@ % +' $'\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD' '\FILES' \
  >"$t/C/HAULER/NOCALL.KXM"
cat >"$t/run" <<EOF
cd "$t"
exec env HAULER_DRIVE_C="$t/C" KXDIR='C:\\KX' REMDIR='C:\\REM' \
  HAULERDIR='C:\\HAULER' HAULER_CONSOLE=terminal HAULER_DELAYS=off \
  "$bin/hauler"
EOF
tm new-session -d -s idle -x 80 -y 25 \
  "env -i PATH='$PATH' HOME='$t' TERM=xterm-256color LANG=C.UTF-8 \
   bash --norc --noprofile $t/run"
for _ in $(seq 200); do
  tm capture-pane -p -t idle | grep -q "Maak uw" && break
  sleep 0.1
done
pid=$(pgrep -nf "^$bin/hauler\$")
[ -r "/proc/$pid/schedstat" ] || { echo "FAIL: the menu did not start"; exit 1; }
sleep 2

ns() { awk '{print $1}' "/proc/$pid/schedstat"; }
a=$(ns)
sleep 30
b=$(ns)
awk -v d=$((b - a)) 'BEGIN {
  printf "processor: %.2f ms in 30 s, %.4f %% of a core\n", d / 1e6, d / 3e8 }'

timeout -s INT 20 strace -c -f -p "$pid" -o "$t/calls" >/dev/null 2>&1
echo "system calls in 20 s:"
grep -vE '^(-|%|$)' "$t/calls" | grep -v ' total$' |
  awk '{ printf "  %-16s %6d\n", $NF, $4 }'
awk '$NF == "total" { printf "  %-16s %6d (%.1f a second)\n", "total", $4, $4 / 20 }' "$t/calls"

lat=()
for i in $(seq 20); do
  before=$(tm capture-pane -p -e -t idle | head -1 | md5sum)
  key=Right
  [ $((i % 2)) -eq 0 ] && key=Left
  s=$(date +%s%N)
  tm send-keys -t idle "$key"
  while [ "$(tm capture-pane -p -e -t idle | head -1 | md5sum)" = "$before" ]; do :; done
  e=$(date +%s%N)
  lat+=($(((e - s) / 1000)))
  sleep 0.3
done
printf '%s\n' "${lat[@]}" | sort -n | awk '{ a[NR] = $1 } END {
  printf "key to screen: median %.1f ms (min %.1f, max %.1f), 20 keys\n",
    a[int((NR + 1) / 2)] / 1e3, a[1] / 1e3, a[NR] / 1e3 }'
