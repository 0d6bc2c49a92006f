#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# `cmake --install` into a scratch root and `cpack -G DEB`: the installed
# tree, the package's file list, hauler --version and its help file from
# the unpacked package, the man pages through man -l.
# Usage: bash install_package.sh <bin-dir of a configured build>
set -u
bin="$(cd "$1" && pwd)"
build="$(cd "$bin/.." && pwd)"
. "$(dirname "$0")/lib/common.sh"

want=(
  usr/bin/hauler usr/bin/argecho usr/bin/hauler-setup usr/bin/hauler-jobs
  usr/bin/kxsim
  usr/share/hauler/HAULER.HLP
  usr/share/man/man1/hauler.1.gz usr/share/man/man1/argecho.1.gz
  usr/share/man/man1/hauler-setup.1.gz usr/share/man/man5/hauler-files.5.gz
  usr/share/man/man1/hauler-jobs.1.gz usr/share/man/man1/kxsim.1.gz
  usr/share/doc/hauler/README.md usr/share/doc/hauler/HAULER-JOBS.md
  usr/share/doc/hauler/copyright
  usr/share/doc/hauler/changelog.gz
  usr/share/doc/hauler/examples/hauler.env
  usr/share/doc/hauler/examples/cron/hauler.cron
  usr/share/doc/hauler/examples/systemd/hauler.service
  usr/share/doc/hauler/examples/systemd/hauler.timer
  usr/share/doc/hauler/examples/demo/C/HAULER/PI8KX.KXM
)
has_all() { # listing file: every wanted path in it
  local f missing=0
  for f in "${want[@]}"; do
    grep -qx "$f" "$1" || { echo "  missing $f"; missing=1; }
  done
  return $missing
}

# --- cmake --install into a scratch root --------------------------------
DESTDIR="$t/root" cmake --install "$build" --prefix /usr >"$t/install.out" 2>&1
check "cmake --install ends with 0" $?
(cd "$t/root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$t/tree"
has_all "$t/tree"; check "the installed tree holds programs, help, man pages, docs" $?
[ -x "$t/root/usr/bin/hauler" ] && [ -x "$t/root/usr/bin/hauler-setup" ]
check "the programs are executable" $?

# --- the Debian package ----------------------------------------------------
if command -v cpack >/dev/null && command -v dpkg-deb >/dev/null; then
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$t/pkg" >"$t/cpack.out" 2>&1
  check "cpack -G DEB ends with 0" $?
  deb="$(ls "$t"/pkg/hauler_*.deb 2>/dev/null | head -n 1)"
  [ -n "$deb" ]; check "a hauler_*.deb" $?
  dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' | grep -v '/$' | sort >"$t/list"
  has_all "$t/list"; check "the package's file list" $?
  dpkg-deb -f "$deb" Package Version Depends >"$t/fields"
  grep -q '^Version: 3.00$' "$t/fields" && grep -q 'libncursesw6' "$t/fields"
  check "package version and dependencies" $?
  dpkg-deb -x "$deb" "$t/unpacked"
  [ "$("$t/unpacked/usr/bin/hauler" --version)" = "hauler 3.00" ]
  check "hauler --version from the unpacked package" $?
  for prog in hauler-jobs kxsim; do
    "$t/unpacked/usr/bin/$prog" --version | grep -q ' 3\.00' &&
      "$t/unpacked/usr/bin/$prog" --help | grep -q "$prog"
    check "$prog --version and --help from the unpacked package" $?
  done

  # The unpacked program finds its help file in ../share/hauler.
  mkdir -p "$t/C/KX" "$t/C/REM"
  printf 'Enter\n' >"$t/keys"
  (cd "$t" && env HAULER_CONSOLE=headless HAULER_DRIVE_C="$t/C" KXDIR='C:\KX' \
    REMDIR='C:\REM' HAULER_KEYS="$t/keys" HAULER_SCREEN_LOG="$t/screen" \
    "$t/unpacked/usr/bin/hauler" >/dev/null 2>&1)
  [ -s "$t/screen" ] && ! grep -q 'niet Gevonden' "$t/screen"
  check "the unpacked hauler finds HAULER.HLP" $?

  # The installed set-up script takes the program and its help file from
  # the installed places.
  "$t/unpacked/usr/bin/hauler-setup" --hauler "$t/unpacked/usr/bin/hauler" \
    "$t/own" PI8KX:KX >/dev/null 2>&1 &&
    cmp -s "$t/own/C/HAULER/HAULER.HLP" "$t/unpacked/usr/share/hauler/HAULER.HLP" &&
    [ -x "$t/own/C/HAULER/HAULER.EXE" ] && [ -f "$t/own/C/HAULER/PI8KX.KXM" ]
  check "the unpacked hauler-setup lays out a tree with program and help" $?

  for page in man1/hauler.1 man1/argecho.1 man1/hauler-setup.1 man5/hauler-files.5 \
    man1/hauler-jobs.1 man1/kxsim.1; do
    if command -v man >/dev/null; then
      out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$t/unpacked/usr/share/man/$page.gz" 2>&1 >/dev/null)"
      [ -z "$out" ] && LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$t/unpacked/usr/share/man/$page.gz" 2>/dev/null |
        grep -q '^NAME'
      check "man -l $page: formats without a complaint" $?
    fi
  done
else
  echo "skip the package (cpack or dpkg-deb missing)"
fi
exit $fail
