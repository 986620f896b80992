#!/usr/bin/env bash
# The display tests' X server (tests/support/test-display), started, used and stopped as CTest does, in
# a state folder of this check's own: whatever DISPLAY says, a test runs on a bare screen of 1280x1024
# that takes only clients with its cookie; a program listing its tests runs without it; a run without
# a server is refused with a word on how to get one; a server whose starter is gone ends with it. A test
# sees neither a Wayland display nor SDL's settings of the caller's desktop, nor the runtime folder that
# holds the compositor's socket.
# Usage: test-display.sh SCRIPT
set -euo pipefail
# Text is read and matched alike in every locale (in a Turkish one the range [a-z] leaves out i).
export LC_ALL=C
script=$1
tmp=$(mktemp -d)
state=$tmp/display
failures=0
trap 'bash "$script" stop "$state" >/dev/null 2>&1 || true; rm -rf "$tmp"' EXIT

ok() { echo "ok: $1"; }
# The files $1.* in the state folder, one a line (the folder's path is text, not a pattern).
state_files() {
  local file
  for file in "$state/$1".*; do
    [ -e "$file" ] && echo "$file"
  done
  return 0
}
# Whether process $1 runs (a zombie that nothing has reaped yet does not).
alive() { [ -n "$1" ] && [ -n "$(tr -d '\0' <"/proc/$1/cmdline" 2>/dev/null)" ]; }
fail() {
  echo "FAIL: $1"
  [ -f "$tmp/output" ] && sed 's/^/    /' "$tmp/output"
  failures=$((failures + 1))
}

# Whatever display the caller has, and a desktop's variables that must not reach the tests: a Wayland
# display, its socket (in the session's runtime folder, and one handed down open) and SDL's settings for
# it. SDL's sound driver passes.
export DISPLAY=:7777 WAYLAND_DISPLAY=wayland-7777 SDL_VIDEODRIVER=wayland SDL_VIDEO_X11_FORCE_EGL=1
export SDL_AUDIODRIVER=dummy WAYLAND_SOCKET=9 XDG_RUNTIME_DIR=$tmp/session
mkdir -m 700 "$XDG_RUNTIME_DIR"
: >"$XDG_RUNTIME_DIR/wayland-0"
unset XAUTHORITY PULSE_RUNTIME_PATH PIPEWIRE_RUNTIME_DIR

if bash "$script" start "$state" >"$tmp/output" 2>&1; then
  ok "the server starts"
else
  fail "the server starts"
fi

# What a test sees: its display, its cookie and the screen there.
if bash "$script" run "$state" bash -c 'echo "DISPLAY=$DISPLAY WAYLAND=${WAYLAND_DISPLAY:-none}"
  echo "SDL:" $(compgen -e | grep "^SDL_"); xdpyinfo' >"$tmp/output" 2>&1; then
  if grep -q "DISPLAY=:7777" "$tmp/output"; then
    fail "a test runs on the caller's display"
  elif ! grep -qE "dimensions: +1280x1024 pixels" "$tmp/output"; then
    fail "a test's screen is 1280x1024"
  elif ! grep -q "WAYLAND=none" "$tmp/output"; then
    fail "a test sees no Wayland display"
  elif ! grep -qx "SDL: SDL_AUDIODRIVER" "$tmp/output"; then
    fail "a test sees none of SDL's settings but its sound driver"
  else
    ok "a test runs on a screen of 1280x1024 of the suite's own, with SDL's own video driver, whatever DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER say"
  fi
else
  fail "a test reaches the server"
fi

# Its runtime folder: one of the run's own, empty and the user's alone; the session's sound servers are
# still found in the caller's.
if bash "$script" run "$state" bash -c 'echo "WAYLAND_SOCKET=${WAYLAND_SOCKET:-none}"
  echo "runtime: $(stat -c %a "$XDG_RUNTIME_DIR") $(ls -A "$XDG_RUNTIME_DIR" | wc -l)"
  echo "own: $XDG_RUNTIME_DIR"; echo "pulse: $PULSE_RUNTIME_PATH"; echo "pipewire: $PIPEWIRE_RUNTIME_DIR"' \
  >"$tmp/output" 2>&1; then
  # The folder below the state folder, compared as text (its path is no pattern).
  own=$(sed -n 's/^own: //p' "$tmp/output")
  if grep -qxF "own: $XDG_RUNTIME_DIR" "$tmp/output" || [[ $own != "$state/"* ]]; then
    fail "a test's runtime folder is the run's own, in the state folder"
  elif ! grep -qx "runtime: 700 0" "$tmp/output"; then
    fail "a test's runtime folder is empty and the user's alone"
  elif ! grep -qx "WAYLAND_SOCKET=none" "$tmp/output"; then
    fail "a test gets no Wayland socket handed down"
  elif ! grep -qxF "pulse: $XDG_RUNTIME_DIR/pulse" "$tmp/output" ||
    ! grep -qxF "pipewire: $XDG_RUNTIME_DIR" "$tmp/output"; then
    fail "a test finds the session's sound servers where they were"
  else
    ok "a test's runtime folder is an empty one of the run's own, holding no compositor's socket"
  fi
else
  fail "a test's runtime folder can be read"
fi

# No window manager: nothing names one on the root window.
if bash "$script" run "$state" xprop -root _NET_SUPPORTING_WM_CHECK >"$tmp/output" 2>&1 &&
  grep -qE "not found|no such atom" "$tmp/output"; then
  ok "no window manager runs there"
else
  fail "no window manager runs there"
fi

# Only clients with the cookie get in.
number=$(bash "$script" run "$state" bash -c 'echo "${DISPLAY#:}"')
if DISPLAY=":$number" XAUTHORITY=/dev/null xdpyinfo >"$tmp/output" 2>&1; then
  fail "a client without the cookie is turned away"
else
  ok "a client without the cookie is turned away"
fi

# CTest lists a program's tests when it is built, with no server running.
if bash "$script" run "$tmp/none" echo listed --gtest_list_tests >"$tmp/output" 2>&1 &&
  grep -q "^listed --gtest_list_tests" "$tmp/output"; then
  ok "a program listing its tests needs no server"
else
  fail "a program listing its tests needs no server"
fi

server=$(sed -n 2p "$state"/x-display.*)
bash "$script" stop "$state" >"$tmp/output" 2>&1 || true
sleep 0.5
if alive "$server" || [ -n "$(state_files x-display)" ] || [ -n "$(state_files x-runtime)" ]; then
  fail "stop ends the server and removes its files"
else
  ok "stop ends the server and removes its files"
fi

if bash "$script" run "$state" true >"$tmp/output" 2>&1; then
  fail "a test without a server is refused"
elif ! grep -qF "ctest -L display" "$tmp/output"; then
  fail "a test without a server is told how to get one"
else
  ok "a test without a server is refused, and told to run it through CTest"
fi

# A starter that is gone (CTest interrupted): its server ends with it, and the next start removes
# what it left.
bash -c 'bash "$1" start "$2" >/dev/null 2>&1' bash "$script" "$state"
left=$(state_files x-display)
server=$([ -n "$left" ] && sed -n 2p "$left" || true)
for _ in $(seq 30); do
  alive "$server" || break
  sleep 0.2
done
if [ -z "$server" ] || alive "$server"; then
  fail "a server ends with its starter"
else
  bash "$script" start "$state" >"$tmp/output" 2>&1 || true
  if [ -f "$left" ]; then
    fail "the next start removes what a gone starter left"
  else
    ok "a server ends with its starter, and the next start removes what it left"
  fi
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed" >&2; exit 1; }
