#!/usr/bin/env bash
# Installs the build folder given as the argument into a temporary prefix whose name holds blanks,
# parentheses, =, % and $ (whatever the temporary folder's own path holds), checks what lands where a Linux desktop looks for it, then starts the installed game
# through its desktop entry, as a desktop does (gio launch: GLib splits the entry's Exec line), from an
# unrelated folder (the display comes from the environment), and waits until it has read its pack from
# the prefix and runs on it.
set -euo pipefail
# A CDPATH exported by the caller's shell profile makes cd look for a relative folder there and print the
# folder it enters, into whatever reads this script's output: here cd goes only where it is told.
unset CDPATH
# Text is read and matched alike in every locale (in a Turkish one the range [a-z] leaves out i).
export LC_ALL=C
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
# A = would make env take the game for a setting, a % would start a desktop's field code, a $ a shell's
# variable.
prefix="$tmp/My Games (x) v=2 100% \$HOME"
# The installed game's processes: those that run the prefix's executable.
games() {
  local id
  for id in $(pgrep -x brindlewick); do
    [ "$(readlink "/proc/$id/exe" 2>/dev/null)" = "$prefix/bin/brindlewick" ] && echo "$id"
  done
  return 0
}
cleanup() {
  local game
  for game in $(games); do kill -KILL "$game" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$tmp/install.txt"

for file in bin/brindlewick share/brindlewick/data/pack0.pak share/applications/brindlewick.desktop \
  share/icons/hicolor/scalable/apps/brindlewick.svg share/icons/hicolor/48x48/apps/brindlewick.png \
  share/icons/hicolor/256x256/apps/brindlewick.png etc/xdg/corvantis/registry.ini; do
  [ -s "$prefix/$file" ] || fail "$file was not installed"
done
[ -x "$prefix/bin/brindlewick" ] || fail "bin/brindlewick is not executable"
cmp -s "$build/bin/data/pack0.pak" "$prefix/share/brindlewick/data/pack0.pak" || fail "the installed pack differs"
entry=$prefix/share/applications/brindlewick.desktop
grep -qx "Icon=brindlewick" "$entry" || fail "the desktop entry names no icon"
command -v desktop-file-validate >/dev/null 2>&1 || fail "no desktop-file-validate (scripts/install-deps test)"
desktop-file-validate "$entry" || fail "the desktop entry is not valid: $(grep '^Exec=' "$entry")"
grep -qxF "InstallPath=$prefix/share/brindlewick" "$prefix/etc/xdg/corvantis/registry.ini" ||
  fail "the registry file does not hold the install path"

# Installing again replaces the game's section and keeps any other.
printf '[SOFTWARE\\Other Maker\\Other Game]\nInstallPath=/opt/other\n' >>"$prefix/etc/xdg/corvantis/registry.ini"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(grep -c '^InstallPath=' "$prefix/etc/xdg/corvantis/registry.ini")" = 2 ] || fail "a second install doubled the section"
grep -qx "InstallPath=/opt/other" "$prefix/etc/xdg/corvantis/registry.ini" || fail "another section was lost"

# The installed game, started through its desktop entry from elsewhere with a user folder of its own;
# the entry itself tells it where the registry file is (XDG_CONFIG_DIRS).
command -v gio >/dev/null 2>&1 || fail "no gio (scripts/install-deps test)"
mkdir -p "$tmp/elsewhere"
cd "$tmp/elsewhere"
unset XDG_CONFIG_DIRS
export XDG_DATA_HOME=$tmp/user XDG_CONFIG_HOME=$tmp/config HOME=$tmp/home
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# gio tells a session bus of the launch: not the caller's desktop's, and none started for it.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-bus
gio launch "$entry" >"$tmp/stdout.txt" 2>&1 || {
  cat "$tmp/stdout.txt" >&2
  fail "gio could not launch the desktop entry: $(grep '^Exec=' "$entry")"
}
log="$tmp/user/Pellucan Games/Brindlewick/Brindlewick.html"
# The log as text: without its tags, and with the characters HTML escapes given back.
log_text() {
  sed -e 's/<[^>]*>//g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&quot;/"/g' -e "s/&#39;/'/g" -e 's/&amp;/\&/g' "$log"
}
started=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -lt "$deadline" ]; do
  running=$(games)
  [ -n "$running" ] && started=yes
  if [ -n "$started" ] && [ -z "$running" ]; then
    cat "$tmp/stdout.txt" >&2
    [ -f "$log" ] && log_text | tail -n 20 >&2
    fail "the installed game ended"
  fi
  # The log names the pack in lower case, by the install path and the data folder ("...\data\pack0.pak").
  if [ -f "$log" ] && log_text | grep -qiF "Pack file $prefix/share/brindlewick" &&
    grep -q "Level Manager: Found" "$log"; then
    sleep 3
    [ -n "$(games)" ] || fail "the installed game ended after reading its data"
    echo "The installed game, launched through its desktop entry, started on the pack in $prefix/share/brindlewick"
    exit 0
  fi
  sleep 0.5
done
cat "$tmp/stdout.txt" >&2
[ -f "$log" ] && log_text | tail -n 20 >&2
fail "the installed game did not come up within two minutes (desktop entry: $(grep '^Exec=' "$entry"))"
