# SPDX-License-Identifier: GPL-2.0-or-later
# Shared start of the tests over the air (tests/e2e/air_*.sh). Source it
# after lib/common.sh with $bin set, passing the script's arguments:
#   . "$here/../air/lib.sh" "$@"
# It runs the script again inside a private network namespace of its own
# (`unshare -n`), where the TNCs' fixed ports are reachable from nowhere
# else; a missing direwolf or faketime, or no way to make a namespace, is
# a skip (77). Then:
#   air_demo DIR           the demo stations (examples/demo, demo-world) with
#                          a download, a send and a command queued at PI8KX
#                          and a file-server download at PI1QZB
#   air_run DIR CMD...     CMD with the environment of that tree
#   air_up DIR [channel.sh options]   two TNCs (PA3XYZ on 8000, the world's
#                          on 8001) and the channel; stopped at the end
#   air_serve DIR [kxsim options]     kxsim serve --agw on the world's TNC
#   air_wait FILE PATTERN SECONDS     polls until FILE holds PATTERN
#   air_state DIR          every file of drive C: and the world with its sum
#   air_leftovers          fails when a process of this test still runs
air="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
command -v direwolf >/dev/null || { echo "skip: direwolf is not installed"; exit 77; }
command -v faketime >/dev/null || { echo "skip: faketime is not installed"; exit 77; }
if ip -o link show 2>/dev/null | grep -qv ': lo:'; then
  if [ -n "${HAULER_AIR_NS:-}" ]; then
    echo "FAIL: still not in a private network namespace" >&2
    exit 1
  fi
  command -v unshare >/dev/null || { echo "skip: no unshare"; exit 77; }
  unshare -n true 2>/dev/null || { echo "skip: cannot make a network namespace"; exit 77; }
  rm -rf "$t"  # the run inside makes its own
  HAULER_AIR_NS=1 exec unshare -n bash "$0" "$@"
fi
ip link set lo up || { echo "skip: cannot bring up lo"; exit 77; }

air_dirs=()
air_pids=()
air_stop() {
  local p d
  for p in "${air_pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${air_pids[@]}"; do wait "$p" 2>/dev/null; done
  for d in "${air_dirs[@]}"; do bash "$air/channel.sh" stop "$d"; done
  air_pids=()
  air_dirs=()
}
trap 'air_stop; [ -n "${KEEP:-}" ] || rm -rf "$t"' EXIT

air_demo() { # dir
  local d="$1" ex="$air/../../examples"
  rm -rf "$d"
  mkdir -p "$d"
  cp -r "$ex/demo/C" "$d/C"
  cp -r "$ex/demo-world" "$d/world"
  mkdir -p "$d/C/HAULER" "$d/C/KX/CAPTURE" "$d/C/SEND"
  cp "$bin/hauler" "$d/C/HAULER/HAULER.EXE"
  printf 'een verbinding, tweede keer\r\n' >"$d/C/SEND/QSO.TXT"
  printf '%s\r\n' 'B\FILES\LOGBOEK.TXT|19' 'CC:\SEND\QSO.TXT|\INCOMING\|J' \
    'D//PAR|C:\KX\CAPTURE\PAR.TXT' >"$d/C/HAULER/PI8KX.EFC"
  printf '%s\r\n' 'BC:\FILES\NETKAART.TXT|19' >"$d/C/HAULER/PI1QZB.EFC"
}

air_run() { # dir cmd...
  local d="$1"
  shift
  # faketime's library comes before a sanitizer's, as kxsim allows for its
  # own children.
  (cd "$d/C" && env HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' HAULER_CONSOLE=headless KXSIM_WORLD="$d/world" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$@")
}

air_up() { # dir, channel.sh options
  local d="$1"
  shift
  air_dirs+=("$d")
  bash "$air/channel.sh" start "$d" --bin "$bin" "$@" PA3XYZ PI8KX >"$d.ports" ||
    die "the TNCs did not start (see $d/tnc-*.log)"
}

air_serve() { # dir, kxsim options
  local d="$1"
  shift
  (cd "$d/C" && exec env HAULER_DRIVE_C="$d/C" KXDIR='C:\KX' REMDIR='C:\REM' \
    HAULERDIR='C:\HAULER' "$bin/kxsim" --world "$d/world" "$@" serve \
    --agw 127.0.0.1:8001 --idle 300 >"$d.serve" 2>&1) &
  air_pids+=($!)
  air_wait "$d.serve" '^on the air at' 15 ||
    die "kxsim serve --agw did not come up: $(cat "$d.serve")"
}

air_wait() { # file pattern seconds
  local deadline=$((SECONDS + $3))
  until grep -q -- "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

air_state() { # dir
  (cd "$1" && find C world -type f ! -name HAULER.EXE -print0 | sort -z |
    xargs -0 sha256sum)
}

air_leftovers() {
  local left
  left="$(ps -eo pid=,args= | grep -F -- "$t" | grep -v grep || true)"
  [ -z "$left" ] || echo "left behind: $left"
  [ -z "$left" ]
}
