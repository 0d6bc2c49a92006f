#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The OVERDRACHT dialogs seen from outside, on the headless console: the
# queue record byte for byte and the host name of the queue file, for
# profile files whose host names are in upper or in lower case.
set -u
bin="$(cd "$1" && pwd)"
. "$(dirname "$0")/lib/common.sh"

# A tree with one KX station whose profile file has the given host name.
tree() { # profile file name
  rm -rf "$t/C"
  mkdir -p "$t/C/KX" "$t/C/REM" "$t/C/HAULER" "$t/C/DATA"
  printf 'x\r\n' >"$t/C/DATA/A.TXT"
  printf '%s\r\n' KX 'C:\UP' PD0ABC NEE '\FILES' NEE - 7 'C:\REM' 3 NEE '>' \
    x x x x '>' NEE 0 '@ % +' $'\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD' '\FILES\' \
    >"$t/C/HAULER/$1"
}
run() { # key script lines
  printf '%s\n' "$@" >"$t/keys"
  rm -f "$t/log"
  (cd "$t/C/DATA" && env HAULER_DRIVE_C="$t/C" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' HAULER_CONSOLE=headless HAULER_KEYS="$t/keys" \
    HAULER_SCREEN_LOG="$t/log" "$bin/hauler" >/dev/null 2>"$t/err")
}
# The only queue file of the data directory has exactly this host name and
# these bytes (given as a printf format).
queue_is() { # host name, printf format of the content
  [ "$(cd "$t/C/HAULER" && ls -- *.EFC *.efc *.Efc 2>/dev/null)" = "$1" ] &&
    cmp -s "$t/C/HAULER/$1" <(printf "$2")
}
logged() { grep -qF -- "$1" "$t/log"; }

cmd=(Right Right Enter Right Enter)    # main bar -> OVERDRACHT -> COMMANDO
dl=(Right Right Enter Right Right Enter) # -> DOWNLOAD
file=(Right Right Enter Enter)         # -> FILE
end=(Esc Esc)

for profile in NOCALL.KXM nocall.kxm; do
  tree "$profile"
  run "${cmd[@]}" '"nocall' Enter '"//par x' Enter Enter '"PAR.TXT' Enter "${end[@]}"
  queue_is NOCALL.EFC 'D//par x|PAR.TXT\r\n'
  check "COMMANDO with $profile queues to NOCALL.EFC" $?

  tree "$profile"
  run "${dl[@]}" '"NOCALL  ' Enter '"\FILES\A.ZIP' Enter "${end[@]}"
  queue_is NOCALL.EFC 'B\\FILES\\A.ZIP|0\r\n'
  check "DOWNLOAD with $profile queues to NOCALL.EFC" $?

  tree "$profile"
  run "${file[@]}" '"no call' Enter Down Enter '"\' Enter '"x' Enter '"j' Enter "${end[@]}"
  queue_is NOCALL.EFC 'CC:\\DATA\\A.TXT||J\r\n'
  check "FILE with $profile queues to NOCALL.EFC" $?
  logged "■ In welke directory bij NOCALL wilt u de file wegschrijven?"
  check "FILE with $profile names the station in upper case" $?
done

exit $fail
