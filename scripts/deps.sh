# SPDX-License-Identifier: GPL-2.0-or-later
# Installs what a fresh machine lacks for building and testing HAULER.
# Sourced by scripts/test and scripts/demo.
hauler_install_deps() {
  local missing=()
  command -v cmake >/dev/null 2>&1 || missing+=(cmake)
  command -v g++ >/dev/null 2>&1 || missing+=(g++)
  command -v make >/dev/null 2>&1 || missing+=(make)
  command -v pkg-config >/dev/null 2>&1 || missing+=(pkg-config)
  command -v tmux >/dev/null 2>&1 || missing+=(tmux)
  command -v faketime >/dev/null 2>&1 || missing+=(faketime)
  command -v strace >/dev/null 2>&1 || missing+=(strace)
  command -v direwolf >/dev/null 2>&1 || missing+=(direwolf) # tests over the air
  command -v clang-format >/dev/null 2>&1 || missing+=(clang-format)
  [ -f /usr/include/ncursesw/ncurses.h ] || [ -f /usr/include/ncurses.h ] ||
    missing+=(libncurses-dev)
  pkg-config --exists ncursesw 2>/dev/null || missing+=(libncurses-dev)
  [ -d /usr/include/gtest ] || missing+=(libgtest-dev googletest)
  [ -d /usr/include/gmock ] || missing+=(libgmock-dev)
  [ -d /usr/include/benchmark ] || missing+=(libbenchmark-dev)
  # The fuzz targets: clang and its libFuzzer runtime.
  command -v clang++ >/dev/null 2>&1 || missing+=(clang)
  # The package and its judges: cpack's dependency list, lintian, groff
  # and man for the man pages.
  command -v dpkg-shlibdeps >/dev/null 2>&1 || missing+=(dpkg-dev)
  command -v lintian >/dev/null 2>&1 || missing+=(lintian)
  command -v groff >/dev/null 2>&1 || missing+=(groff-base)
  command -v man >/dev/null 2>&1 || missing+=(man-db)
  command -v gzip >/dev/null 2>&1 || missing+=(gzip)
  locale -a 2>/dev/null | grep -qi 'c\.utf-\?8' || missing+=(locales)
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  hauler_install_fuzzer
}

# libFuzzer comes with the compiler runtime of the installed clang
# (libclang-rt-14-dev for clang 14).
hauler_install_fuzzer() {
  command -v clang++ >/dev/null 2>&1 || return 0
  local lib
  lib="$(clang++ -print-file-name=libclang_rt.fuzzer-x86_64.a 2>/dev/null)"
  [ -f "$lib" ] && return 0
  local major
  major="$(clang++ -dumpversion | cut -d. -f1)"
  echo "Installing: libclang-rt-$major-dev"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -qq --no-install-recommends "libclang-rt-$major-dev"
}
