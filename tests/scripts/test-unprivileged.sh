#!/usr/bin/env bash
# scripts/test-unprivileged's own checks, without running a test as another user.
#   find:  which executables must hold permission tests, in a made-up build folder: its list of test
#          executables, their sources, and executables that answer --gtest_list_tests; a copy of that
#          folder is read for its own executables.
#   count: its count of a run from the reports and exit statuses the run leaves, put together from the
#          GoogleTest reports in reports/.
# Each case names what the script must print; a case that must fail fails with it. The cases run the
# script in the locale given, C by default; tr_TR.UTF-8, in which a range like [a-z] leaves out i, is
# compiled here from the locales package's sources into a folder of the check's own.
# Usage: test-unprivileged.sh find|count SCRIPT [C|tr_TR.UTF-8]
set -euo pipefail
# A CDPATH exported by the caller's shell profile makes cd look for a relative folder there and print the
# folder it enters, into whatever reads this script's output: here cd goes only where it is told.
unset CDPATH
# Text is read and matched alike in every locale (in a Turkish one the range [a-z] leaves out i).
export LC_ALL=C
mode=$1
script=$2
locale=${3:-C}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The script under test, in the locale of the cases being run.
run_script() { LOCPATH="$tmp/locales" LC_ALL=$locale "$script" "$@"; }
# run_script_in FOLDER ARG...: the script run from FOLDER with CDPATH=. exported.
run_script_in() (
  cd "$1"
  shift
  export CDPATH=.
  run_script "$@"
)

# expect CASE STATUS TEXT COMMAND...: COMMAND ends with STATUS (0, or 1 for any failure) and prints
# TEXT (stdout or stderr).
expect() {
  local name=$1 want=$2 text=$3
  shift 3
  local status=0
  "$@" >"$tmp/output" 2>&1 || status=$?
  if [ "$want" -eq 0 ] && [ "$status" -ne 0 ]; then
    echo "FAIL: $name ($locale): failed (status $status)"
  elif [ "$want" -ne 0 ] && [ "$status" -eq 0 ]; then
    echo "FAIL: $name ($locale): passed"
  elif ! grep -qF -- "$text" "$tmp/output"; then
    echo "FAIL: $name ($locale): does not say \"$text\""
  else
    echo "ok: $name ($locale)"
    return 0
  fi
  sed 's/^/    /' "$tmp/output"
  failures=$((failures + 1))
}

# A made-up build folder with three test executables: test_a and test_b define permission suites (a
# TEST_F, and a TEST_P that an instantiation names "Rows/..."), test_c none.
make_build() {
  local build=$tmp/build
  rm -rf "$build" "$tmp/sources"
  mkdir -p "$build/tests" "$build/bin/data" "$tmp/sources"
  : >"$build/bin/data/pack0.pak"
  cat >"$tmp/sources/ATest.cpp" <<'EOF'
TEST_F(ATest, Opens) {}
using APermissionsTest = ATest;
TEST_F(APermissionsTest, AClosedFileIsNotRead) {}
EOF
  cat >"$tmp/sources/BTest.cpp" <<'EOF'
TEST_P(BPermissionsTest, AFolderThatCannotBeSearched) {}
INSTANTIATE_TEST_SUITE_P(Rows, BPermissionsTest, ::testing::Values(1, 2));
EOF
  cat >"$tmp/sources/CTest.cpp" <<'EOF'
TEST(CTest, Counts) {}
EOF
  listing test_a "APermissionsTest." "  AClosedFileIsNotRead"
  listing test_b "Rows/BPermissionsTest." "  AFolderThatCannotBeSearched/0  # GetParam() = 1" \
    "  AFolderThatCannotBeSearched/1  # GetParam() = 2"
  listing test_c
  printf '# name\ttest time limit (s)\tpath\tsource files\n' >"$build/tests/test-executables.txt"
  for name in a b c; do
    printf 'test_%s\t30\ttests/test_%s\t%s\n' "$name" "$name" \
      "$tmp/sources/${name^^}Test.cpp" >>"$build/tests/test-executables.txt"
  done
}

