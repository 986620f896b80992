#!/usr/bin/env bash
# scripts/build's frame, from copies of it in clones at folders of their own, with stand-ins for cmake and
# ccache (cmake writes down what it was given and the compiler cache's settings it was run with). Run
# from a clone's top folder by a relative path, as the README says, and with a CDPATH that a shell
# profile may export, it configures the clone it lies in and builds into that clone's build folder. The
# compiler cache counts the paths below the clone relative to the folder it compiles in, from a base
# above the clone whose path holds no $ (ccache reads $NAME there as a variable), the innermost such,
# and leaves the folder it compiles in out of its look-ups: another clone finds what this one compiled.
# A base the caller chose stays.
# Usage: build.sh BUILD_SCRIPT
set -euo pipefail
# Text is read and matched alike in every locale (in a Turkish one the range [a-z] leaves out i).
export LC_ALL=C
build_script=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# quoted WORD: the word in single quotes, as a shell reads it back whatever it holds.
source "${BASH_SOURCE[0]%/*}/quoting.sh"

mkdir -p "$tmp/bin"
{
  echo '#!/usr/bin/env bash'
  echo "record=$(quoted "$tmp/cmake")"
  cat <<'END'
{
  printf '%s\n' "$@"
  echo "CCACHE_BASEDIR=${CCACHE_BASEDIR-(unset)}"
  echo "CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR-(unset)}"
  echo "--"
} >>"$record"
END
} >"$tmp/bin/cmake"
printf '#!/bin/sh\nexit 0\n' >"$tmp/bin/ccache"
chmod +x "$tmp/bin/cmake" "$tmp/bin/ccache"

fail() {
  echo "FAIL: $case_name: $1"
  sed 's/^/    /' "$tmp/output" "$tmp/cmake" 2>/dev/null
  failures=$((failures + 1))
}

# run CASE CLONE [VARIABLE=VALUE ...]: scripts/build copied into CLONE, run there from the top folder by
# a relative path with CDPATH=. and the variables given; the status in $status, the output in
# $tmp/output, what cmake was given in $tmp/cmake.
run() {
  case_name=$1
  clone=$2
  shift 2
  rm -f "$tmp/cmake"
  mkdir -p "$clone/scripts"
  cp "$build_script" "$clone/scripts/build"
  status=0
  (cd "$clone" && env -u CCACHE_BASEDIR -u CCACHE_NOHASHDIR -u CMAKE_CXX_COMPILER_LAUNCHER CDPATH=. \
    PATH="$tmp/bin:$PATH" "$@" bash scripts/build) >"$tmp/output" 2>&1 </dev/null || status=$?
}

# expect_built BASE: cmake configured the clone into its build folder through the compiler cache and
# built it there, the cache counting paths from BASE and leaving the compiling folder out.
expect_built() {
  local calls
  calls=$'\n'$(cat "$tmp/cmake" 2>/dev/null || true)
  if [ "$status" -ne 0 ]; then
    fail "status $status"
  elif [[ $calls != *$'\n-S\n'"$clone"$'\n-B\n'"$clone/build"$'\n'* ]]; then
    fail "it did not configure $clone into $clone/build"
  elif [[ $calls != *$'\n-DCMAKE_CXX_COMPILER_LAUNCHER=ccache\n'* ]]; then
    fail "it did not compile through the compiler cache"
  elif [[ $calls != *$'--build\n'"$clone/build"$'\n'*$'\nCCACHE_BASEDIR='"$1"$'\nCCACHE_NOHASHDIR=true\n--'* ]]; then
    fail "it did not build with the cache's base at $1, leaving the compiling folder out"
  else
    echo "ok: $case_name"
  fi
}

# The base for a clone: the innermost folder above it (or itself) whose path holds no $.
base_of() {
  local base=$1
  while [[ $base == *'$'* ]]; do base=${base%/*}; done
  echo "${base:-/}"
}

clone="$tmp/Bob's Projekte/brindle wück"
run "a clone builds itself, and its compiler cache counts paths from the clone" "$clone"
expect_built "$(base_of "$clone")"

clone="$tmp/x \$HOME (2)/brindlewick"
run "below a folder whose name holds \$, the cache counts paths from the folder above it" "$clone"
expect_built "$(base_of "$tmp")"
[[ $(base_of "$tmp") != *'$'* ]] || fail "the temporary folder holds \$: the base was not checked"

clone="$tmp/plain/brindlewick"
run "a base the caller chose stays" "$clone" CCACHE_BASEDIR="$tmp/chosen" CCACHE_NOHASHDIR=false
calls=$(cat "$tmp/cmake" 2>/dev/null || true)
if [ "$status" -ne 0 ] || [[ $calls != *$'\nCCACHE_BASEDIR='"$tmp/chosen"$'\nCCACHE_NOHASHDIR=false\n'* ]]; then
  fail "the caller's settings were replaced"
else
  echo "ok: $case_name"
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
