#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The shipped timer, service and cron line: systemd accepts the units, the
# timer and the cron line run at 00:55, 02:55, ..., 22:55 and their comments
# say so, both start the pass with the environment file. Exit 77 (skipped)
# without systemd-analyze.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/lib/common.sh"
ex="$here/../../examples"
command -v systemd-analyze >/dev/null || { echo "skip: no systemd-analyze"; exit 77; }
cp "$ex/systemd/hauler.service" "$ex/systemd/hauler.timer" "$t/"
# The man pages are not installed here: their lookup is not what is judged.
(cd "$t" && timeout 60 systemd-analyze verify ./hauler.service ./hauler.timer) 2>&1 |
  grep -v "Command 'man " >"$t/verify"
[ ! -s "$t/verify" ] || cat "$t/verify"
[ ! -s "$t/verify" ]; check "systemd-analyze verify accepts the units" $?
cal="$(sed -n 's/^OnCalendar=//p' "$t/hauler.timer")"
times="$(systemd-analyze calendar --iterations=12 "$cal" 2>/dev/null |
  grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2} ' | sort -u | tr -d ' ' | tr '\n' ' ')"
[ "$times" = "00:55:00 02:55:00 04:55:00 06:55:00 08:55:00 10:55:00 12:55:00 14:55:00 16:55:00 18:55:00 20:55:00 22:55:00 " ]
check "the timer runs at 00:55, 02:55, ..., 22:55 ($times)" $?
grep -q '^EnvironmentFile=%h/.config/hauler/hauler.env$' "$t/hauler.service" &&
  grep -q 'HAULER.EXE" C' "$t/hauler.service"
check "the service runs hauler C with the environment file" $?
grep -qE '^55 \*/2 \* \* \* .*hauler\.env.*HAULER\.EXE" C' "$ex/cron/hauler.cron"
check "the cron line: 00:55, 02:55, ..., 22:55, the same environment and pass" $?
# What the comments say of those times: five to the odd hours, and never
# the even ones.
for f in "$ex/systemd/hauler.timer" "$ex/cron/hauler.cron"; do
  head -n 4 "$f" | tr '\n' ' ' | sed 's/ # / /g' |
    grep -q '00:55, 02:55, \.\.\., 22:55 (five to the odd hours)' &&
    ! grep -qi 'even hour' "$f"
  ok=$? # before the message's own command substitution resets $?
  check "the comment of $(basename "$f") names the times it runs" $ok
done
exit $fail
