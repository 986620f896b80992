#!/usr/bin/env bash
# Builds a copy of the small data tree in project/ with the data build's rules, then renames and removes
# its sources between builds and lists the pack each time with qxpak: a renamed file is packed under its
# new name only, a removed one not at all, the rest stays as it was, and the staging folder holds what the
# pack holds. A build after no change, even after configuring again, stages and packs nothing; a build
# after one change re-does only what depends on it. At the end the old build folder's pack is the same,
# byte for byte, as a fresh build's of the same sources. The sources and the build folders lie in a
# folder whose name a glob, a regular expression or a shell would read as more than letters: every path
# is text to the data build.
#
#   renames_and_removals.sh <cmake> <generator> <qxpak> <BrindlewickData.cmake> <project folder>
set -euo pipefail
# A CDPATH exported by the caller's shell profile makes cd look for a relative folder there and print the
# folder it enters, into whatever reads this script's output: here cd goes only where it is told.
unset CDPATH
# Text is read and matched alike in every locale (in a Turkish one the range [a-z] leaves out i).
export LC_ALL=C
cmake=$1
generator=$2
qxpak=$3
module=$4
project=$5
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Brackets are a glob's set, parentheses and + a regular expression's, blanks, the quote, & and $ the
# shell's; the letters beyond ASCII are bytes of UTF-8.
work="$tmp/a[1] (2) C++ Bob's & \$HOME wück"
mkdir "$work"
src=$work/src
cp -r "$project" "$src"
configure() {
  "$cmake" -S "$src" -B "$1" -G "$generator" -DBRINDLEWICK_DATA_MODULE="$module" -DQXPAK="$qxpak" \
    >"$tmp/configure.txt" 2>&1 || { cat "$tmp/configure.txt"; fail "configuring $1"; }
}
build() {
  "$cmake" --build "$1" >"$tmp/build.txt" 2>&1 || { cat "$tmp/build.txt"; fail "building $1"; }
}
# The pack's entries and sizes, then the staged files with theirs, the way qxpak names them.
listing() {
  "$qxpak" --list "$1/bin/data/pack0.pak"
  echo "-- staged"
  (cd "$1/data" && find data -type f -printf '%p %s\n' | tr 'A-Z/' 'a-z\\' | sort)
}
# expect <build folder> <what changed>: the listing is the expected one given on standard input, both
# as packed and as staged.
expect() {
  local pack
  pack=$(cat)
  printf '%s\n-- staged\n%s\n' "$pack" "$pack" >"$tmp/expected.txt"
  listing "$1" >"$tmp/listed.txt"
  diff -u "$tmp/expected.txt" "$tmp/listed.txt" >&2 || fail "after $2 the pack or the staging folder is not what the sources make"
}
# The files of the build folder's data (staged and packed) written since the marker.
written_since_marker() {
  (cd "$1" && find data bin -type f -newer "$tmp/marker" -printf '%p\n' | sort | tr '\n' ' ')
}
mark() {
  touch "$tmp/marker"
  # The next build's files are newer than the marker even where timestamps are coarse.
  sleep 0.05
}

old=$work/build
configure "$old"
build "$old"
expect "$old" "the first build" <<'EOF'
data\levels\levels.xml 10
data\pictures\one.txt 6
data\pictures\sub\four.txt 7
data\pictures\two.txt 7
data\ui\windows\a.xml 19
data\ui\windows\b.xml 19
data\ui\windows\old\d.xml 19
EOF

# Nothing changed: nothing is staged or packed again, even when the build is configured again first (as
# scripts/build does every time).
mark
build "$old"
configure "$old"
build "$old"
[ -z "$(written_since_marker "$old")" ] || fail "a build after no change wrote $(written_since_marker "$old")"

# A window file renamed: its copy under the new name, the pack again, nothing else.
mark
mv "$src/windows/b.xml" "$src/windows/c.xml"
build "$old"
expect "$old" "renaming windows/b.xml to c.xml" <<'EOF'
data\levels\levels.xml 10
data\pictures\one.txt 6
data\pictures\sub\four.txt 7
data\pictures\two.txt 7
data\ui\windows\a.xml 19
data\ui\windows\c.xml 19
data\ui\windows\old\d.xml 19
EOF
[ "$(written_since_marker "$old")" = "bin/data/pack0.pak data/data/ui/windows/c.xml " ] ||
  fail "renaming one window wrote $(written_since_marker "$old")"

# A file the tool writes renamed through its list: the tool's folder and the pack again, nothing else.
mark
sed -i 's/^two /three /' "$src/pictures.txt"
build "$old"
expect "$old" "renaming the picture two to three" <<'EOF'
data\levels\levels.xml 10
data\pictures\one.txt 6
data\pictures\sub\four.txt 7
data\pictures\three.txt 7
data\ui\windows\a.xml 19
data\ui\windows\c.xml 19
data\ui\windows\old\d.xml 19
EOF
[ "$(written_since_marker "$old")" = "bin/data/pack0.pak data/data/pictures/one.txt data/data/pictures/sub/four.txt data/data/pictures/three.txt " ] ||
  fail "renaming one picture wrote $(written_since_marker "$old")"

# Files removed, from the glob and from the tool's list, two of them the last of their folders.
rm "$src/windows/a.xml" "$src/windows/old/d.xml"
sed -i '/^sub\/four /d' "$src/pictures.txt"
build "$old"
expect "$old" "removing windows/a.xml, windows/old/d.xml and the picture sub/four" <<'EOF'
data\levels\levels.xml 10
data\pictures\one.txt 6
data\pictures\three.txt 7
data\ui\windows\c.xml 19
EOF
[ ! -e "$old/data/data/ui/windows/old" ] || fail "the emptied folder ui/windows/old is still staged"

# A file left in the staging folder by hand goes with the next packing, and is never packed.
printf 'stray' >"$old/data/data/ui/windows/stray.xml"
printf '<window name="c" changed="yes"/>\n' >"$src/windows/c.xml"
build "$old"
expect "$old" "changing windows/c.xml beside a stray staged file" <<'EOF'
data\levels\levels.xml 10
data\pictures\one.txt 6
data\pictures\three.txt 7
data\ui\windows\c.xml 33
EOF

# The old build folder's pack is the one a fresh build of the same sources makes.
fresh=$work/fresh
configure "$fresh"
build "$fresh"
cmp -s "$old/bin/data/pack0.pak" "$fresh/bin/data/pack0.pak" || fail "the old build's pack differs from a fresh build's"
listing "$fresh" >"$tmp/fresh.txt"
listing "$old" >"$tmp/old.txt"
diff -u "$tmp/fresh.txt" "$tmp/old.txt" >&2 || fail "the old build's staging folder differs from a fresh build's"
echo "the pack followed every rename and removal"