# listing NAME LINE...: a test executable of the made-up build that lists those lines, as gtest lists
# the permission tests (under their filter), after the line gtest_main adds.
listing() {
  local exe=$tmp/build/tests/$1
  shift
  {
    echo '#!/bin/sh'
    echo "echo 'Running main() from gtest_main.cc'"
    for line in "$@"; do echo "echo '$line'"; done
  } >"$exe"
  chmod 755 "$exe"
}

# The last --find printed both made-up executables with their limits; the argument tells the case.
expect_both_found() {
  if [ "$(cat "$tmp/output")" != "$(printf 'test_a 90\ntest_b 120')" ]; then
    echo "FAIL: the executables to run$1 ($locale) are not test_a (90 s) and test_b (120 s):"
    sed 's/^/    /' "$tmp/output"
    failures=$((failures + 1))
  fi
}

find_cases() {
  local build=$tmp/build
  make_build
  # Each within the sum of its permission tests' limits and a minute.
  expect "both executables that hold permission tests are run" 0 "test_a" run_script --find "$build"
  expect_both_found ""
  # As the README runs it: from the folder that holds the build folder, named by a relative path, by a
  # shell whose profile exports CDPATH (cd then prints the folder it enters).
  expect "a build folder named by a relative path, with CDPATH set" 0 "test_a" \
    run_script_in "$tmp" --find build
  expect_both_found " by a relative path"

  make_build
  rm "$build/tests/test_b"
  expect "an executable missing from the build" 1 \
    "test_b is missing from the build folder $build (no tests/test_b there); its sources define BPermissionsTest" \
    run_script --find "$build"

  # A build folder copied elsewhere (to be run where another user can reach it, say) is read for its
  # own executables, whatever the folder it was built in still holds.
  make_build
  rm -rf "$tmp/copy"
  cp -a "$build" "$tmp/copy"
  rm "$tmp/copy/tests/test_b"
  expect "an executable missing from a copy of the build folder" 1 \
    "test_b is missing from the build folder $tmp/copy (no tests/test_b there)" run_script --find "$tmp/copy"
  make_build
  rm -rf "$tmp/copy"
  cp -a "$build" "$tmp/copy"
  listing test_a
  rm "$build/tests/test_b"
  expect "a copy of the build folder that has every executable" 0 "test_a" run_script --find "$tmp/copy"
  expect_both_found " from the copy"
  # A list that names the executables by full paths, in the folder the copy was made from.
  make_build
  rm -rf "$tmp/copy"
  cp -a "$build" "$tmp/copy"
  # Each path made full (the folder's path is text: no sed replacement, in which & or # would count).
  BUILD=$build awk 'BEGIN { FS = OFS = "\t" } !/^#/ { $3 = ENVIRON["BUILD"] "/" $3 } { print }' \
    "$build/tests/test-executables.txt" >"$tmp/copy/tests/test-executables.txt"
  rm "$tmp/copy/tests/test_b"
  expect "a list naming the executables of another build folder" 1 \
    "test_b is listed by its full path $build/tests/test_b, not by its path within $tmp/copy" \
    run_script --find "$tmp/copy"

  make_build
  listing test_a
  expect "an executable built before its permission suite was written" 1 \
    "test_a does not hold APermissionsTest, which its sources define" run_script --find "$build"

  # Suites that the search of the sources misses (made by a macro, say) would go unnoticed when their
  # executable goes missing.
  make_build
  listing test_a "APermissionsTest." "  AClosedFileIsNotRead" "MadePermissionsTest." "  ByAMacro"
  expect "a permission suite not found in the sources" 1 \
    "test_a holds MadePermissionsTest, which is not found in its sources" run_script --find "$build"
  make_build
  listing test_c "MadePermissionsTest." "  ByAMacro"
  expect "a permission suite not found in the sources of an executable without others" 1 \
    "test_c holds MadePermissionsTest, which is not found in its sources" run_script --find "$build"

  make_build
  rm "$build/bin/data/pack0.pak"
  expect "no data pack" 1 "No data pack at $build/bin/data/pack0.pak" run_script --find "$build"

  make_build
  sed -i 's/PermissionsTest/Test/' "$tmp/sources/ATest.cpp" "$tmp/sources/BTest.cpp"
  listing test_a
  listing test_b
  expect "no permission test at all" 1 "No permission test (a suite named *PermissionsTest)" \
    run_script --find "$build"

  make_build
  rm "$build/tests/test-executables.txt"
  expect "a build folder without the list" 1 "No list of the test executables" run_script --find "$build"
}

