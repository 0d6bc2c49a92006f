#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Headless: a key script that is used up ends the run with exit code 9, a
# line on stderr and the last screen in the log, instead of waiting.
set -u
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"
mkdir -p "$t/C/KX" "$t/C/HAULER"
run() { # keys-file or "" , log
  (cd "$t" && timeout 20 env -u REMDIR -u HAULERDIR HAULER_CONSOLE=headless \
    HAULER_DRIVE_C="$t/C" KXDIR='C:\KX' HAULER_KEYS="$1" \
    HAULER_SCREEN_LOG="$2" "$bin/hauler" >"$t/out" 2>"$t/err")
}

# Keys that do not end the message box, then nothing more.
printf '# not the key it waits for\nSpace\n"x\n' >"$t/keys"
run "$t/keys" "$t/log"; rc=$?
[ $rc -eq 9 ]; check "used-up script ends with exit code 9 (got $rc)" $?
grep -q 'key script' "$t/err"; check "and says so on stderr" $?
[ ! -s "$t/out" ]; check "and writes nothing on stdout" $?
tail -n 27 "$t/log" | grep -q 'NIET GEVONDEN'
check "the last snapshot shows the screen it waited on" $?
[ "$(tail -c 2 "$t/log" | od -An -c | tr -d ' ')" = '\n\n' ]
check "the log ends with a whole snapshot" $?

# No key script at all: the menu cannot run; it says so and ends with 64.
run "" "$t/log2"; rc=$?
[ $rc -eq 64 ]; check "no key script ends with exit code 64 (got $rc)" $?
grep -q 'the menu needs a terminal; run `hauler C` for the pass' "$t/err"
check "and says the menu needs a terminal" $?

exit $fail
