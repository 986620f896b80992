#!/usr/bin/env bash
# What scripts/play and scripts/test ask the package manager for, with stand-ins for the package tools:
# dpkg-query answers from a made-up list of the packages the machine lacks (all of them, or a few), apt-get writes down what it is asked and fails to install (so the command stops there), and id
# answers the user id the case gives. The commands run from a copy of the scripts folder whose build
# script only writes down that it was called.
# Usage: install-deps.sh SCRIPTS_DIR
set -euo pipefail
# Text is read and matched alike in every locale (in a Turkish one the range [a-z] leaves out i).
export LC_ALL=C
scripts=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The window managers and the X server that only the tests use.
test_only=(openbox i3-wm xvfb xauth x11-utils clang libclang-rt-14-dev clang-format locales desktop-file-utils
  libglib2.0-bin procps)
# A few that building the game, its data and playing need.
needed=(build-essential cmake libsdl2-dev libgl1-mesa-dri libgtest-dev fontconfig librsvg2-bin sox
  vorbis-tools mate-backgrounds xfonts-base)

# quoted WORD: the word in single quotes, as a shell reads it back whatever it holds.
source "${BASH_SOURCE[0]%/*}/quoting.sh"

# stand_in FILE: writes the stand-in FILE, a shell script, from standard input after a line that sets
# tmp to this check's folder, whose path is text there whatever it holds.
stand_in() {
  {
    echo '#!/bin/sh'
    echo "tmp=$(quoted "$tmp")"
    cat
  } >"$1"
  chmod +x "$1"
}

mkdir -p "$tmp/bin" "$tmp/copy/scripts"
cp "$scripts"/install-deps "$scripts"/play "$scripts"/test "$tmp/copy/scripts/"
stand_in "$tmp/copy/scripts/build" <<'END'
echo built >>"$tmp/built"
exit 1
END
stand_in "$tmp/bin/dpkg-query" <<'END'
# dpkg-query -W -f=FORMAT PACKAGE... (the format: package, blank, status)
shift 2
status=0
for package; do
  found=1
  while read -r absent; do
    [ "$absent" = ALL ] || [ "$absent" = "$package" ] && found=0
  done <"$tmp/absent"
  if [ $found = 1 ]; then
    echo "$package install ok installed"
  else
    echo "dpkg-query: no packages found matching $package" >&2
    status=1
  fi
done
exit $status
END
stand_in "$tmp/bin/apt-get" <<'END'
echo "$*" >>"$tmp/apt-get"
[ "$1" = update ] && exit 0
echo "E: made-up apt-get installs nothing" >&2
exit 100
END
stand_in "$tmp/bin/id" <<'END'
read -r uid <"$tmp/uid"
echo "$uid"
END
chmod +x "$tmp/copy/scripts"/*

# The packages a run asked for: from the apt-get install line it ran as root, or from the line it
# told an ordinary user to run.
asked() {
  { grep -h -oE 'install .*' "$tmp/apt-get" "$tmp/output" 2>/dev/null || true; } | tr ' ' '\n' |
    { grep -vE '^(install|-.*|.*::.*|)$' || true; } | sort -u
}

# run CASE UID ABSENT COMMAND...: runs COMMAND from the copy as user UID on a machine that lacks the
# packages ABSENT (space-separated; ALL for every package); leaves its output in $tmp/output and its status in $status.
run() {
  local name=$1
  case_name=$name
  echo "$2" >"$tmp/uid"
  tr ' ' '\n' <<<"$3" >"$tmp/absent"
  shift 3
  rm -f "$tmp/apt-get" "$tmp/built"
  status=0
  PATH="$tmp/bin:$PATH" INSTALL_DEPS_LOCK_WAIT=0 "$@" >"$tmp/output" 2>&1 </dev/null || status=$?
}

fail() {
  echo "FAIL: $case_name: $1"
  sed 's/^/    /' "$tmp/output"
  failures=$((failures + 1))
}

# check_asks WANTED UNWANTED: the run failed before building, having asked for every package of
# WANTED and none of UNWANTED (names separated by spaces).
check_asks() {
  local list package problems=0
  list=$(asked)
  [ "$status" -ne 0 ] || { fail "succeeded, though nothing could be installed"; return; }
  [ ! -f "$tmp/built" ] || { fail "went on to build, though nothing could be installed"; return; }
  for package in $1; do
    grep -qxF "$package" <<<"$list" || { fail "does not ask for $package"; problems=1; }
  done
  for package in $2; do
    grep -qxF "$package" <<<"$list" && { fail "asks for $package"; problems=1; }
  done
  [ "$problems" -eq 0 ] && echo "ok: $case_name"
  return 0
}

copy=$tmp/copy/scripts
for uid in 0 1000; do
  who=$([ "$uid" -eq 0 ] && echo "root" || echo "an ordinary user")
  run "scripts/play as $who" "$uid" ALL "$copy/play"
  check_asks "${needed[*]}" "${test_only[*]}"
  run "scripts/test as $who" "$uid" ALL "$copy/test"
  check_asks "${needed[*]} ${test_only[*]}" ""
done

# As the README runs them: by a path relative to the clone's top folder, from a shell whose profile
# exports CDPATH (cd then prints the folder it enters).
run "scripts/play by a relative path, with CDPATH set" 0 ALL env -C "$tmp/copy" CDPATH=. scripts/play
check_asks "${needed[*]}" "${test_only[*]}"
run "scripts/test by a relative path, with CDPATH set" 0 ALL env -C "$tmp/copy" CDPATH=. scripts/test
check_asks "${needed[*]} ${test_only[*]}" ""

run "an ordinary user is told the line to run as root" 1000 ALL "$copy/install-deps" play
if [ "$status" -eq 0 ] || ! grep -qF "apt-get update && apt-get install -y build-essential" "$tmp/output"; then
  fail "does not say which apt-get line to run"
elif [ -f "$tmp/apt-get" ]; then
  fail "ran apt-get without root"
else
  echo "ok: $case_name"
fi

run "only the missing packages are asked for" 0 "build-essential openbox xauth" "$copy/install-deps" test
check_asks "build-essential openbox xauth" "cmake libsdl2-dev xvfb"

# A machine with everything but what only the tests use: scripts/play asks for nothing and builds.
run "scripts/play on a machine without the tests' packages" 0 "${test_only[*]}" "$copy/play"
if [ -f "$tmp/apt-get" ]; then
  fail "asked apt-get: $(cat "$tmp/apt-get")"
elif [ ! -f "$tmp/built" ]; then
  fail "did not go on to build"
else
  echo "ok: $case_name"
fi

run "an unknown set is refused" 0 ALL "$copy/install-deps" everything
if [ "$status" -ne 2 ] || ! grep -qF "usage:" "$tmp/output" || [ -f "$tmp/apt-get" ]; then
  fail "not refused with its usage (status $status)"
else
  echo "ok: $case_name"
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
