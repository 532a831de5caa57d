#!/usr/bin/env bash
# Makes each ARTIFACT, a name of kit/ship/packaging/artifacts.txt (deb, windows-zip,
# ...), in a clone of the source's work tree as it stands (script/snapshot:
# its commit, uncommitted changes included), with the command the first's
# row names, which makes the others too (script/windows, the Windows zip and
# installer); then in the source archive of that clone (script/source),
# unpacked as a packager unpacks it into another project's repository and
# committed there, twice, by Reproducible Builds' reprotest: a control build
# and one varied in every way the bytes must not depend on (the build path,
# a file system listing folders in a shuffled order, umask, time zone,
# locale, home, PATH, CPU count, the clock, the kernel's name). Fails unless
# each ARTIFACT is the same bytes in all three, diffoscope then showing what
# differs. reprotest's variations of the user and of the host's name are
# left out: they need other users set up, and sudo, which the suites' machines
# do not give. The clone is kept, for the tests of its artifacts.
# --reuse FOLDER copies the source's FOLDER into the clone and the archive
# first, for what the command would otherwise make again (a library's build).
#   reproducible_test.sh [--reuse FOLDER]... SOURCE WORK ARTIFACT...
set -euo pipefail
reuse=()
while [[ $1 == --reuse ]]; do
  reuse+=("$2")
  shift 2
done
source=$1 work=$2
shift 2
script=$(cd "$source" && source script/lib.sh && artifact_command "$1")
read -ra command <<<"$script"

rm -rf "$work"
mkdir -p "$work"
source "$source/kit/check/tests/scripts/clone.sh"
snapshot=$("$source/script/snapshot")
echo "reproducible: $("$source/script/snapshot" --describe "$snapshot")"
# The clone, and its archive unpacked in another project's repository.
first=$work/first outer=$work/another-project
clone_work_tree "$source" "$first"
(cd "$first" && script/source) >"$work/source.log" 2>&1 || { cat "$work/source.log"; exit 1; }
archive=$(cd "$first" && source script/lib.sh && artifact_path source)
unpacked=$(basename "$archive" .tar.gz)
mkdir -p "$outer"
tar -xzf "$archive" -C "$outer"
for folder in "${reuse[@]}"; do
  for tree in "$first" "$outer/$unpacked"; do
    mkdir -p "$(dirname "$tree/$folder")"
    cp -a "$source/$folder" "$tree/$folder"
  done
done
git -C "$outer" init --quiet
git -C "$outer" add --all
git -C "$outer" -c user.name=packager -c user.email=packager@example.org commit --quiet \
  -m "Another project's import of the archive" --date=@946684800

echo "reproducible: $script in $first"
(cd "$first" && "$first/${command[0]}" "${command[@]:1}") >"$work/build-first.log" 2>&1 || {
  echo "reproducible: $script failed in $first:"
  cat "$work/build-first.log"
  exit 1
}
# Each artifact's file, as the clone's table names it, from the tree's root.
wanted_files=()
for wanted in "$@"; do
  file=$(cd "$first" && source script/lib.sh && artifact_path "$wanted")
  wanted_files+=("${file#"$first"/}")
done
echo "reproducible: $script in the archive under reprotest, into $work/reprotest"
if ! (cd "$outer" && reprotest --vary=-user_group,-domain_host --store-dir="$work/reprotest" \
  -c "cd $unpacked && BOOTSTRAP=check $script" . "${wanted_files[*]/#/$unpacked/}") >"$work/reprotest.log" 2>&1; then
  echo "reproducible: the archive's builds under reprotest differ, or one failed:"
  cat "$work/reprotest.log"
  exit 1
fi
for file in "${wanted_files[@]}"; do
  made=("$first/$file" "$work/reprotest/experiment-1/source-root/$unpacked/$file")
  if [[ ! -f ${made[0]} || ! -f ${made[1]} ]]; then
    echo "reproducible: $script did not make $file in both the clone and the archive"
    exit 1
  fi
  if ! cmp -s "${made[0]}" "${made[1]}"; then
    echo "reproducible: the clone's and the archive's $(basename "$file") differ"
    diffoscope --text - "${made[0]}" "${made[1]}" || true
    exit 1
  fi
  echo "reproducible: all three $(basename "$file") $(sha256sum "${made[0]}" | cut -d' ' -f1)"
done
