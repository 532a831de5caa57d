#!/usr/bin/env bash
# The stale-artifact check (from_this_tree.sh) on a repository of this test's
# own, holding a file for each of this project's, with script/snapshot and
# script/lib.sh copied in: an artifact recorded from the tree as it stands passes; one recorded
# before a change, committed or not, to any file an artifact is built from
# (script/lib.sh's artifact_inputs, which must hold the game, the kit's
# building room with the font reference, the build, the presets, the licence
# and the scripts, and leave out the checking and measuring rooms, the docs
# and the CI) fails naming the file; a change only to the others passes; a
# missing record, or one naming a commit the repository does not hold, fails.
#   from_this_tree_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
check=$source/kit/check/tests/scripts/from_this_tree.sh
rm -rf "$work"
repo=$work/repository
mkdir -p "$repo"
cd "$repo"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
git init --quiet
# Every file of this project's own tree, so that a file added to it is tried
# too; the check's own table says which an artifact is built from, and the
# files a game developer changes first must be among those.
# (a clone's or an unpacked source archive's: tree_git)
source_files() { (source "$source/script/lib.sh" && tree_git ls-files --cached --others --exclude-standard "$@"); }
mapfile -t files < <(source_files)
mapfile -t inputs < <("$check" --inputs)
mapfile -t built < <(source_files -- "${inputs[@]}")
mapfile -t unbuilt < <(printf '%s\n' "${files[@]}" | grep -vxF -f <(printf '%s\n' "${built[@]}"))
for file in game/main.cpp game/Identity.cmake game/listings/icon.svg game/listings/README.txt.in LICENSE game/NEWS \
  CMakePresets.json CMakeLists.txt kit/ship/web/font_reference.cpp kit/ship/packaging/artifacts.txt script/web; do
  printf '%s\n' "${built[@]}" | grep -qxF "$file" ||
    { echo "FAIL: the check's inputs leave out $file, which an artifact is built from"; exit 1; }
done
for file in kit/check/fixture/menu_fixture.h kit/check/floor/floor.cpp kit/check/harness/desktop.cpp \
  kit/check/tests/CMakeLists.txt kit/bench/bench.cpp docs/testing.md README.md .ci/run; do
  ! printf '%s\n' "${built[@]}" | grep -qxF "$file" ||
    { echo "FAIL: the check's inputs take in $file, which no artifact is built from"; exit 1; }
done
for file in "${files[@]}"; do
  mkdir -p "$(dirname "$file")"
  echo "the first $file" >"$file"
done
rm script/snapshot script/lib.sh
cp "$source/script/snapshot" "$source/script/lib.sh" script/
git add --all
git commit --quiet -m "The first"
record=$work/source-commit

failed=0
# Records the tree as it stands, as a build does, then changes it and runs the check.
#   expect WHAT pass|fail SEEN CHANGE...
expect() {
  local what=$1 outcome=$2 seen=$3
  shift 3
  git reset --quiet --hard
  git clean --quiet -fd
  script/snapshot >"$record"
  "$@"
  local out status=0
  out=$("$check" "$repo" "$record" "the artifact" script/rebuild 2>&1) || status=$?
  if { [[ $outcome == pass ]] && [[ $status -ne 0 ]]; } || { [[ $outcome == fail ]] && [[ $status -eq 0 ]]; } ||
    [[ $out != *"$seen"* ]]; then
    echo "FAIL: $what: expected the check to $outcome saying \"$seen\"; it exited $status saying:"
    echo "$out"
    failed=1
  else
    echo "ok: $what"
  fi
}
# The changes, called through expect's "$@". A change is a comment in the
# scripts' languages, so that a changed script/snapshot still runs.
# shellcheck disable=SC2317
edit() { echo "# $RANDOM changed" >>"$1"; }
# shellcheck disable=SC2317
commit() { edit "$1" && git commit --quiet -am "Changed $1"; }
# shellcheck disable=SC2317
edit_all() {
  for file in "$@"; do edit "$file"; done
}
# shellcheck disable=SC2317
unrecord() { rm "$record"; }
# shellcheck disable=SC2317
foreign() { echo 0123456789abcdef0123456789abcdef01234567 >"$record"; }

expect "the tree as recorded" pass "whose sources are the tree's under test" true
for file in "${built[@]}"; do
  expect "$file changed, uncommitted" fail "they differ in $file" edit "$file"
done
expect "a source changed and committed" fail "they differ in game/main.cpp" commit game/main.cpp
expect "a new source, uncommitted" fail "they differ in added.cpp" edit added.cpp
expect "every file no artifact is built from changed (${#unbuilt[@]})" pass \
  "whose sources are the tree's under test" edit_all "${unbuilt[@]}"
expect "the docs changed, committed" pass "whose sources are the tree's under test" commit docs/testing.md
expect "no record" fail "no $record says what it was built from: script/rebuild builds it" unrecord
expect "a commit this repository does not hold" fail "which this repository does not hold" foreign
exit $failed