# count CASE STATUS TEXT FRAMEWORK GAME: the reports of test_framework and test_game, each REPORT:STATUS
# (a file of reports/ or - for none, and the exit status or - for none).
count() {
  local name=$1 want=$2 text=$3
  shift 3
  local reports=$tmp/reports exe entry
  rm -rf "$reports"
  mkdir -p "$reports"
  for exe in test_framework test_game; do
    entry=$1
    shift
    [ "${entry%:*}" = - ] || cp "$here/reports/${entry%:*}" "$reports/$exe.xml"
    [ "${entry##*:}" = - ] || echo "${entry##*:}" >"$reports/$exe.status"
  done
  expect "$name" "$want" "$text" run_script --count "$reports" test_framework test_game
  if ! tail -n 1 "$tmp/output" | grep -q '^Permission tests as an unprivileged user: [0-9]* passed, '; then
    echo "FAIL: $name ($locale): the last line is not the count"
    failures=$((failures + 1))
  fi
}

count_cases() {
  count "every test passed or was skipped" 0 \
    "Permission tests as an unprivileged user: 3 passed, 1 skipped, 0 failed" \
    framework-passed.xml:0 game-passed-and-skipped.xml:0
  count "a test that did not run" 1 \
    "did not run (a disabled test?): GameStartPermissionsTest.DISABLED_APlayersFolderThatCanBeRead" \
    framework-passed.xml:0 game-not-run.xml:0
  count "every test skipped" 1 "Every permission test was skipped" \
    framework-skipped.xml:0 game-skipped.xml:0
  count "an executable that left no report" 1 "test_game left no report (exit status 0)" \
    framework-passed.xml:0 -:0
  count "a failure" 1 "failed: GameStartPermissionsTest.UnreadableSavesAndASaveFailedOnTheWayToTheMainMenuAreTold" \
    framework-passed.xml:0 game-failed.xml:1
  count "a crash after every test passed" 1 \
    "test_game ended with status 134 without a failure in its report" \
    framework-passed.xml:0 game-passed-and-skipped.xml:134
  count "an executable stopped at its time limit" 1 "test_game ran past its time limit" \
    framework-passed.xml:0 -:124
  count "an executable that left no exit status" 1 "test_game left no exit status" \
    framework-passed.xml:0 game-passed-and-skipped.xml:-
  count "a failure is counted once" 1 "2 passed, 0 skipped, 1 failed" \
    framework-passed.xml:0 game-failed.xml:1
}

case $mode in
  find) cases=find_cases ;;
  count) cases=count_cases ;;
  *)
    echo "Usage: $0 find|count SCRIPT [C|tr_TR.UTF-8]" >&2
    exit 2
    ;;
esac
case $locale in
  C) ;;
  tr_TR.UTF-8)
    mkdir -p "$tmp/locales"
    if ! localedef -i tr_TR -f UTF-8 "$tmp/locales/$locale" >"$tmp/output" 2>&1; then
      echo "FAIL: the Turkish locale cannot be compiled (the locales package: scripts/install-deps test)"
      sed 's/^/    /' "$tmp/output"
      exit 1
    fi
    if LOCPATH="$tmp/locales" LC_ALL=$locale grep -qE '^[a-z]$' <<<i; then
      echo "FAIL: the Turkish locale is not in force: its [a-z] holds i"
      exit 1
    fi
    ;;
  *)
    echo "Usage: $0 find|count SCRIPT [C|tr_TR.UTF-8]" >&2
    exit 2
    ;;
esac
$cases
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
