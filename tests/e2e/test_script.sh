#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/test and scripts/fuzz, run in a copy of the scripts folder with
# cmake, ctest and the fuzzers replaced by stand-ins: the last line counts
# the tests of both builds and the fuzz targets, a failure anywhere makes
# the exit code non-zero (and the later stages still run), and HAULER_JOBS
# limits the jobs of the builds, the tests and the fuzzers.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
src="$here/../../scripts"
. "$here/lib/common.sh"

r="$t/root"
mkdir -p "$r/scripts" "$r/fuzz" "$t/bin"
cp "$src/test" "$src/fuzz" "$r/scripts/"
echo 'hauler_install_deps() { :; }' >"$r/scripts/deps.sh"

# cmake: notes its arguments; a configure of build-asan fails when asked to.
cat >"$t/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$STUB_LOG"
[ "$*" != "${STUB_CMAKE_FAIL:-none}" ] || exit 1
[ "$3" != -B ] || mkdir -p "$4"
exit 0
EOF
# ctest: writes the JUnit file of STUB_CTEST_<dir> (cases "name:status").
cat >"$t/bin/ctest" <<'EOF'
#!/usr/bin/env bash
echo "ctest $* HAULER_JOBS=${HAULER_JOBS:-unset}" >>"$STUB_LOG"
dir="" junit="" rc=0
while [ $# -gt 0 ]; do
  case "$1" in
    --test-dir) dir="$2"; shift ;;
    --output-junit) junit="$2"; shift ;;
  esac
  shift
done
var="STUB_CTEST_${dir//-/_}"
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<testsuite name="x"'
  echo '	tests="9"'
  echo '	>'
  for c in ${!var}; do
    echo "	<testcase name=\"${c%%:*}\" classname=\"x\" time=\"0.1\" status=\"${c#*:}\">"
    echo '		<system-out>status="run"</system-out>'
    echo '	</testcase>'
    [ "${c#*:}" != fail ] || rc=8
  done
  echo '</testsuite>'
} >"$junit"
exit $rc
EOF
chmod +x "$t/bin/cmake" "$t/bin/ctest"
export PATH="$t/bin:$PATH" STUB_LOG="$t/log"

# The fuzzers: three targets; each notes how many run beside it and waits
# (up to a deadline) to see one more than the limit allows.
mkdir -p "$r/build-fuzz/fuzz"
for n in alpha beta gamma; do
  : >"$r/fuzz/$n.cpp"
  cat >"$r/build-fuzz/fuzz/fuzz_$n" <<EOF
#!/usr/bin/env bash
mkdir -p "$t/running"
: >"$t/running/$n"
end=\$((\$(date +%s%N) + 1500000000))
while :; do
  now=\$(ls "$t/running" | wc -l)
  echo "\$now" >>"$t/seen"
  [ "\$now" -le "\$STUB_LIMIT" ] && [ "\$(date +%s%N)" -lt "\$end" ] || break
done
rm -f "$t/running/$n"
echo "stat::number_of_executed_units: 42"
[ "$n" != "\${STUB_FUZZ_FAIL:-none}" ] || { echo "==1==ERROR: stand-in crash"; exit 1; }
exit 0
EOF
  chmod +x "$r/build-fuzz/fuzz/fuzz_$n"
done

run() { # log name; environment before
  : >"$t/log"
  rm -f "$t/seen"
  env "$@" bash "$r/scripts/test" >"$t/out" 2>&1
}

# Everything passes: plain 3 + 1 skipped, sanitizer 2, fuzz 3.
run HAULER_JOBS=2 STUB_LIMIT=2 STUB_CTEST_build="a:run b:run c:run d:notrun" \
  STUB_CTEST_build_asan="a:run b:run"
rc=$?
[ $rc -eq 0 ] && [ "$(tail -n 1 "$t/out")" = "8 passed, 0 failed" ]
ok=$?
check "all pass: exit 0, last line '8 passed, 0 failed' ($(tail -n 1 "$t/out"), $rc)" $ok
grep -q '^(1 skipped' "$t/out"
check "the skipped test is counted apart" $?
[ "$(grep -c -- '--build .* -j2$' "$t/log")" = 3 ] &&
  [ "$(grep -c '^ctest .* -j2 .*HAULER_JOBS=2$' "$t/log")" = 2 ]
check "HAULER_JOBS=2: every build and ctest run with -j2, exported to the tests" $?
[ "$(sort -n "$t/seen" | tail -n 1)" = 2 ]
ok=$?
check "HAULER_JOBS=2: at most two fuzzers at once ($(sort -n "$t/seen" | tail -n 1))" $ok

# A failing test in the first build, a failing fuzz target: the later
# stages still run, the failures add up, the exit code says so.
run HAULER_JOBS=3 STUB_LIMIT=3 STUB_CTEST_build="a:run b:fail" \
  STUB_CTEST_build_asan="a:run b:run" STUB_FUZZ_FAIL=beta
rc=$?
[ $rc -ne 0 ] && [ "$(tail -n 1 "$t/out")" = "5 passed, 2 failed" ] &&
  grep -q '^FAIL fuzz_beta' "$t/out"
ok=$?
check "failures counted over all stages: '5 passed, 2 failed', exit non-zero ($(tail -n 1 "$t/out"), $rc)" $ok
[ "$(sort -n "$t/seen" | tail -n 1)" = 3 ]
check "HAULER_JOBS=3: three fuzzers at once" $?

# The sanitizer build does not configure: one failure, its tests not run.
run HAULER_JOBS=1 STUB_LIMIT=1 STUB_CTEST_build="a:run" \
  STUB_CMAKE_FAIL="-S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHAULER_WERROR=ON -DHAULER_SANITIZE=ON -DHAULER_BENCH=OFF"
rc=$?
[ $rc -ne 0 ] && [ "$(tail -n 1 "$t/out")" = "4 passed, 1 failed" ] &&
  grep -q '^FAIL sanitizer build' "$t/out" && ! grep -q 'build-asan --output' "$t/log"
ok=$?
check "a failed build is one failure ($(tail -n 1 "$t/out"), $rc)" $ok

run HAULER_JOBS=many
[ $? -eq 64 ] && grep -q 'HAULER_JOBS=many' "$t/out"
check "HAULER_JOBS that is no number is refused" $?
exit $fail
