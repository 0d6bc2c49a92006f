#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Software TNCs on one simulated radio channel, for the tests over the air.
#
#   channel.sh start DIR [OPTIONS] CALL...   one direwolf per call, joined by
#                                            the radio channel program
#   channel.sh stop DIR                      stops what start started
#
# Options of start: --bin DIR (where radio_channel is; default: beside this
# script's build, or PATH), --baud 9600|1200 (default 9600), --drop P and
# --seed N (drop each transmission with probability P), --cut-after
# SECONDS (the channel goes dead then), --frack S, --retry N.
#
# The TNCs take the fixed AGW ports 8000, 8001, ... (direwolf binds every
# interface and cannot take a free port of its own), so this runs only in
# a private network namespace (`unshare -n`), refuses to start when one of
# its ports is taken, and stop ends only the processes whose ids start
# wrote into DIR/pids. On success start prints one line per TNC:
#   CALL 127.0.0.1:PORT
# and leaves DIR/channel.log (a line per transmission), DIR/tnc-N.log.
# The audio FIFOs lie in /tmp/dwXXXXXX (direwolf takes only short device
# names); stop removes them.
set -u
here="$(cd "$(dirname "$0")" && pwd)"

usage() {
  sed -n '3,19p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 64
}

port_taken() { # port
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# The process still is the one start began: its command line names DIR.
ours() { # pid dir
  [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -qF -- "$2"
}

stop() { # dir
  local dir="$1" pid
  [ -f "$dir/pids" ] || return 0
  while read -r pid; do
    ours "$pid" "$dir" && kill "$pid" 2>/dev/null
  done <"$dir/pids"
  # Poll until they are gone (at most about 5 s), then make sure.
  for _ in $(seq 50); do
    local alive=0
    while read -r pid; do ours "$pid" "$dir" && alive=1; done <"$dir/pids"
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  while read -r pid; do
    ours "$pid" "$dir" && kill -9 "$pid" 2>/dev/null
  done <"$dir/pids"
  rm -f "$dir/pids"
  if [ -f "$dir/fifos" ]; then
    local fifo
    fifo="$(cat "$dir/fifos")"
    case "$fifo" in /tmp/dw*) rm -f "$fifo"/tx.* "$fifo"/rx.* && rmdir "$fifo" ;; esac
    rm -f "$dir/fifos"
  fi
}

start() {
  local dir="$1"
  shift
  local bin="" baud=9600 drop=0 seed=1 cut="" frack=1 retry=3
  local calls=()
  while [ $# -gt 0 ]; do
    case "$1" in
    --bin) bin="$2"; shift 2 ;;
    --baud) baud="$2"; shift 2 ;;
    --drop) drop="$2"; shift 2 ;;
    --seed) seed="$2"; shift 2 ;;
    --cut-after) cut="$2"; shift 2 ;;
    --frack) frack="$2"; shift 2 ;;
    --retry) retry="$2"; shift 2 ;;
    --*) usage ;;
    *) calls+=("$1"); shift ;;
    esac
  done
  [ "${#calls[@]}" -ge 2 ] || usage
  case "$baud" in 9600 | 1200) ;; *) echo "channel.sh: --baud 9600 or 1200" >&2; exit 64 ;; esac
  command -v direwolf >/dev/null || { echo "channel.sh: direwolf is not installed" >&2; exit 77; }
  local channel="${bin:+$bin/}radio_channel"
  [ -n "$bin" ] || channel="$(command -v radio_channel || true)"
  [ -x "$channel" ] || { echo "channel.sh: no radio_channel program ($channel)" >&2; exit 2; }
  # A private namespace has no interface but the loopback one: nothing the
  # TNCs bind can be reached from outside.
  if ip -o link show | grep -qv ': lo:'; then
    echo "channel.sh: not in a private network namespace; run it under unshare -n" >&2
    exit 2
  fi
  ip link set lo up 2>/dev/null || true
  local i port
  for i in "${!calls[@]}"; do
    port=$((8000 + i))
    if port_taken "$port"; then
      echo "channel.sh: port $port is taken; not starting" >&2
      exit 2
    fi
  done
  [ -f "$dir/pids" ] && { echo "channel.sh: $dir holds a running channel" >&2; exit 2; }
  mkdir -p "$dir"
  : >"$dir/pids"
  # direwolf cuts its audio device names at 29 characters: the FIFOs go
  # into a folder with a short name.
  local fifo
  fifo="$(mktemp -d /tmp/dwXXXXXX)" || exit 2
  echo "$fifo" >"$dir/fifos"
  local pairs=()
  for i in "${!calls[@]}"; do
    mkfifo "$fifo/tx.$i" "$fifo/rx.$i"
    pairs+=("$fifo/tx.$i:$fifo/rx.$i")
  done
  local args=(--rate 48000 --drop "$drop" --seed "$seed" --log "$dir/channel.log")
  [ -n "$cut" ] && args+=(--cut-after "$cut")
  "$channel" "${args[@]}" "${pairs[@]}" </dev/null >"$dir/channel.out" 2>&1 &
  echo $! >>"$dir/pids"
  local txdelay=5
  [ "$baud" = 1200 ] && txdelay=10
  for i in "${!calls[@]}"; do
    port=$((8000 + i))
    cat >"$dir/tnc-$i.conf" <<EOF
ADEVICE stdin file:$fifo/tx.$i
ARATE 48000
ACHANNELS 1
CHANNEL 0
MYCALL ${calls[$i]}
MODEM $baud
TXDELAY $txdelay
TXTAIL 1
PERSIST 255
SLOTTIME 1
DWAIT 0
FRACK $frack
RETRY $retry
AGWPORT $port
KISSPORT 0
EOF
    direwolf -t 0 -q hd -c "$dir/tnc-$i.conf" <"$fifo/rx.$i" >"$dir/tnc-$i.log" 2>&1 &
    echo $! >>"$dir/pids"
  done
  # Ready when every AGW port answers (a deadline, not a fixed sleep).
  local deadline=$((SECONDS + 15)) up
  while :; do
    up=0
    for i in "${!calls[@]}"; do port_taken $((8000 + i)) && up=$((up + 1)); done
    [ "$up" = "${#calls[@]}" ] && break
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "channel.sh: the TNCs did not come up; see $dir/tnc-*.log" >&2
      stop "$dir"
      exit 2
    fi
    sleep 0.1
  done
  for i in "${!calls[@]}"; do echo "${calls[$i]} 127.0.0.1:$((8000 + i))"; done
}

case "${1:-}" in
start) [ $# -ge 2 ] || usage; shift; start "$@" ;;
stop) [ $# -eq 2 ] || usage; stop "$2" ;;
*) usage ;;
esac
