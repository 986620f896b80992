#!/usr/bin/env bash
# .ci/run's own frame, from a copy whose package installer, test script, git and clang-format are
# stand-ins that write down what they were asked (git clones by copying), run as the README says, from
# the copy's top folder by a relative path (here with a CDPATH that a shell profile may export): the
# packages come first, every check runs in a clone at a folder named as users' folders are named, with a
# TMPDIR named like one and 150 bytes long, and a phase that leaves anything in that TMPDIR or in the
# folder of /dev/shm the run hands down fails the run; what another program keeps in /dev/shm fails none.
# Several copies of this check may run at once.
# Usage: ci-run.sh CI_RUN
set -euo pipefail
# Text is read and matched alike in every locale (in a Turkish one the range [a-z] leaves out i).
export LC_ALL=C
ci_run=$1
tmp=$(mktemp -d)
# Another program's entry in /dev/shm, made while a phase runs and kept through the rest of the run.
other_shm=/dev/shm/brindlewick-ci-check-other-$$
trap 'rm -rf "$tmp" "$other_shm"' EXIT
failures=0

# quoted WORD: the word in single quotes, as a shell reads it back whatever it holds.
source "${BASH_SOURCE[0]%/*}/quoting.sh"

fail() {
  echo "FAIL: $case_name: $1"
  sed 's/^/    /' "$tmp/output"
  failures=$((failures + 1))
}

# run CASE TEST_SCRIPT: a fresh copy of .ci/run whose scripts/test runs the shell text TEST_SCRIPT after
# writing down its folder, TMPDIR and the folder in /dev/shm handed down to it; leaves the output in
# $tmp/output, the status in $status and the stand-ins' record in $tmp/ran.
run() {
  case_name=$1
  local top=$tmp/checkout
  rm -rf "$top" "$tmp/ran"
  mkdir -p "$top/.ci" "$top/scripts" "$top/bin"
  cp "$ci_run" "$top/.ci/run"
  # The stand-ins name this check's folder in single quotes: its path is text there, whatever it holds.
  for stand_in in scripts/install-deps scripts/test-unprivileged bin/clang-format; do
    printf '#!/bin/sh\necho "%s $*" >>%s/ran\n' "${stand_in#*/}" "$(quoted "$tmp")" >"$top/$stand_in"
  done
  {
    echo '#!/usr/bin/env bash'
    echo "tmp=$(quoted "$tmp")"
    cat <<'END'
echo "test $*" >>"$tmp/ran"
pwd >"$tmp/folder"
echo "$TMPDIR" >"$tmp/tmpdir"
echo "${BRINDLEWICK_SHM_DIR:-}" >"$tmp/shm"
END
    echo "$2"
  } >"$top/scripts/test"
  cat >"$top/bin/git" <<END
#!/usr/bin/env bash
case \$1 in
clone) mkdir -p "\$4" && tar -C "\$3" --exclude=./.ci-run -cf - . | tar -C "\$4" -xf - ;;
-C) echo 0123abc ;;
ls-files) printf 'source.cpp\\0' ;;
esac
END
  chmod +x "$top/scripts"/* "$top/bin"/*
  # The caller's own TMPDIR is one of this check's: what a stand-in writes goes nowhere else, whatever
  # .ci/run does with it.
  rm -rf "$tmp/callers"
  mkdir -p "$tmp/callers"
  status=0
  (cd "$top" && CDPATH=. PATH="$top/bin:$PATH" TMPDIR="$tmp/callers" env -u BRINDLEWICK_CI_CLONE bash .ci/run) \
    >"$tmp/output" 2>&1 </dev/null || status=$?
  handed_shm=$(cat "$tmp/shm" 2>/dev/null || true)
}

# shm_kept: the folder in /dev/shm that the run handed down, when it is still there after the run.
shm_kept() {
  [ -n "$handed_shm" ] && [ -e "$handed_shm" ]
}

run ".ci/run installs the tests' packages before it checks the format" "exit 1"
if [ "$(head -n 1 "$tmp/ran" 2>/dev/null)" != "install-deps test" ] || ! grep -q "^clang-format " "$tmp/ran" 2>/dev/null; then
  fail "ran, in this order: $(tr '\n' ';' <"$tmp/ran" 2>/dev/null)"
elif [ "$status" -eq 0 ]; then
  fail "passed, though its tests failed"
else
  echo "ok: $case_name"
fi

run "the checks run in a clone at a folder named as users' folders are, with such a TMPDIR, a long one" "exit 1"
folder=$(cat "$tmp/folder" 2>/dev/null || true)
tmpdir=$(cat "$tmp/tmpdir" 2>/dev/null || true)
problems=""
for part in " " "'" "(" ")" "[" "]" "+" "&" "\$" "é"; do
  [[ "$folder" == *"$part"* ]] || problems+=" the clone's folder has no $part;"
done
for part in " " "(" ")" "[" "]" "+" "&" "\$" "é"; do
  [[ "$tmpdir" == *"$part"* ]] || problems+=" TMPDIR has no $part;"
done
[ -f "$folder/.ci/run" ] || problems+=" the tests did not run in a clone ($folder);"
# As long a TMPDIR as the tests stand, so that a test counting on a short one fails in CI.
[ "$(printf %s "$tmpdir" | wc -c)" -ge 150 ] || problems+=" TMPDIR ($tmpdir) is shorter than 150 bytes;"
case $tmpdir in "$tmp/checkout/.ci-run/"*) ;; *) problems+=" TMPDIR ($tmpdir) is not below the checkout;" ;; esac
if [ -n "$problems" ]; then
  fail "$problems"
else
  echo "ok: $case_name"
fi

# expect_left PLACE NAME: the run failed, saying that its tests' phase left NAME in PLACE, and removed
# its folder in /dev/shm.
expect_left() {
  if [ "$status" -eq 0 ] || ! grep -qF "The phase \"release build and tests\" left in $1" "$tmp/output" ||
    ! grep -qxF "$2" "$tmp/output"; then
    fail "status $status"
  elif shm_kept; then
    fail "the run's folder in /dev/shm ($handed_shm) is still there"
  else
    echo "ok: $case_name"
  fi
}

# expect_passed_phase: the tests' phase passed and the next phase ran; the run removed its folder in
# /dev/shm.
expect_passed_phase() {
  if ! grep -q "^test-unprivileged " "$tmp/ran" 2>/dev/null; then
    fail "the permission tests did not run after the tests passed"
  elif grep -qF " left in " "$tmp/output"; then
    fail "a phase was blamed for what it did not leave"
  elif shm_kept; then
    fail "the run's folder in /dev/shm ($handed_shm) is still there"
  else
    echo "ok: $case_name"
  fi
}

run "a phase that leaves a file in TMPDIR fails the run, naming it" 'touch "$TMPDIR/left behind"'
expect_left TMPDIR "left behind"
run "a phase that leaves a file in the run's folder in /dev/shm fails the run, naming it" \
  '[ -d "$BRINDLEWICK_SHM_DIR" ] && case $BRINDLEWICK_SHM_DIR in /dev/shm/*) touch "$BRINDLEWICK_SHM_DIR/left behind" ;; esac'
expect_left /dev/shm "left behind"

run "a phase that leaves nothing goes on to the next" "exit 0"
expect_passed_phase

run "what another program of the user keeps in /dev/shm fails no phase" "touch '$other_shm'"
expect_passed_phase

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
