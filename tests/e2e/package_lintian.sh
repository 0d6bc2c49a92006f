#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package passes lintian without an error. Exit 77 (skipped)
# without lintian, cpack or dpkg-deb.
# Usage: bash package_lintian.sh <bin-dir of a configured build>
set -u
bin="$(cd "$1" && pwd)"
build="$(cd "$bin/.." && pwd)"
. "$(dirname "$0")/lib/common.sh"
for tool in lintian cpack dpkg-deb; do
  command -v $tool >/dev/null || { echo "skip: $tool not installed"; exit 77; }
done
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$t/pkg" >"$t/cpack.out" 2>&1
check "cpack -G DEB ends with 0" $?
deb="$(ls "$t"/pkg/hauler_*.deb | head -n 1)"
lintian --fail-on error "$deb" 2>/dev/null | tee "$t/lintian"
rc=${PIPESTATUS[0]}
[ "$rc" -eq 0 ] && ! grep -q '^E:' "$t/lintian"
check "lintian reports no error" $?
exit $fail
