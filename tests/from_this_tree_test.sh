#!/usr/bin/env bash
# The stale-artifact check (from_this_tree.sh) on a repository of this test's
# own, with script/snapshot copied in: an artifact recorded from the tree as it
# stands passes; one recorded before a change, committed or not, to any kind
# of file an artifact is built from (the program, a packaging template, a
# CMake module, the root CMakeLists.txt, the presets, the licence, the notes,
# a script that builds one) fails naming the file; a change only to tests,
# harness, benchmark or docs,
# which no artifact is built from, passes; a missing record, or one naming a
# commit the repository does not hold, fails.
#   from_this_tree_test.sh SOURCE WORK
set -euo pipefail
source=$1 work=$2
check=$source/tests/from_this_tree.sh
rm -rf "$work"
repo=$work/repository
mkdir -p "$repo/script"
cp "$source/script/snapshot" "$repo/script/"
cd "$repo"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.org
git init --quiet
# A file of each kind an artifact is built from, and of each part no artifact is built from.
unbuilt=(tests/a_test.cpp harness/fixture.h bench/bench.cpp docs/screenshot.png docs/guide.md README.md .ci/run
  script/test script/lint script/lint-workflows script/bench script/run script/xclient script/release
  .github/workflows/test.yml)
# Every kind of file an artifact is built from.
built=(main.cpp packaging/README.txt.in cmake/Packaging.cmake CMakeLists.txt CMakePresets.json LICENSE NEWS
  script/package)
for file in "${built[@]}" "${unbuilt[@]}"; do
  mkdir -p "$(dirname "$file")"
  echo "the first $file" >"$file"
done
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
# The changes, called through outcome's "$@".
# shellcheck disable=SC2317
edit() { echo "// $RANDOM changed" >>"$1"; }
# shellcheck disable=SC2317
commit() { edit "$1" && git commit --quiet -am "Changed $1"; }
# shellcheck disable=SC2317
unrecord() { rm "$record"; }
# shellcheck disable=SC2317
foreign() { echo 0123456789abcdef0123456789abcdef01234567 >"$record"; }

expect "the tree as recorded" pass "whose sources are the tree's under test" true
for file in "${built[@]}"; do
  expect "$file changed, uncommitted" fail "they differ in $file" edit "$file"
done
expect "a source changed and committed" fail "they differ in main.cpp" commit main.cpp
expect "a new source, uncommitted" fail "they differ in added.cpp" edit added.cpp
for file in "${unbuilt[@]}"; do
  expect "$file changed" pass "whose sources are the tree's under test" edit "$file"
done
expect "the docs changed, committed" pass "whose sources are the tree's under test" commit docs/guide.md
expect "no record" fail "no $record says what it was built from: script/rebuild builds it" unrecord
expect "a commit this repository does not hold" fail "which this repository does not hold" foreign
exit $failed
